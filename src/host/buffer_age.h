// How old the content of a window's back buffer is, from the window system's
// buffer-age extension, so a frame repaints only what changed since that
// content was drawn.
#pragma once

struct GLFWwindow;

namespace KAVRYN {

// Frames since the back buffer of `window` (its context current) was drawn:
// 1 when it holds the last frame, n for the frame n - 1 frames before that,
// 0 when unknown (no buffer-age extension, or fresh content).
int BackBufferAge(GLFWwindow* window);

}  // namespace KAVRYN
