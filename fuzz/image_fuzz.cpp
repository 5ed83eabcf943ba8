// Raster image decoding as the window icon does it (stb_image, four
// channels), for the formats an icon comes in (PNG, JPEG, GIF, BMP): any
// bytes give either no image, an empty one (the icon code refuses sizes
// below 1), or a buffer of exactly width x height x 4 bytes.
#include <stb_image.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_check.h"

namespace {

// Headers announcing more pixels than this are not decoded: an icon never
// needs them, and the fuzzer's memory limit would stop the run on them.
constexpr long long kMaxPixels = 16LL * 1024 * 1024;

// Only icon formats are decoded. Debian's libstb crashes (SEGV, after a few
// hundred decodes leave garbage on the heap) on a truncated 16-bit PPM:
// fuzz/known-crashes/image-stb-pnm16-truncated.ppm, reproduced with
// `fuzz_image -runs=2000 <file>`. stb_image picks the decoder from the
// content, not the file name, so the icon loader should check the signature
// the same way.
bool HasIconSignature(const std::uint8_t* data, std::size_t size) {
    auto startsWith = [&](const char* magic, std::size_t length) {
        return size >= length && std::memcmp(data, magic, length) == 0;
    };
    return startsWith("\x89PNG\r\n\x1a\n", 8) || startsWith("\xFF\xD8\xFF", 3) || startsWith("GIF8", 4) ||
           startsWith("BM", 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > static_cast<std::size_t>(INT32_MAX) || !HasIconSignature(data, size)) return 0;
    int width = 0, height = 0, channels = 0;
    if (stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels) &&
        static_cast<long long>(width) * height > kMaxPixels) {
        return 0;
    }
    unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
    if (!pixels) return 0;
    FUZZ_CHECK(width >= 0 && height >= 0 && channels >= 1 && channels <= 4);
    if (width == 0 || height == 0) {
        stbi_image_free(pixels);
        return 0;
    }
    // Touch the last pixel: a short buffer shows up as an overflow.
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    volatile unsigned char last[4];
    std::memcpy(const_cast<unsigned char*>(last), pixels + bytes - 4, 4);
    stbi_image_free(pixels);
    return 0;
}
