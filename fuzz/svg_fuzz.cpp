// SVG rasterisation of arbitrary documents through the file path the
// framework uses: either no picture or exactly the requested size in RGBA.
// The input is written to an in-memory file so every run reads a real path.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "renderer/svg.h"

namespace {

constexpr int kSide = 48;

int InputDescriptor() {
    static const int fd = memfd_create("svg_fuzz_input", 0);
    FUZZ_CHECK(fd >= 0);
    return fd;
}

const std::string& InputPath() {
    static const std::string path = "/proc/self/fd/" + std::to_string(InputDescriptor());
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = InputDescriptor();
    FUZZ_CHECK(ftruncate(fd, 0) == 0);
    for (std::size_t written = 0; written < size;) {
        const ssize_t n = pwrite(fd, data + written, size - written, static_cast<off_t>(written));
        FUZZ_CHECK(n > 0);
        written += static_cast<std::size_t>(n);
    }
    std::vector<unsigned char> pixels;
    int width = -1, height = -1;
    const bool flip = size > 0 && (data[0] & 1);
    if (KAVRYN::RasterizeSvgFile(InputPath(), kSide, kSide, flip, pixels, width, height)) {
        FUZZ_CHECK(width == kSide && height == kSide);
        FUZZ_CHECK(pixels.size() == static_cast<std::size_t>(kSide) * kSide * 4);
    } else {
        FUZZ_CHECK(pixels.empty() && width == 0 && height == 0);
    }
    return 0;
}
