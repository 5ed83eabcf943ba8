// SegmentedControlNode: a row of equally wide text segments with a highlight
// behind the selected one. The highlight slides to a new selection along a
// cubic Bezier ease whose duration grows with the distance, and the labels
// cross-fade to the selected text colour as it passes them. A click selects
// the segment under the pointer; with the keyboard focus the arrows, Home
// and End move the selection.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "context/node.h"
#include "widgets/click_behavior.h"
#include "widgets/properties.h"

namespace KAVRYN {

// SegmentedControlNode's own properties: (member, Python keyword, type, default).
#define KAVRYN_SEGMENTED_CONTROL_PROPERTIES(P) \
    P(items, "items", std::vector<std::string>, ) \
    P(selected, "selected", int, 0) \
    P(fontSize, "font_size", float, 20.0f) \
    P(onChange, "on_change", std::function<void(int)>, )
KAVRYN_DECLARE_PROPERTIES(SegmentedControlProperties, KAVRYN_SEGMENTED_CONTROL_PROPERTIES);

class SegmentedControlNode : public UINode, public SegmentedControlProperties {
public:
    static constexpr const char* TypeName = "SegmentedControlNode";

    class Builder : public NodeBuilderBase<SegmentedControlNode, Builder> {
    public:
        using NodeBuilderBase::NodeBuilderBase;
        KAVRYN_PROPERTY_SETTERS(KAVRYN_SEGMENTED_CONTROL_PROPERTIES)
    };

    explicit SegmentedControlNode(std::string id);

    bool wantsContinuousUpdate() const override;
    const char* typeName() const override { return TypeName; }
    void update() override;
    void draw() override;
    void resetDefaults() override;
    bool focusable() const override { return true; }

    // Index of the segment under pointer x for `count` > 0 segments filling
    // `frame` (width > 0), clamped to the segment range.
    static int SegmentAt(const RectFrame& frame, int count, float pointerX);
    // Seconds a slide over `distance` segments lasts.
    static float SlideDuration(float distance);
    // Eased position 0..1 for a time fraction 0..1 of a slide.
    static float EaseSlide(float progress);
    // Label colour on the indicator: dark on a light primary colour, else white.
    static Color SelectedTextColor(const Theme& theme);

    float indicatorPosition = 0.0f;  // in segments, 0 = first segment
    float animationFrom = 0.0f;
    float animationTo = 0.0f;
    float animationProgress = 1.0f;  // time fraction of the slide; 1 = at rest
    float animationDuration = 0.0f;
    bool indicatorInitialized = false;
    std::int64_t lastItemCount = 0;
    ClickState click;

private:
    int clampedSelection() const;
    void handlePress(const RectFrame& frame);
    void handleKeys();
    void select(int index);
    void advanceSlide(int target);
};

}  // namespace KAVRYN
