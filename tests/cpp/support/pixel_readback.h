// Reading back the window framebuffer in logical coordinates (y down, dpi
// scale 1), without exposing GL headers to the including test.
#pragma once

#include <vector>

#include "style/types.h"

namespace KAVRYN::Testing {

// RGBA of the `width` x `height` pixels whose top-left is (x, y), row by row
// from the bottom row up, in 0..1. `windowHeight` converts y to GL's origin.
std::vector<Color> ReadFramebuffer(int x, int y, int width, int height, int windowHeight);

}  // namespace KAVRYN::Testing
