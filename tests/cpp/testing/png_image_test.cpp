/*
 * Tests the PNG helpers. A save and load round trip keeps every byte, including a lone alpha
 * value. ComparePixels counts pixels with a channel that differs by more than the tolerance and
 * paints a diff picture. Pictures of different sizes are never reported as matching.
 */
#include "testing/png_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace KAVRYN {
namespace {

Pixels Filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    // Appends four bytes per pixel, so rgba holds the rows top to bottom, each pixel as r, g, b,
    // a.
    for (int i = 0; i < width * height; ++i) pixels.rgba.insert(pixels.rgba.end(), {r, g, b, a});
    return pixels;
}

// Row-major offset: pixel (4, 2) of a 5-wide picture starts at byte (2 * 5 + 4) * 4 = 56.
std::uint8_t* At(Pixels& pixels, int x, int y) { return &pixels.rgba[(y * pixels.width + x) * 4]; }

TEST(PngImage, SavesAndLoadsTheSameBytes) {
    Pixels pixels = Filled(5, 3, 10, 20, 30, 255);
    At(pixels, 4, 2)[0] = 200;
    At(pixels, 0, 1)[3] = 7;  // alpha survives
    const std::string path = ::testing::TempDir() + "png_image_test.png";
    ASSERT_TRUE(SavePng(path, pixels));
    Pixels loaded;
    ASSERT_TRUE(LoadPng(path, loaded));
    EXPECT_EQ(loaded.width, 5);
    EXPECT_EQ(loaded.height, 3);
    EXPECT_EQ(loaded.rgba, pixels.rgba);
    std::remove(path.c_str());
    // Once the file is removed, loading fails, and saving an empty picture with no size fails as
    // well.
    EXPECT_FALSE(LoadPng(path, loaded));
    EXPECT_FALSE(SavePng(path, Pixels{}));
}

TEST(PngImage, ComparisonCountsPixelsBeyondTheToleranceAndMarksThem) {
    const Pixels expected = Filled(4, 2, 90, 90, 90, 255);
    Pixels actual = expected;
    At(actual, 1, 0)[2] = 95;   // 5 apart in blue
    At(actual, 3, 1)[3] = 155;  // 100 apart in alpha

    struct Case {
        int tolerance;
        long differing;
    } cases[] = {{0, 2}, {4, 2}, {5, 1}, {99, 1}, {100, 0}};
    for (const Case& c : cases) {
        const PixelComparison result = ComparePixels(expected, actual, c.tolerance);
        EXPECT_TRUE(result.sameSize);
        EXPECT_EQ(result.differingPixels, c.differing) << "tolerance " << c.tolerance;
        // largestDifference reports the biggest gap, whatever the tolerance.
        EXPECT_EQ(result.largestDifference, 100);
    }

    PixelComparison strict = ComparePixels(expected, actual, 0);
    const std::uint8_t red[4] = {255, 0, 0, 255};
    // In the diff picture, differing pixels are solid red and unchanged ones a dim grey.
    const std::uint8_t dimmed[4] = {30, 30, 30, 255};
    EXPECT_TRUE(std::equal(red, red + 4, At(strict.diff, 1, 0)));
    EXPECT_TRUE(std::equal(red, red + 4, At(strict.diff, 3, 1)));
    EXPECT_TRUE(std::equal(dimmed, dimmed + 4, At(strict.diff, 0, 0)));
}

TEST(PngImage, PicturesOfDifferentSizesNeverMatch) {
    const PixelComparison result = ComparePixels(Filled(4, 2, 0, 0, 0, 255), Filled(2, 4, 0, 0, 0, 255), 255);
    EXPECT_FALSE(result.sameSize);
    EXPECT_TRUE(result.diff.rgba.empty());
}

}  // namespace
}  // namespace KAVRYN
