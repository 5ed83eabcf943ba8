// The decoders behind DecodeImageBytes, one per library, and the EXIF
// orientation of photos. Each gives RGBA8 rows, top row first, or false with
// nothing decoded.
#pragma once

#include <cstddef>
#include <vector>

namespace KAVRYN {

// True for a picture of at most kMaxImageSide on a side and kMaxImagePixels
// in all.
bool ImageSizeAllowed(long long width, long long height);

bool DecodePng(const unsigned char* data, std::size_t size, std::vector<unsigned char>& rgba, int& width,
               int& height);
// Turned upright as its EXIF orientation says.
bool DecodeJpeg(const unsigned char* data, std::size_t size, std::vector<unsigned char>& rgba, int& width,
                int& height);

// The orientation (1 to 8, as TIFF numbers them) recorded in the body of an
// APP1 "Exif" segment; 1 (as stored) when there is none or it cannot be read.
int ExifOrientation(const unsigned char* segment, std::size_t size);
// Turns RGBA pixels stored in `orientation` upright; orientations 5 to 8 swap
// width and height.
void ApplyOrientation(int orientation, std::vector<unsigned char>& rgba, int& width, int& height);

}  // namespace KAVRYN
