// Decoding raster pictures (PNG, JPEG, GIF, BMP) from files or memory into
// RGBA8 pixels, top row first.
//
// The format is picked from the first bytes: PNG goes to libpng, JPEG to
// libjpeg-turbo (turned upright as its EXIF orientation says), GIF and BMP to
// stb_image, whose other formats are not safe on hostile input and never
// reach it. Only pictures whose header declares a bounded size are decoded.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace KAVRYN {

constexpr std::size_t kMaxImageFileBytes = 64u << 20;
constexpr int kMaxImageSide = 16384;
constexpr long long kMaxImagePixels = 16ll << 20;

// False for anything but a PNG, JPEG, GIF or BMP of at most kMaxImageSide on
// a side and kMaxImagePixels in all, or when decoding fails.
bool DecodeImageBytes(const unsigned char* data, std::size_t size, std::vector<unsigned char>& rgba, int& width,
                      int& height);
// The same for a file of at most kMaxImageFileBytes, read in one call.
bool DecodeImageFile(const std::string& path, std::vector<unsigned char>& rgba, int& width, int& height);

}  // namespace KAVRYN
