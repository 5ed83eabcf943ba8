// Pictures: decoded image files and caller pixels as cached textures, drawn
// into a rounded box. Logical pixels, origin top-left, y down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "style/types.h"

namespace KAVRYN {
namespace Renderer {

// A cached texture; `texture` 0 means there is nothing to draw.
struct ImageTexture {
    unsigned int texture = 0;
    int width = 0;
    int height = 0;
};

// The texture of an image file (PNG, JPEG and the other stb_image formats;
// SVG rasterised at svgWidth x svgHeight pixels), decoded once per path (and
// SVG size). A file that cannot be found or decoded gives an empty texture
// and is reported once on stderr.
ImageTexture ImageFromFile(const std::string& path, int svgWidth, int svgHeight);

// The texture cached under `key` if it was stored with this `version`.
bool FindImage(const std::string& key, std::uint64_t version, ImageTexture& out);
// Uploads tightly packed RGBA rows (top row first) under `key`, replacing
// what it held.
ImageTexture StoreImage(const std::string& key, std::uint64_t version, const unsigned char* rgba, int width,
                        int height);
void ReleaseImage(const std::string& key);

// Bytes of texture storage held by the cache (mipmaps included).
std::size_t ImageCacheBytes();

// Draws `image` stretched over `picture`, showing only what falls inside the
// rounded `box` (the rest of the picture is cut off), at `opacity`.
void DrawImage(const ImageTexture& image, const RectFrame& picture, const RectFrame& box, float rounding,
               float opacity);

}  // namespace Renderer
}  // namespace KAVRYN
