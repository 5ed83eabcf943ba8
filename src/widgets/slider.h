// SliderNode: edits a value in 0..1 by pressing and dragging along a track. A
// press on the track jumps the value to the pointer in the same frame; the
// drag follows the pointer outside the widget until the button is released.
// With the keyboard focus the arrows move it by a hundredth, Page Up/Down by
// a tenth, Home and End to either end.
#pragma once

#include <functional>
#include <string>

#include "context/node.h"
#include "widgets/properties.h"

namespace KAVRYN {

// SliderNode's own properties: (member, Python keyword, type, default).
#define KAVRYN_SLIDER_PROPERTIES(P) \
    P(value, "value", float, 0.0f) \
    P(onChange, "on_change", std::function<void(float)>, )
KAVRYN_DECLARE_PROPERTIES(SliderProperties, KAVRYN_SLIDER_PROPERTIES);

class SliderNode : public UINode, public SliderProperties {
public:
    static constexpr const char* TypeName = "SliderNode";

    class Builder : public NodeBuilderBase<SliderNode, Builder> {
    public:
        using NodeBuilderBase::NodeBuilderBase;
        KAVRYN_PROPERTY_SETTERS(KAVRYN_SLIDER_PROPERTIES)
    };

    explicit SliderNode(std::string id);

    RectFrame paintBounds() const override;
    bool wantsContinuousUpdate() const override;
    const char* typeName() const override { return TypeName; }
    void update() override;
    void draw() override;
    void resetDefaults() override;
    bool focusable() const override { return true; }

    // The value under pointer x on a track occupying `track` (width > 0).
    static float ValueAtPointer(const RectFrame& track, float pointerX);

    bool dragging = false;
    float hoverProgress = 0.0f;
    float activeProgress = 0.0f;

private:
    bool pointerOnKnob(const RectFrame& frame) const;
    void handleKeys();
    void change(float next);
};

}  // namespace KAVRYN
