// Pictures: where each fit puts them, and what reaches the window from
// caller pixels, PNG and SVG files, rounded corners and unreadable files.
#include "widgets/image_view.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "renderer/images.h"
#include "renderer/picture_cache.h"
#include "renderer/svg.h"
#include "widget_test_support.h"

namespace KAVRYN {
namespace {

constexpr Color kClear{0, 0, 0, 1};
// Opaque black is the cleared background, so any picture pixel or background fill differs from it.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// Compares each field within 1e-3 to absorb float rounding in the fit arithmetic.
bool FrameNear(const RectFrame& a, const RectFrame& b) {
    return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f && std::abs(a.width - b.width) < 1e-3f &&
           std::abs(a.height - b.height) < 1e-3f;
}

TEST(FitPicture, PlacesA40By20PictureInA100By100Box) {
    const RectFrame box{10, 20, 100, 100};
    struct Case {
        ImageFit fit;
        RectFrame expected;
    };
    // Contain scales by min(2.5, 5) to 100 x 50 and centres it: y = 20 + 25 = 45. Cover scales by
    // 5 to 200 x 100: x = 10 - 50 = -40. None centres 40 x 20 at (40, 60).
    for (const Case c : {Case{ImageFit::Contain, {10, 45, 100, 50}}, Case{ImageFit::Cover, {-40, 20, 200, 100}},
                         Case{ImageFit::Fill, {10, 20, 100, 100}}, Case{ImageFit::None, {40, 60, 40, 20}}}) {
        const RectFrame got = FitPicture(c.fit, 40, 20, box);
        EXPECT_TRUE(FrameNear(got, c.expected)) << static_cast<int>(c.fit) << ": " << got.x << ", " << got.y << ", "
                                                 << got.width << " x " << got.height;
    }
    // A zero picture size gives back the box unchanged.
    EXPECT_TRUE(FrameNear(FitPicture(ImageFit::Contain, 0, 0, box), box)) << "no picture size yet";
}

// 40 x 20 pixels: the first 10 columns green, the rest red.
std::vector<unsigned char> GreenThenRed(int channels) {
    // Every byte starts at 255, so the fourth channel is opaque and only r, g and b need setting.
    std::vector<unsigned char> pixels(40 * 20 * channels, 255);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            unsigned char* p = &pixels[(y * 40 + x) * channels];
            p[0] = x < 10 ? 0 : 255;
            p[1] = x < 10 ? 255 : 0;
            p[2] = 0;
        }
    }
    return pixels;
}

PixelView View(const std::vector<unsigned char>& pixels, int channels) {
    return PixelView{pixels.data(), 40, 20, channels, 40 * channels, channels, 1};
}

// The picture box is 100 x 100 at (0, 0).
class ImagePixelTest : public Testing::RenderedWidgetTest {
protected:
    // Resetting first keeps the previous case's properties from leaking. The builder is returned
    // for per-test settings.
    ImageViewNode::Builder declare(ImageFit fit) {
        node.resetDefaults();
        ImageViewNode::Builder builder(nullptr, node);
        builder.position(0, 0).size(100, 100).fit(fit);
        return builder;
    }
    void draw() {
        BeginFrame(kClear);
        node.draw();
    }
    // The default tolerance of two channel steps absorbs filtering and blending rounding.
    bool near(int x, int y, const Color& color, float tolerance = 2 * Testing::kChannelStep) {
        return Testing::ColorNear(ReadPixel(x, y), color, tolerance);
    }

    ImageViewNode node{"picture"};
};

TEST_F(ImagePixelTest, EachFitShowsThePixelsWhereItPutsThem) {
    struct Probe {
        int x, y;
        Color color;
    };
    struct Case {
        ImageFit fit;
        std::vector<Probe> probes;
    };
    // Contain scales 2.5 times, so the 10 green columns cover x 0 to 25. Cover scales 5 times from
    // x -50, so green covers -50 to 0, outside the box. Fill stretches 2.5 across and 5 down.
    const std::vector<Case> cases = {
        // 100 x 50 at y 25: green up to x 25.
        {ImageFit::Contain, {{12, 50, kGreen}, {60, 50, kRed}, {60, 10, kClear}, {60, 90, kClear}}},
        // 200 x 100 at x -50: the green columns fall left of the box.
        {ImageFit::Cover, {{3, 50, kRed}, {3, 3, kRed}, {96, 96, kRed}}},
        // stretched: green up to x 25, full height.
        {ImageFit::Fill, {{12, 3, kGreen}, {12, 96, kGreen}, {60, 50, kRed}}},
        // 40 x 20 at (30, 40): green from 30 to 40.
        {ImageFit::None, {{35, 50, kGreen}, {60, 50, kRed}, {20, 50, kClear}, {50, 35, kClear}, {50, 65, kClear}}},
    };
    // Each case runs for both a 3-channel and a 4-channel buffer.
    for (const int channels : {3, 4}) {
        const std::vector<unsigned char> pixels = GreenThenRed(channels);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "fit " << static_cast<int>(c.fit) << ", " << channels << " channels");
            // The second argument to pixels() is the value that the next test varies as the
            // buffer's identity.
            declare(c.fit).pixels(View(pixels, channels), 1);
            draw();
            for (const Probe& p : c.probes) EXPECT_TRUE(near(p.x, p.y, p.color)) << "at " << p.x << ", " << p.y;
        }
    }
}

TEST_F(ImagePixelTest, RoundingCutsThePictureAndOpacityFadesIt) {
    const std::vector<unsigned char> pixels = GreenThenRed(4);
    // A 30 px rounding cuts away the corner pixels at (2, 2) and (97, 97). The straight top edge
    // between the arcs still shows the picture.
    declare(ImageFit::Fill).rounding(30).pixels(View(pixels, 4), 1);
    draw();
    EXPECT_TRUE(near(2, 2, kClear)) << "outside the rounded corner";
    EXPECT_TRUE(near(97, 97, kClear));
    EXPECT_TRUE(near(50, 2, kRed)) << "top edge between the corners";

    declare(ImageFit::Fill).opacity(0.5f).pixels(View(pixels, 4), 1);
    draw();
    // Half opacity over black gives red at 0.5. The wider tolerance allows for blend rounding.
    EXPECT_TRUE(near(60, 50, Color{0.5f, 0, 0, 1}, 3 * Testing::kChannelStep));
}

TEST_F(ImagePixelTest, BufferPixelsAreUploadedAgainOnlyForANewIdentityOrVersion) {
    std::vector<unsigned char> pixels = GreenThenRed(4);
    declare(ImageFit::Fill).pixels(View(pixels, 4), 7);
    draw();
    ASSERT_TRUE(near(60, 50, kRed));

    // The buffer changes in place while its identity, 7, stays the same.
    for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] = 0, pixels[i + 2] = 255;  // red -> blue in place
    declare(ImageFit::Fill).pixels(View(pixels, 4), 7);
    draw();
    EXPECT_TRUE(near(60, 50, kRed)) << "same buffer, same version: the cached texture";

    // Bumping the version forces a new upload, so the in-place blue appears.
    declare(ImageFit::Fill).version(1).pixels(View(pixels, 4), 7);
    draw();
    EXPECT_TRUE(near(60, 50, kBlue)) << "the version was bumped";

    const std::size_t before = Renderer::ImageCacheBytes();
    ImageViewNode other{"other"};
    ImageViewNode::Builder(nullptr, other).pixels(View(pixels, 4), 8);
    // A new identity, 8, uploads as soon as it is declared, without a draw. That is 40 * 20 * 4 =
    // 3200 bytes, times 4/3 for mipmaps, or 4266 in integer arithmetic.
    EXPECT_EQ(Renderer::ImageCacheBytes() - before, 40u * 20u * 4u * 4u / 3u) << "RGBA with its mipmaps";
}

class ImageFileTest : public ImagePixelTest {
protected:
    void SetUp() override {
        ImagePixelTest::SetUp();
        // The seed and the fixture's address make the folder name differ between concurrent runs.
        folder = std::filesystem::temp_directory_path() /
                 ("kavryn_images_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // Files are removed before the base teardown runs.
        std::filesystem::remove_all(folder);
        ImagePixelTest::TearDown();
    }
    std::filesystem::path folder;
};

TEST_F(ImageFileTest, PngAndSvgFilesAreDecodedAndShown) {
    const std::vector<unsigned char> pixels = GreenThenRed(4);
    const std::string png = (folder / "picture.png").string();
    ASSERT_TRUE(stbi_write_png(png.c_str(), 40, 20, 4, pixels.data(), 40 * 4));
    // A path is decoded at declaration, so imageWidth is already 40 before any draw.
    declare(ImageFit::Fill).path(png);
    EXPECT_EQ(node.imageWidth, 40);
    draw();
    EXPECT_TRUE(near(12, 50, kGreen));
    EXPECT_TRUE(near(60, 50, kRed));

    const std::string svg = (folder / "blue.svg").string();
    // A 10 x 10 blue square; under Contain it scales to fill the whole 100 x 100 box, corners
    // included.
    std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                          "<rect width='10' height='10' fill='#0000ff'/></svg>";
    declare(ImageFit::Contain).path(svg);
    draw();
    EXPECT_TRUE(near(50, 50, kBlue));
    EXPECT_TRUE(near(3, 96, kBlue));
}

TEST_F(ImageFileTest, AnUnreadableFileDrawsNothingAndIsReportedOnce) {
    const std::string missing = (folder / "missing.png").string();
    const std::string broken = (folder / "broken.png").string();
    std::ofstream(broken) << "not a png";
    // A missing file and a non-PNG file are each declared over three frames. Each must print
    // exactly one line and leave the blue background visible.
    for (const std::string& path : {missing, broken}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStderr();
        for (int frame = 0; frame < 3; ++frame) {
            declare(ImageFit::Fill).background(kBlue).path(path);
            draw();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "KAV-RYN image: cannot read \"" + path + "\"\n");
        EXPECT_TRUE(near(50, 50, kBlue)) << "the node's own background, no picture";
    }
}

// Three 40 x 20 PNG files, each one colour, shown 100 x 100 side by side.
class PictureBudgetTest : public ImageFileTest {
protected:
    void SetUp() override {
        ImageFileTest::SetUp();
        const Color colours[3] = {kRed, kGreen, kBlue};
        for (int i = 0; i < 3; ++i) {
            std::vector<unsigned char> pixels(40 * 20 * 4, 255);
            for (std::size_t p = 0; p < pixels.size(); p += 4) {
                // Each channel is 0 or 1, so the bytes become 0 or 255.
                pixels[p] = static_cast<unsigned char>(colours[i].r * 255);
                pixels[p + 1] = static_cast<unsigned char>(colours[i].g * 255);
                pixels[p + 2] = static_cast<unsigned char>(colours[i].b * 255);
            }
            paths[i] = (folder / ("picture" + std::to_string(i) + ".png")).string();
            ASSERT_TRUE(stbi_write_png(paths[i].c_str(), 40, 20, 4, pixels.data(), 40 * 4));
        }
    }
    void TearDown() override {
        // Restoring the default budget keeps later tests from running under this test's small
        // budget.
        Renderer::SetPictureBudget(kDefaultPictureBudget);
        ImageFileTest::TearDown();
    }
    // One frame of the cache showing the pictures named, each in its place.
    void frame(std::initializer_list<int> shown) {
        // Starting a new cache frame before drawing lets the cache tell which pictures this frame
        // used.
        Renderer::AdvancePictureFrame();
        BeginFrame(kClear);
        for (int i : shown) {
            nodes[i].resetDefaults();
            // Picture i is drawn at x = 100 * i, so the three pictures sit side by side.
            ImageViewNode::Builder(nullptr, nodes[i]).position(100.0f * i, 0).size(100, 100).fit(ImageFit::Fill).path(paths[i]);
            nodes[i].draw();
        }
    }

    std::string paths[3];
    ImageViewNode nodes[3] = {ImageViewNode{"a"}, ImageViewNode{"b"}, ImageViewNode{"c"}};
};

TEST_F(PictureBudgetTest, DropsPicturesNoRecentFrameShowsButNeverOneBeingShown) {
    // 3200 bytes times 4/3 gives 4266 per picture. The budget of one and a half pictures, 6399
    // bytes, is less than two pictures.
    const std::size_t onePicture = 40 * 20 * 4 * 4 / 3;  // RGBA with its mipmaps
    Renderer::SetPictureBudget(onePicture + onePicture / 2);
    // A frame showing all three pictures goes over the budget, yet every picture is drawn and the
    // cache holds all three.
    frame({0, 1, 2});
    EXPECT_TRUE(near(50, 50, kRed) && near(150, 50, kGreen) && near(250, 50, kBlue))
        << "a frame showing more than the budget shows all of it";
    EXPECT_GE(Renderer::ImageCacheBytes(), 3 * onePicture);
    const std::vector<Color> first = ReadRegion(0, 0, 100, 100);

    // After two frames showing only picture 2, the cache is back within the budget and picture 2
    // still shows.
    frame({2});
    frame({2});
    EXPECT_LE(Renderer::ImageCacheBytes(), onePicture + onePicture / 2) << "the pictures out of use were dropped";
    EXPECT_TRUE(near(250, 50, kBlue));

    // Picture 0 is read from its file again and must match the first drawing exactly, channel for
    // channel.
    frame({0});
    const std::vector<Color> again = ReadRegion(0, 0, 100, 100);
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_TRUE(again[i].r == first[i].r && again[i].g == first[i].g && again[i].b == first[i].b &&
                    again[i].a == first[i].a)
            << "read again, drawn as the first time; pixel " << i;
    }
}

TEST_F(ImageFileTest, APathWithANulNamesNoFile) {
    const std::vector<unsigned char> pixels = GreenThenRed(4);
    const std::string png = (folder / "picture.png").string();
    ASSERT_TRUE(stbi_write_png(png.c_str(), 40, 20, 4, pixels.data(), 40 * 4));
    testing::internal::CaptureStderr();
    // The part before the NUL names a real file, yet nothing from it is shown. Captured stderr
    // swallows the report, and only the background shows.
    declare(ImageFit::Fill).background(kBlue).path(png + std::string(1, '\0') + ".jpg");
    draw();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(near(60, 50, kBlue)) << "not the file named by the part before the NUL";
}

TEST_F(ImageFileTest, AHugeBoxShowsAnSvgThroughABoundedRaster) {
    const std::string svg = (folder / "blue.svg").string();
    std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                          "<rect width='10' height='10' fill='#0000ff'/></svg>";
    const std::size_t before = Renderer::ImageCacheBytes();
    node.resetDefaults();
    // The box is 1e6 px on each side and the window lies inside it. The SVG raster is still capped
    // at kMaxSvgRasterSide per side, so the cache grows by at most that side squared times 4, plus
    // a third for mipmaps.
    ImageViewNode::Builder(nullptr, node).position(-1e5f, -1e5f).size(1e6f, 1e6f).path(svg);
    draw();
    EXPECT_TRUE(near(50, 50, kBlue));
    const std::size_t largest = std::size_t{kMaxSvgRasterSide} * kMaxSvgRasterSide * 4 * 4 / 3;
    EXPECT_LE(Renderer::ImageCacheBytes() - before, largest);
}

}  // namespace
}  // namespace KAVRYN
