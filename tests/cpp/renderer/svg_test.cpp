/*
 * Tests HasSvgExtension and RasterizeSvgFile. Each file test writes an SVG into a fresh temporary
 * directory through the SvgFiles fixture. It then rasterises the file into a fixed target size and
 * inspects the packed RGBA bytes through PixelAt and the row and column helpers. The expected
 * results are a picture scaled uniformly to fit and centred in transparent bands, colours returned
 * straight rather than premultiplied, and the flip flag reversing rows. On failure, the pixels
 * must come back empty and both sizes zero.
 */
#include "renderer/svg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace KAVRYN {
namespace {

namespace fs = std::filesystem;

class SvgFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place and creates a uniquely named directory;
        // ASSERT_NE ends SetUp if creation fails.
        char pattern[] = "/tmp/kavryn_svg_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    // remove_all deletes the directory together with every file Write put into it.
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& contents) {
        const fs::path path = dir_ / name;
        // The temporary ofstream is flushed and closed at the end of this statement, so the file
        // is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }

    fs::path dir_;
};

struct Rgba {
    int r, g, b, a;
};

// Pixels are tightly packed RGBA rows, 4 bytes each. For example, with width 256, pixel (128, 64)
// starts at byte (64*256 + 128)*4 = 66048. The size_t cast keeps the product out of int
// arithmetic.
Rgba PixelAt(const std::vector<unsigned char>& pixels, int width, int x, int y) {
    const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Rows (or columns) whose every pixel is fully transparent.
bool RowIsClear(const std::vector<unsigned char>& pixels, int width, int y) {
    // A pixel counts as drawn whenever its alpha is nonzero, and colour channels are ignored.
    for (int x = 0; x < width; ++x) {
        if (PixelAt(pixels, width, x, y).a != 0) return false;
    }
    return true;
}

// Height is passed in because a column check cannot get it from the vector and width alone.
bool ColumnIsClear(const std::vector<unsigned char>& pixels, int width, int height, int x) {
    for (int y = 0; y < height; ++y) {
        if (PixelAt(pixels, width, x, y).a != 0) return false;
    }
    return true;
}

// The cases cover mixed case, Windows separators, an empty path, and suffixes that only resemble
// .svg, including .svg in a directory name followed by a file without it.
TEST(HasSvgExtension, Table) {
    const struct {
        const char* path;
        bool expected;
    } cases[] = {
        {"icon.svg", true},       {"docs/icon.SVG", true},     {"a.Svg", true},
        {".svg", true},           {"icon.svgz", false},        {"icon.svg.png", false},
        {"icon", false},          {"", false},                 {"my.svg/icon", false},
        {"dir.d/icon", false},    {"icon.png", false},         {"C:\\pics\\Logo.sVg", true},
    };
    for (const auto& c : cases) EXPECT_EQ(HasSvgExtension(c.path), c.expected) << c.path;
}

TEST_F(SvgFiles, WideSvgIsFittedAndCentredVertically) {
    // 100 x 50 into 256 x 256: scale 2.56, drawn from y = 64 to y = 192.
    const std::string path =
        Write("wide.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>"
              "<rect width='100' height='50' fill='#ff0000'/></svg>");
    // Outputs start with junk values, so the test shows that RasterizeSvgFile replaces them rather
    // than appending.
    std::vector<unsigned char> pixels = {1, 2, 3};
    int width = -1, height = -1;
    ASSERT_TRUE(RasterizeSvgFile(path, 256, 256, false, pixels, width, height));
    ASSERT_EQ(width, 256);
    ASSERT_EQ(height, 256);
    // 256*256*4 = 262144 bytes: the buffer covers the whole target, including the transparent
    // bands.
    ASSERT_EQ(pixels.size(), 256u * 256u * 4u);

    // Rows 63 and 192 sit just outside the drawn band 64..191, so they check that neither edge
    // bleeds.
    for (int y : {0, 32, 63, 192, 200, 255}) EXPECT_TRUE(RowIsClear(pixels, 256, y)) << "row " << y;
    for (int y : {64, 100, 128, 191}) {
        for (int x : {0, 128, 255}) {
            const Rgba p = PixelAt(pixels, 256, x, y);
            EXPECT_EQ(p.r, 255) << x << "," << y;
            EXPECT_EQ(p.g, 0);
            EXPECT_EQ(p.b, 0);
            EXPECT_EQ(p.a, 255);
        }
    }
}

TEST_F(SvgFiles, TallViewBoxOnlySvgIsCentredHorizontally) {
    // No width/height: the viewBox (50 x 100) gives the size; 256 / 100 =
    // 2.56 so the picture spans x = 64 .. 192.
    const std::string path = Write("tall.svg",
                                   "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 50 100'>"
                                   "<rect width='50' height='100' fill='#00ff00'/></svg>");
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(RasterizeSvgFile(path, 256, 256, false, pixels, width, height));
    for (int x : {0, 63, 192, 255}) EXPECT_TRUE(ColumnIsClear(pixels, 256, 256, x)) << "column " << x;
    const Rgba inside = PixelAt(pixels, 256, 100, 10);
    EXPECT_EQ(inside.g, 255);
    EXPECT_EQ(inside.a, 255);
}

TEST_F(SvgFiles, SizelessSvgFitsTheExtentOfWhatItDraws) {
    // Neither width/height nor a viewBox: the picture's size is the box
    // around its shapes, wherever they sit; a 100 x 50 box fills x = 0 .. 256
    // and y = 64 .. 192 like a 100 x 50 document would.
    const struct {
        const char* name;
        const char* shapes;
    } cases[] = {
        {"at_origin.svg", "<rect width='100' height='50' fill='#ff0000'/>"},
        {"offset.svg", "<rect x='50' y='50' width='100' height='50' fill='#ff0000'/>"},
        {"negative.svg", "<rect x='-40' y='-20' width='60' height='50' fill='#ff0000'/>"
                         "<rect x='20' y='-20' width='40' height='50' fill='#ff0000'/>"},
    };
    // In the negative case the two rects together span x = -40..60 and y = -20..30, a 100 x 50
    // box, so shapes at negative coordinates must be brought into view.
    for (const auto& c : cases) {
        const std::string path =
            Write(c.name, std::string("<svg xmlns='http://www.w3.org/2000/svg'>") + c.shapes + "</svg>");
        std::vector<unsigned char> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(RasterizeSvgFile(path, 256, 256, false, pixels, width, height)) << c.name;
        for (int y : {0, 63, 192, 255}) EXPECT_TRUE(RowIsClear(pixels, 256, y)) << c.name << " row " << y;
        for (int y : {64, 128, 191}) {
            for (int x : {0, 128, 255}) {
                const Rgba p = PixelAt(pixels, 256, x, y);
                EXPECT_EQ(p.r, 255) << c.name << " " << x << "," << y;
                EXPECT_EQ(p.a, 255) << c.name << " " << x << "," << y;
            }
        }
    }
}

TEST_F(SvgFiles, TranslucentColourComesBackStraightNotPremultiplied) {
    const std::string path = Write("half.svg",
                                   "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                                   "<rect width='10' height='10' fill='#336699' fill-opacity='0.5'/></svg>");
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(RasterizeSvgFile(path, 256, 256, false, pixels, width, height));
    // The 10 x 10 document scales up to fill 256 x 256, so the centre pixel lies inside the rect.
    const Rgba p = PixelAt(pixels, 256, 128, 128);
    // fill-opacity 0.5 gives alpha 0.5*255 = 127.5, hence 128 within one level.
    EXPECT_NEAR(p.a, 128, 1);
    // Premultiplied values would be about half of these.
    EXPECT_NEAR(p.r, 0x33, 2);
    EXPECT_NEAR(p.g, 0x66, 2);
    EXPECT_NEAR(p.b, 0x99, 2);
}

TEST_F(SvgFiles, VerticalFlipReversesRows) {
    const std::string path = Write("split.svg",
                                   "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                                   "<rect width='20' height='10' fill='#ff0000'/>"
                                   "<rect y='10' width='20' height='10' fill='#0000ff'/></svg>");
    std::vector<unsigned char> upright, flipped;
    int width = 0, height = 0;
    ASSERT_TRUE(RasterizeSvgFile(path, 64, 32, false, upright, width, height));
    // Both calls write into the same width and height variables, so the checks below see the
    // values from the flipped call.
    ASSERT_TRUE(RasterizeSvgFile(path, 64, 32, true, flipped, width, height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    // Square picture in a 64 x 32 target: 32 x 32 centred at x = 16 .. 48.
    EXPECT_TRUE(ColumnIsClear(upright, 64, 32, 15));
    EXPECT_TRUE(ColumnIsClear(upright, 64, 32, 48));
    // Pixel (32, 2) is in the red upper half and (32, 29) in the blue lower half of the upright
    // image.
    EXPECT_EQ(PixelAt(upright, 64, 32, 2).r, 255);
    EXPECT_EQ(PixelAt(upright, 64, 32, 29).b, 255);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            const Rgba a = PixelAt(upright, 64, x, y);
            // Row y of the upright image must match row 31 - y of the flipped one, for example row
            // 0 against row 31.
            const Rgba b = PixelAt(flipped, 64, x, 31 - y);
            // ASSERT stops at the first mismatch instead of reporting up to 2048 failing pixels.
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a) << x << "," << y;
        }
    }
}

TEST_F(SvgFiles, FailuresLeaveEmptyOutput) {
    // The five cases are an empty file, text that is not XML, XML that is not SVG, an SVG of zero
    // size, and a path that was never written.
    const std::string cases[] = {
        Write("empty.svg", ""),
        Write("garbage.svg", "this is not xml <<<"),
        Write("notsvg.svg", "<html><body/></html>"),
        Write("zero.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='0' height='0'/>"),
        (dir_ / "missing.svg").string(),
    };
    for (const std::string& path : cases) {
        // The outputs are prefilled with 16 bytes of 7 and sizes of 5, so the checks below show
        // that failure resets them.
        std::vector<unsigned char> pixels(16, 7);
        int width = 5, height = 5;
        EXPECT_FALSE(RasterizeSvgFile(path, 256, 256, false, pixels, width, height)) << path;
        EXPECT_TRUE(pixels.empty()) << path;
        EXPECT_EQ(width, 0) << path;
        EXPECT_EQ(height, 0) << path;
    }
}

}  // namespace
}  // namespace KAVRYN
