/*
 * Copies a window region out of the current GL framebuffer and turns each RGBA byte into a 0..1
 * channel, converting the caller's top-left y into GL's bottom-left row origin.
 */
#include "support/pixel_readback.h"

#include <epoxy/gl.h>

namespace KAVRYN::Testing {

std::vector<Color> ReadFramebuffer(int x, int y, int width, int height, int windowHeight) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom, so y 10 and height 20 in a 240-high window read GL rows 210
    // to 229.
    glReadPixels(x, windowHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<Color> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        pixels.push_back({rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f});
    return pixels;
}

}  // namespace KAVRYN::Testing
