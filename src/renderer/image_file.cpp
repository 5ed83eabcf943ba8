/*
 * Picks a decoder from the signature at the start of a byte buffer and runs it: PNG and JPEG go to
 * their library decoders, GIF and BMP go to stb_image, and anything else fails. DecodeImageFile
 * reads the whole file under a byte cap, then hands the bytes to DecodeImageBytes. On each failure
 * path width and height end at 0.
 */
#include "renderer/image_file.h"

#include <stb_image.h>

#include <climits>
#include <cstring>

#include "renderer/image_file_internal.h"
#include "resources/file_bytes.h"

namespace KAVRYN {

namespace {

bool StartsWith(const unsigned char* data, std::size_t size, const char* signature, std::size_t length) {
    // The size is checked first, so memcmp never reads past a short buffer.
    return size >= length && std::memcmp(data, signature, length) == 0;
}

bool IsPng(const unsigned char* data, std::size_t size) { return StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8); }
bool IsJpeg(const unsigned char* data, std::size_t size) { return StartsWith(data, size, "\xff\xd8\xff", 3); }
bool IsGif(const unsigned char* data, std::size_t size) {
    return StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6);
}
bool IsBmp(const unsigned char* data, std::size_t size) { return StartsWith(data, size, "BM", 2); }

// GIF (its first frame) and BMP, which libpng and libjpeg do not read.
bool DecodeWithStb(const unsigned char* data, std::size_t size, std::vector<unsigned char>& rgba, int& width,
                   int& height) {
    int channels = 0;
    // The caller has rejected sizes above INT_MAX, so this cast is exact.
    const int length = static_cast<int>(size);
    // stbi_info_from_memory reads only the header, so the size is checked before any pixel buffer
    // is allocated.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels) || !ImageSizeAllowed(width, height)) {
        width = height = 0;
        return false;
    }
    // Four channels are requested, so stb expands the pixels to RGBA whatever `channels` reports.
    unsigned char* decoded = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (decoded == nullptr) {
        width = height = 0;
        return false;
    }
    // The byte count is computed in size_t; the size check keeps it at most 64 MiB.
    rgba.assign(decoded, decoded + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(decoded);
    return true;
}

}  // namespace

bool ImageSizeAllowed(long long width, long long height) {
    // Done in long long, so sides up to kMaxImageSide cannot overflow. E.g. 16384 x 1024 =
    // 16777216 = kMaxImagePixels passes, and 16384 x 1025 fails.
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

bool DecodeImageBytes(const unsigned char* data, std::size_t size, std::vector<unsigned char>& rgba, int& width,
                      int& height) {
    rgba.clear();
    width = height = 0;
    // The INT_MAX cap matches stb_image, which takes its length as int.
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return false;
    if (IsPng(data, size)) return DecodePng(data, size, rgba, width, height);
    if (IsJpeg(data, size)) return DecodeJpeg(data, size, rgba, width, height);
    // Only GIF and BMP reach stb_image; any other signature fails here.
    if (!IsGif(data, size) && !IsBmp(data, size)) return false;
    return DecodeWithStb(data, size, rgba, width, height);
}

bool DecodeImageFile(const std::string& path, std::vector<unsigned char>& rgba, int& width, int& height) {
    std::string bytes;
    if (!ReadFileBytes(path, kMaxImageFileBytes, bytes)) {
        rgba.clear();
        width = height = 0;
        return false;
    }
    return DecodeImageBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), rgba, width, height);
}

}  // namespace KAVRYN
