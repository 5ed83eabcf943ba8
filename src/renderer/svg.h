// SVG rasterisation into straight-alpha RGBA pixel buffers. No GL state.
#pragma once

#include <string>
#include <vector>

namespace KAVRYN {

bool RasterizeSvgFile(const std::string& path, int targetWidth, int targetHeight, bool flipVertically,
                      std::vector<unsigned char>& pixels, int& width, int& height);
bool HasSvgExtension(const std::string& path);

}  // namespace KAVRYN
