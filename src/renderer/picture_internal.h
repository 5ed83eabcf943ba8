// The picture program shared by images and the rounded-clip stencil.
#pragma once

#include <epoxy/gl.h>

#include "style/types.h"

namespace KAVRYN {

// Draws the part of `quad` inside the rounded `box`: with `texture` 0 only
// the box's shape (for the stencil), otherwise the texture mapped onto
// `image` at `opacity`.
void DrawPictureQuad(const RectFrame& quad, const RectFrame& box, float rounding, GLuint texture,
                     const RectFrame& image, float opacity);

// A scissor rectangle in device pixels with GL's origin (bottom-left).
struct DeviceScissor {
    int x = 0, y = 0, width = 0, height = 0;
};

// Scissor and stencil for drawing into the window: the current viewport clip,
// narrowed to `damage` (the region the frame repaints) when there is one.
// ApplyTargetClip calls it whenever the window is the target.
void ApplyViewportClip(const DeviceScissor* damage);

// Called by Renderer::Shutdown (ShutdownPictures also forgets the clip).
void ShutdownPictures();
void ShutdownClip();

}  // namespace KAVRYN
