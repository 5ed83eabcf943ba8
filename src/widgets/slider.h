// SliderNode: edits a value in 0..1 by pressing and dragging along a track. A
// press on the track jumps the value to the pointer in the same frame; the
// drag follows the pointer outside the widget until the button is released.
#pragma once

#include <functional>
#include <string>

#include "widgets/node.h"

namespace KAVRYN {

class SliderNode : public UINode {
public:
    static constexpr const char* TypeName = "SliderNode";

    class Builder : public NodeBuilderBase<SliderNode, Builder> {
    public:
        using NodeBuilderBase::NodeBuilderBase;
        Builder& value(float v);
        Builder& onChange(std::function<void(float)> callback);
    };

    explicit SliderNode(std::string id);

    RectFrame paintBounds() const override;
    bool wantsContinuousUpdate() const override;
    const char* typeName() const override { return TypeName; }
    void update() override;
    void draw() override;
    void resetDefaults() override;

    // The value under pointer x on a track occupying `track` (width > 0).
    static float ValueAtPointer(const RectFrame& track, float pointerX);

    float value = 0.0f;
    std::function<void(float)> onChange;
    bool dragging = false;
    float hoverProgress = 0.0f;
    float activeProgress = 0.0f;

private:
    bool pointerOnKnob(const RectFrame& frame) const;
};

}  // namespace KAVRYN
