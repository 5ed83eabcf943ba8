// The layout-side state of a scroll area: how its content is laid out, how
// far it is scrolled and how large the content was at the last layout.
// The scroll area widget owns it; the context lays the content out from it
// and hands the wheel to it.
#pragma once

#include <algorithm>
#include <vector>

#include "context/layout_types.h"
#include "style/types.h"

namespace KAVRYN {

class UINode;

// A scroll position or extent in logical pixels. Doubles: a float cannot
// tell neighbouring pixels apart beyond 2^24 px, and a long list is longer.
struct ScrollPoint {
    double x = 0.0;
    double y = 0.0;
};

struct ScrollState {
    // ---- declared every build (the widget copies its properties here) ----
    FlexDirection direction = FlexDirection::Column;
    float gap = 0.0f;
    float paddingLeft = 0.0f, paddingTop = 0.0f, paddingRight = 0.0f, paddingBottom = 0.0f;
    float barThickness = 10.0f;  // room kept beside the content for the scrollbar when it shows

    // ---- the node's own state ----
    ScrollPoint offset;  // shown now: how far the content is moved up / left
    ScrollPoint target;  // where the offset is going

    // ---- written by the context ----
    RectFrame viewport;                  // where the content shows (inside the border, beside the bar)
    double contentWidth = 0.0, contentHeight = 0.0;
    bool laidOut = false;                // viewport and content are from a layout
    Point2 wheel;                        // wheel steps given to this area in the current frame
    std::vector<UINode*> contentNodes;   // the nodes of the content, in declaration order

    bool vertical() const { return direction == FlexDirection::Column; }
    double maxX() const { return std::max(contentWidth - viewport.width, 0.0); }
    double maxY() const { return std::max(contentHeight - viewport.height, 0.0); }
    bool canScroll() const { return vertical() ? maxY() > 0.0 : maxX() > 0.0; }
    // Whether wheel steps (positive: up / left) can still move the target.
    bool canTakeWheel(float stepsX, float stepsY) const {
        const float steps = vertical() ? stepsY : (stepsX != 0.0f ? stepsX : stepsY);
        const double at = vertical() ? target.y : target.x;
        const double end = vertical() ? maxY() : maxX();
        return steps > 0.0f ? at > 0.0 : (steps < 0.0f && at < end);
    }

    // Keeps both the offset and its target within the content.
    void clampOffsets() {
        target.x = std::clamp(target.x, 0.0, maxX());
        target.y = std::clamp(target.y, 0.0, maxY());
        offset.x = std::clamp(offset.x, 0.0, maxX());
        offset.y = std::clamp(offset.y, 0.0, maxY());
    }
};

}  // namespace KAVRYN
