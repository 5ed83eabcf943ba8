// Pictures: decoded image files, SVG rasters and caller pixels as textures in
// one cache bounded by a byte budget (see picture_cache.h), drawn into a
// rounded box. Logical pixels, origin top-left, y down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "style/types.h"

namespace KAVRYN {
namespace Renderer {

// A cached texture; `texture` 0 means there is nothing to draw. It stays
// valid at least through the frame after the one that last asked for it (see
// SetPictureBudget), unless its key is stored again or released.
struct ImageTexture {
    unsigned int texture = 0;
    int width = 0;
    int height = 0;
    std::uint64_t version = 0;  // changes when the picture's source changed
};

// The texture of a raster image file (PNG, JPEG, GIF, BMP). The file is read
// again when its size or modification time has changed, looked at no more than
// every kPictureFileCheckSeconds; so is a file that could not be read, which is
// reported once on stderr and gives an empty texture. A path holding a NUL
// character names no file.
ImageTexture ImageFromFile(const std::string& path);
// The texture of an SVG file for a box of boxWidth x boxHeight device pixels:
// a raster of SvgRasterSize, the picture fitted inside it keeping its shape.
ImageTexture ImageFromSvgFile(const std::string& path, double boxWidth, double boxHeight);
// The stamp of what the file holds now (as ImageTexture::version), without
// decoding it.
std::uint64_t PictureFileVersion(const std::string& path);

// The texture cached under `key` if it was stored with this `version`.
bool FindImage(const std::string& key, std::uint64_t version, ImageTexture& out);
// Uploads tightly packed RGBA rows (top row first) under `key`, replacing
// what it held.
ImageTexture StoreImage(const std::string& key, std::uint64_t version, const unsigned char* rgba, int width,
                        int height);
void ReleaseImage(const std::string& key);

// The cache's budget in bytes of texture storage (mipmaps included); the
// least recently used pictures are dropped to stay within it, but never one
// used in the current or the previous frame.
void SetPictureBudget(std::size_t bytes);
std::size_t PictureBudget();
// Bytes of texture storage the cache holds now.
std::size_t ImageCacheBytes();
// Starts a frame of the picture cache; UIContext::render calls it.
void AdvancePictureFrame();

// Draws `image` stretched over `picture`, showing only what falls inside the
// rounded `box` (the rest of the picture is cut off), at `opacity`. A picture
// whose texels land one on one device pixel is copied pixel for pixel.
void DrawImage(const ImageTexture& image, const RectFrame& picture, const RectFrame& box, float rounding,
               float opacity);

}  // namespace Renderer
}  // namespace KAVRYN
