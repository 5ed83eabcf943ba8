// Raster picture decoding as the window icon, the image widget and the
// testing kit do it: any bytes give either no picture or a buffer of exactly
// width x height x 4 bytes within the decoder's size limits.
//
// stb_image, kept for GIF and BMP, crashes (SEGV after a few hundred decodes)
// on a truncated 16-bit PPM, fuzz/known-crashes/image-stb-pnm16-truncated.ppm;
// DecodeImageBytes hands it only GIF and BMP signatures, which
// `fuzz_image -runs=2000 <file>` shows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "renderer/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> rgba;
    int width = -1, height = -1;
    if (!KAVRYN::DecodeImageBytes(data, size, rgba, width, height)) {
        FUZZ_CHECK(rgba.empty() && width == 0 && height == 0);
        return 0;
    }
    FUZZ_CHECK(width >= 1 && height >= 1 && width <= KAVRYN::kMaxImageSide && height <= KAVRYN::kMaxImageSide);
    FUZZ_CHECK(static_cast<long long>(width) * height <= KAVRYN::kMaxImagePixels);
    FUZZ_CHECK(rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    return 0;
}
