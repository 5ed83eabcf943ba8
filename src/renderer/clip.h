// Clipping to a viewport (a scroll area): a rectangle, optionally with
// rounded corners. Logical pixels, origin top-left, y down.
//
// The clip limits drawing into the window only: a cached surface is always
// painted whole and the clip applies when it is composited, so moving a
// clipped node never repaints its surface.
#pragma once

#include "style/types.h"

namespace KAVRYN {

struct ClipShape {
    bool active = false;  // false: nothing is clipped
    RectFrame rect;       // the visible rectangle (intersection of every enclosing viewport)
    RectFrame rounded;    // the innermost viewport with rounded corners, when rounding > 0
    float rounding = 0.0f;
};

// `outer` narrowed to the viewport `frame` with corner radius `rounding`.
ClipShape IntersectClip(const ClipShape& outer, const RectFrame& frame, float rounding);
// Whether the point is visible through the clip (always, when inactive).
bool ClipContains(const ClipShape& clip, float x, float y);
// Whether anything of `bounds` can show through the clip.
bool ClipOverlaps(const ClipShape& clip, const RectFrame& bounds);
bool ClipEquals(const ClipShape& a, const ClipShape& b, float eps);

namespace Renderer {

// Limits drawing into the window to `clip` (scissor, plus the stencil for
// rounded corners); an inactive clip draws unclipped. Setting an equal clip
// again costs nothing, and the stencil is written once per shape and frame.
void SetClip(const ClipShape& clip);
// Ends the frame's clipping: nothing is clipped until the next SetClip.
void ClearClip();

}  // namespace Renderer
}  // namespace KAVRYN
