// CheckboxNode: a square box that fills with the primary colour and draws a
// tick mark stroke by stroke when checked (shrinking and fading it when
// unchecked), with an optional caption to its right. Only the box's own
// rectangle takes presses, not the caption.
#pragma once

#include <functional>
#include <string>

#include "context/node.h"
#include "widgets/click_behavior.h"
#include "widgets/properties.h"

namespace KAVRYN {

// CheckboxNode's own properties: (member, Python keyword, type, default).
#define KAVRYN_CHECKBOX_PROPERTIES(P) \
    P(checked, "checked", bool, false) \
    P(text, "text", std::string, ) \
    P(fontSize, "font_size", float, 18.0f) \
    P(onChange, "on_change", std::function<void(bool)>, )
KAVRYN_DECLARE_PROPERTIES(CheckboxProperties, KAVRYN_CHECKBOX_PROPERTIES);

class CheckboxNode : public UINode, public CheckboxProperties {
public:
    static constexpr const char* TypeName = "CheckboxNode";

    class Builder : public NodeBuilderBase<CheckboxNode, Builder> {
    public:
        using NodeBuilderBase::NodeBuilderBase;
        KAVRYN_PROPERTY_SETTERS(KAVRYN_CHECKBOX_PROPERTIES)
    };

    // One stroke of the tick: a segment `from`-`to`, or a round dot centred
    // on `from` (`to` unused), `width` being the line width or dot diameter.
    struct Stroke {
        Point2 from;
        Point2 to;
        float width = 0.0f;
        bool dot = false;
    };
    struct CheckMark {
        Color color;  // before opacity
        int count = 0;
        Stroke strokes[5];
    };

    // The tick inside the box of side `side` at (boxX, boxY) for a check
    // progress, drawn in while `checked` and faded out otherwise.
    static CheckMark CheckMarkShape(float boxX, float boxY, float side, float progress, bool checked);

    explicit CheckboxNode(std::string id);

    RectFrame paintBounds() const override;
    bool wantsContinuousUpdate() const override;
    const char* typeName() const override { return TypeName; }
    void update() override;
    void draw() override;
    void resetDefaults() override;
    bool focusable() const override { return true; }

    float checkProgress = 0.0f;
    float hoverProgress = 0.0f;
    ClickState click;

private:
    RectFrame boxRect(const RectFrame& frame) const;
};

}  // namespace KAVRYN
