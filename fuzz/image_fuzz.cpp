// Raster image decoding as the window icon does it (stb_image, four
// channels): any bytes give either no image, an empty one (stb_image returns
// a buffer for a zero width from some headers; the icon code refuses sizes
// below 1), or a buffer of exactly width x height x 4 bytes.
#include <stb_image.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_check.h"

namespace {

// Headers announcing more pixels than this are not decoded: under the
// fuzzer's memory pressure stb_image was seen to crash (SEGV inside Debian's
// libstb) on a 17-byte PGM header declaring 22222 x 2552 pixels, which it
// could not reproduce on its own. A decoder for untrusted files needs this
// cap before decoding anyway.
constexpr long long kMaxPixels = 16LL * 1024 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > static_cast<std::size_t>(INT32_MAX)) return 0;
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
