/*
 * Writes and loads RGBA pictures as PNG and compares two of them pixel by pixel, building a diff
 * picture that marks differing pixels red over a dimmed copy of the expected one.
 */
#include "testing/png_image.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "renderer/image_file.h"

namespace KAVRYN {

bool SavePng(const std::string& path, const Pixels& pixels) {
    if (pixels.width < 1 || pixels.height < 1) return false;
    // The row stride is width times 4 because Pixels rows are packed without padding.
    return stbi_write_png(path.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4) != 0;
}

bool LoadPng(const std::string& path, Pixels& pixels) {
    return DecodeImageFile(path, pixels.rgba, pixels.width, pixels.height);
}

PixelComparison ComparePixels(const Pixels& expected, const Pixels& actual, int tolerance) {
    PixelComparison result;
    result.sameSize = expected.width == actual.width && expected.height == actual.height &&
                      expected.rgba.size() == actual.rgba.size();
    if (!result.sameSize) return result;
    result.diff = expected;
    for (std::size_t pixel = 0; pixel < expected.rgba.size(); pixel += 4) {
        int largest = 0;
        for (std::size_t channel = 0; channel < 4; ++channel) {
            // A pixel's difference is its largest channel difference, e.g. channels off by 3, 10,
            // 0 and 0 give 10.
            largest = std::max(largest, std::abs(expected.rgba[pixel + channel] - actual.rgba[pixel + channel]));
        }
        result.largestDifference = std::max(result.largestDifference, largest);
        std::uint8_t* out = &result.diff.rgba[pixel];
        if (largest > tolerance) {
            ++result.differingPixels;
            const std::uint8_t red[4] = {255, 0, 0, 255};
            std::memcpy(out, red, 4);
        } else {
            // Matching pixels keep a third of their expected brightness, e.g. 210 becomes 70, so
            // the red marks stand out.
            for (int channel = 0; channel < 3; ++channel) out[channel] = static_cast<std::uint8_t>(out[channel] / 3);
            out[3] = 255;
        }
    }
    return result;
}

}  // namespace KAVRYN
