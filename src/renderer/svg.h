// SVG rasterisation into straight-alpha RGBA pixel buffers. No GL state.
#pragma once

#include <string>
#include <vector>

namespace KAVRYN {

bool RasterizeSvgFile(const std::string& path, int targetWidth, int targetHeight, bool flipVertically,
                      std::vector<unsigned char>& pixels, int& width, int& height);
bool HasSvgExtension(const std::string& path);

// The longest side of any SVG raster made for the screen: a larger box shows
// this raster scaled up, at a bounded cost in memory and time.
constexpr int kMaxSvgRasterSide = 4096;

// The raster size for showing an SVG in a box of boxWidth x boxHeight device
// pixels: the box's shape, its longest side rounded up to one of eight steps
// per octave (every size up to 16) and at most kMaxSvgRasterSide, so that a
// box that grows or shrinks smoothly reuses a few rasters. False for a box
// that is empty or not finite.
bool SvgRasterSize(double boxWidth, double boxHeight, int& width, int& height);

}  // namespace KAVRYN
