// ButtonNode: a clickable rounded rectangle with a centred caption and an
// optional icon glyph left of it. It clicks on the frame the left button goes
// down over it (not on release) and does not capture the pointer.
#pragma once

#include <functional>
#include <string>

#include "widgets/button_style.h"
#include "widgets/node.h"

namespace KAVRYN {

class ButtonNode : public UINode {
public:
    static constexpr const char* TypeName = "ButtonNode";

    class Builder : public NodeBuilderBase<ButtonNode, Builder> {
    public:
        using NodeBuilderBase::NodeBuilderBase;
        Builder& text(std::string value);
        Builder& fontSize(float value);
        Builder& style(ButtonStyle value);
        Builder& icon(std::string value);
        Builder& textColor(const Color& value);
        Builder& onClick(std::function<void()> callback);
    };

    explicit ButtonNode(std::string id);

    bool wantsContinuousUpdate() const override;
    const char* typeName() const override { return TypeName; }
    void update() override;
    void draw() override;
    void resetDefaults() override;

    // Scale of the drawn box for a press progress: it shrinks by up to 3.5 %.
    static float PressScale(float pressProgress);

    std::string text;
    std::string icon;
    float fontSize = 20.0f;
    bool hasTextColorOverride = false;
    Color textColorOverride{0, 0, 0, 0};
    ButtonStyle style = ButtonStyle::Default;
    std::function<void()> onClick;
    float hoverProgress = 0.0f;
    float pressProgress = 0.0f;

private:
    void drawBackground(float x, float y, float width, float height, float radius) const;
    void drawContent(float x, float y, float width, float height, float pressScale) const;
};

}  // namespace KAVRYN
