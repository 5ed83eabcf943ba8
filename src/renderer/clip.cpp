// Clip geometry and the window clip: a scissor rectangle, and for rounded
// corners a stencil mask written once per frame and shape.
#include "renderer/clip.h"

#include <algorithm>
#include <cmath>

#include "input/state.h"
#include "renderer/picture_internal.h"
#include "renderer/renderer_internal.h"

namespace KAVRYN {

namespace {

// Overlap of two rectangles; disjoint ones get a zero width or height rather than a negative one.
// For example, {0,0,100,50} and {80,20,40,40} give {80,20,20,30}.
RectFrame IntersectRects(const RectFrame& a, const RectFrame& b) {
    const float left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f)};
}

bool InsideRoundedRect(const RectFrame& r, float rounding, float x, float y) {
    if (x < r.x || y < r.y || x > r.x + r.width || y > r.y + r.height) return false;
    // Clamping the radius to half the shorter side keeps the corner circles from overlapping, and
    // a negative rounding becomes 0, which accepts the whole rectangle.
    const float radius = std::clamp(rounding, 0.0f, 0.5f * std::min(r.width, r.height));
    // Distance past the corner circle's centre, per axis (0 outside the corners).
    const float dx = std::max({r.x + radius - x, x - (r.x + r.width - radius), 0.0f});
    // For example, with rect {0,0,100,100} and radius 10, point (2,2) gives dx = dy = 8; 128 >
    // 100, so it lies outside the corner.
    const float dy = std::max({r.y + radius - y, y - (r.y + r.height - radius), 0.0f});
    return dx * dx + dy * dy <= radius * radius;
}

bool Near(float a, float b, float eps) { return std::fabs(a - b) <= eps; }

bool RectEquals(const RectFrame& a, const RectFrame& b, float eps) {
    return Near(a.x, b.x, eps) && Near(a.y, b.y, eps) && Near(a.width, b.width, eps) &&
           Near(a.height, b.height, eps);
}

// ---- window clip state ----
ClipShape CurrentClip;          // what SetClip asked for
ClipShape StencilClip;          // the clip whose rounded shape the window's stencil holds
bool StencilValid = false;

// The window framebuffer (the default one, or the kept picture) has a stencil.
bool WindowHasStencil() {
    // Framebuffer 0 is the default one, whose stencil is queried as GL_STENCIL; a bound
    // framebuffer object reports it through GL_STENCIL_ATTACHMENT.
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    GLint bits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, framebuffer == 0 ? GL_STENCIL : GL_STENCIL_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &bits);
    return bits > 0;
}

// The clip rectangle in device pixels with GL's origin (bottom-left).
DeviceScissor ToDeviceScissor(const RectFrame& r) {
    // Logical to device pixels, with y flipped. For example, at scale 2 with framebufferHeight
    // 1200, y = 10 and height 100 give top 20, bottom 220 and a scissor y of 980.
    const float sx = State.dpiScaleX, sy = State.dpiScaleY;
    const int left = static_cast<int>(std::lround(r.x * sx));
    const int right = static_cast<int>(std::lround((r.x + r.width) * sx));
    const int top = static_cast<int>(std::lround(r.y * sy));
    const int bottom = static_cast<int>(std::lround((r.y + r.height) * sy));
    const int framebufferHeight = static_cast<int>(State.framebufferHeight);
    return {left, framebufferHeight - bottom, std::max(right - left, 0), std::max(bottom - top, 0)};
}

// Same overlap as IntersectRects, but in GL's bottom-up space, where y is the bottom edge.
DeviceScissor IntersectScissors(const DeviceScissor& a, const DeviceScissor& b) {
    const int left = std::max(a.x, b.x), bottom = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width), top = std::min(a.y + a.height, b.y + b.height);
    return {left, bottom, std::max(right - left, 0), std::max(top - bottom, 0)};
}

void SetScissor(const DeviceScissor& r) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, r.width, r.height);
}

// Marks the rounded shape in the stencil (inside the scissor only) with 1.
void WriteStencilMask(const ClipShape& clip) {
    // The write mask must be open for the clear to reach the stencil. Colour writes are off, so
    // the quad changes only the stencil. Closing the mask afterwards stops later draws from
    // altering it. The enabled scissor limits both the clear and the quad.
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    DrawPictureQuad(clip.rect, clip.rounded, clip.rounding, 0, clip.rounded, 1.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0x00);
}

}  // namespace

// The rectangle narrows through every viewport. The rounded shape is the innermost rounded
// viewport: a positive rounding replaces the outer one, and otherwise the outer one's shape is
// inherited.
ClipShape IntersectClip(const ClipShape& outer, const RectFrame& frame, float rounding) {
    ClipShape clip;
    clip.active = true;
    clip.rect = outer.active ? IntersectRects(outer.rect, frame) : frame;
    if (rounding > 0.0f) {
        clip.rounded = frame;
        clip.rounding = rounding;
    } else if (outer.active) {
        clip.rounded = outer.rounded;
        clip.rounding = outer.rounding;
    }
    return clip;
}

bool ClipContains(const ClipShape& clip, float x, float y) {
    if (!clip.active) return true;
    const RectFrame& r = clip.rect;
    // The cheap rectangle test runs first; the corner test only matters when a rounded shape
    // exists.
    if (x < r.x || y < r.y || x > r.x + r.width || y > r.y + r.height) return false;
    return clip.rounding <= 0.0f || InsideRoundedRect(clip.rounded, clip.rounding, x, y);
}

bool ClipOverlaps(const ClipShape& clip, const RectFrame& bounds) {
    if (!clip.active) return true;
    const RectFrame overlap = IntersectRects(clip.rect, bounds);
    // Rectangles that only touch along an edge give zero area and count as not overlapping.
    return overlap.width > 0.0f && overlap.height > 0.0f;
}

bool ClipEquals(const ClipShape& a, const ClipShape& b, float eps) {
    if (a.active != b.active) return false;
    // Inactive clips compare equal whatever their other fields hold.
    if (!a.active) return true;
    return RectEquals(a.rect, b.rect, eps) && RectEquals(a.rounded, b.rounded, eps) &&
           Near(a.rounding, b.rounding, eps);
}

// `damage`, when given, is a device-space rectangle that further restricts drawing, so the scissor
// becomes its overlap with the clip.
void ApplyViewportClip(const DeviceScissor* damage) {
    if (!CurrentClip.active) {
        if (damage) {
            SetScissor(*damage);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDisable(GL_STENCIL_TEST);
        return;
    }
    const DeviceScissor viewport = ToDeviceScissor(CurrentClip.rect);
    SetScissor(damage ? IntersectScissors(viewport, *damage) : viewport);
    // Without a stencil, a rounded clip is limited by its scissor rectangle alone.
    if (CurrentClip.rounding <= 0.0f || !WindowHasStencil()) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    // The mask is rewritten only when the shape differs from the one already in the stencil, so
    // repeated clips to one shape write it once.
    if (!StencilValid || !ClipEquals(StencilClip, CurrentClip, 1e-4f)) {
        WriteStencilMask(CurrentClip);
        StencilClip = CurrentClip;
        StencilValid = true;
    }
    glEnable(GL_STENCIL_TEST);
    // Fragments pass only where the mask holds 1, and KEEP leaves the mask unchanged by normal
    // drawing.
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void ShutdownClip() {
    // Forgets both clips so that the next rounded clip writes its mask afresh.
    CurrentClip = StencilClip = ClipShape{};
    StencilValid = false;
}

namespace Renderer {

void SetClip(const ClipShape& clip) {
    // An equal clip returns before any GL state is touched.
    if (ClipEquals(clip, CurrentClip, 1e-4f)) return;
    CurrentClip = clip;
    ApplyTargetClip();
}

void ClearClip() {
    // The window's stencil does not survive a buffer swap reliably, so the
    // next frame writes it again.
    StencilValid = false;
    // Resetting to an inactive clip means the following apply turns the scissor and stencil off,
    // unless damage sets a scissor.
    CurrentClip = ClipShape{};
    ApplyTargetClip();
}

}  // namespace Renderer
}  // namespace KAVRYN
