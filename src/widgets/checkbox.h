// CheckboxNode: a square box that fills with the primary colour and draws a
// tick mark stroke by stroke when checked (shrinking and fading it when
// unchecked), with an optional caption to its right. Only the box's own
// rectangle takes presses, not the caption.
#pragma once

#include <functional>
#include <string>

#include "widgets/node.h"

namespace KAVRYN {

class CheckboxNode : public UINode {
public:
    static constexpr const char* TypeName = "CheckboxNode";

    class Builder : public NodeBuilderBase<CheckboxNode, Builder> {
    public:
        using NodeBuilderBase::NodeBuilderBase;
        Builder& checked(bool value);
        Builder& text(std::string value);
        Builder& fontSize(float value);
        Builder& onChange(std::function<void(bool)> callback);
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

    bool checked = false;
    std::string text;
    float fontSize = 18.0f;
    std::function<void(bool)> onChange;
    float checkProgress = 0.0f;
    float hoverProgress = 0.0f;

private:
    RectFrame boxRect(const RectFrame& frame) const;
};

}  // namespace KAVRYN
