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

// Called by Renderer::BeginFrame whenever the render target changes: the
// window gets the current clip, a surface being painted gets none.
void ApplyClipToCurrentTarget();

// Called by Renderer::Shutdown (ShutdownPictures also forgets the clip).
void ShutdownPictures();
void ShutdownClip();

}  // namespace KAVRYN
