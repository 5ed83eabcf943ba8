#include "renderer/image_file.h"

#include <stb_image.h>

#include <climits>
#include <cstring>

#include "resources/file_bytes.h"

namespace KAVRYN {

namespace {

bool StartsWith(const unsigned char* data, std::size_t size, const char* signature, std::size_t length) {
    return size >= length && std::memcmp(data, signature, length) == 0;
}

bool HasSupportedSignature(const unsigned char* data, std::size_t size) {
    return StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8) || StartsWith(data, size, "\xff\xd8\xff", 3) ||
           StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6) ||
           StartsWith(data, size, "BM", 2);
}

}  // namespace

bool DecodeImageBytes(const unsigned char* data, std::size_t size, std::vector<unsigned char>& rgba, int& width,
                      int& height) {
    rgba.clear();
    width = height = 0;
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return false;
    if (!HasSupportedSignature(data, size)) return false;
    int channels = 0;
    const int length = static_cast<int>(size);
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) return false;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<long long>(width) * height > kMaxImagePixels) {
        width = height = 0;
        return false;
    }
    unsigned char* decoded = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (decoded == nullptr) {
        width = height = 0;
        return false;
    }
    rgba.assign(decoded, decoded + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(decoded);
    return true;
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
