// ButtonNode: a clickable rounded rectangle with a centred caption and an
// optional icon glyph left of it. It clicks as click_behavior.h describes,
// leaving the press to the nodes beneath as well; Space and Enter click it
// while it has the keyboard focus.
#pragma once

#include <functional>
#include <string>

#include "context/node.h"
#include "widgets/button_style.h"
#include "widgets/click_behavior.h"
#include "widgets/properties.h"
#include "widgets/text_style.h"

namespace KAVRYN {

// ButtonNode's own properties: (member, Python keyword, type, default).
#define KAVRYN_BUTTON_PROPERTIES(P) \
    P(text, "text", std::string, ) \
    P(fontSize, "font_size", float, 20.0f) \
    P(style, "style", ButtonStyle, ButtonStyle::Default) \
    P(icon, "icon", std::string, ) \
    P(textColor, "text_color", ColorOverride, ) \
    P(onClick, "on_click", std::function<void()>, ) \
    P(font, "font", FontFamilyRef, FontFamilyRef::Default) \
    P(weight, "weight", FontWeight, FontWeight::Regular)
KAVRYN_DECLARE_PROPERTIES(ButtonProperties, KAVRYN_BUTTON_PROPERTIES);

class ButtonNode : public UINode, public ButtonProperties {
public:
    static constexpr const char* TypeName = "ButtonNode";

    class Builder : public NodeBuilderBase<ButtonNode, Builder> {
    public:
        using NodeBuilderBase::NodeBuilderBase;
        KAVRYN_PROPERTY_SETTERS(KAVRYN_BUTTON_PROPERTIES)
    };

    explicit ButtonNode(std::string id);

    bool wantsContinuousUpdate() const override;
    const char* typeName() const override { return TypeName; }
    void update() override;
    void draw() override;
    void resetDefaults() override;
    bool focusable() const override { return true; }

    // Scale of the drawn box for a press progress: it shrinks by up to 3.5 %.
    static float PressScale(float pressProgress);

    float hoverProgress = 0.0f;
    float pressProgress = 0.0f;
    ClickState click;

private:
    void drawBackground(float x, float y, float width, float height, float radius) const;
    void drawContent(float x, float y, float width, float height, float pressScale) const;
};

}  // namespace KAVRYN
