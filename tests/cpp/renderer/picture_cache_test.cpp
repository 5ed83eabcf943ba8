// The picture cache's budget and eviction order, the file checks behind
// reloading, and the sizes SVG rasters are made at. No GL: textures are
// numbers whose release is recorded.
#include "renderer/picture_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "renderer/picture_files.h"
#include "renderer/svg.h"

namespace KAVRYN {
namespace {

// A fixture whose cache records each released texture number in `released`, in release order, so
// tests can check which pictures went and when.
class PictureCacheTest : public ::testing::Test {
protected:
    // A picture of `bytes` whose texture number is `texture`.
    const CachedPicture& store(const std::string& key, unsigned int texture, std::size_t bytes) {
        return cache.store(key, CachedPicture{texture, 1, 1, bytes, 0});
    }
    // Frames that use nothing, so that what is cached falls out of use.
    void idleFrames(int count) {
        // Two idle frames in a row leave everything stored earlier outside the current and
        // previous frames, which the cache never drops.
        for (int i = 0; i < count; ++i) cache.advanceFrame();
    }

    std::vector<unsigned int> released;
    // The release callback is handed over at construction; released is declared first, so it
    // already exists when the cache is built.
    PictureCache cache{[this](const CachedPicture& picture) { released.push_back(picture.texture); }};
};

TEST_F(PictureCacheTest, DropsTheLeastRecentlyUsedPicturesBeyondTheBudget) {
    // A budget of 300 holds exactly three pictures of 100.
    cache.setBudget(300);
    store("a", 1, 100);
    store("b", 2, 100);
    store("c", 3, 100);
    idleFrames(2);
    // find counts as a use in the current frame, moving a ahead of b and c.
    ASSERT_NE(cache.find("a"), nullptr) << "a used again: b is now the oldest";
    store("d", 4, 100);
    // d brings the total to 400; b, the oldest, is released, and the total is back within 300.
    EXPECT_EQ(released, (std::vector<unsigned int>{2}));
    EXPECT_FALSE(cache.contains("b"));
    EXPECT_TRUE(cache.contains("a") && cache.contains("c") && cache.contains("d"));
    EXPECT_EQ(cache.bytes(), 300u);
}

TEST_F(PictureCacheTest, NeverDropsWhatTheCurrentOrThePreviousFrameUses) {
    cache.setBudget(150);
    store("a", 1, 100);
    // Over the budget, yet nothing is released because both were used this frame.
    store("b", 2, 100);  // same frame: both kept over the budget
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(cache.bytes(), 200u);
    cache.advanceFrame();
    store("c", 3, 100);  // a and b were used in the previous frame
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(cache.bytes(), 300u);
    cache.advanceFrame();
    ASSERT_NE(cache.find("c"), nullptr);
    store("d", 4, 10);  // a and b are two frames old now
    // a and b were last used two frames ago and are released; c was found this frame and d is new,
    // leaving 100 + 10 = 110.
    EXPECT_EQ(released, (std::vector<unsigned int>{1, 2}));
    EXPECT_EQ(cache.bytes(), 110u);
}

TEST_F(PictureCacheTest, ReplacingOrErasingReleasesTheOldTextureOnce) {
    store("a", 1, 100);
    // Storing under an existing key releases the old texture 1 and replaces its bytes, from 100 to
    // 50.
    store("a", 2, 50);
    EXPECT_EQ(released, (std::vector<unsigned int>{1}));
    EXPECT_EQ(cache.bytes(), 50u);
    EXPECT_EQ(cache.find("a")->texture, 2u);
    cache.erase("a");
    // A second erase of a missing key releases nothing.
    cache.erase("a");
    EXPECT_EQ(released, (std::vector<unsigned int>{1, 2}));
    EXPECT_EQ(cache.bytes(), 0u);
    store("failed", 0, 0);  // a picture that could not be made has nothing to release
    store("b", 3, 10);
    cache.clear();
    // Texture 0 never reaches the callback: clear releases only 3.
    EXPECT_EQ(released, (std::vector<unsigned int>{1, 2, 3}));
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(PictureCacheTest, AGreaterBudgetKeepsMoreAndASmallerOneTrimsAtOnce) {
    cache.setBudget(1000);
    for (unsigned int i = 1; i <= 5; ++i) store("p" + std::to_string(i), i, 100);
    idleFrames(2);
    // Shrinking the budget evicts at once, oldest first: p1 to p3 go, and 200 fits within 250.
    cache.setBudget(250);
    EXPECT_EQ(released, (std::vector<unsigned int>{1, 2, 3}));
    EXPECT_EQ(cache.bytes(), 200u);
    // A zero budget evicts everything, since none of it was used in the last two frames.
    cache.setBudget(0);
    EXPECT_EQ(cache.size(), 0u);
}

// ---- files ----

TEST(PictureFileVersions, SeesAFileAppearChangeAndGoOnlyOncePerInterval) {
    const std::string path = ::testing::TempDir() + "picture_files_test.bin";
    // Removes anything left from an earlier run, so the first lookup sees a missing file.
    std::remove(path.c_str());
    auto write = [&](const char* text) { std::ofstream(path, std::ios::binary) << text; };
    PictureFileVersions files;
    double now = 100.0;
    // Version 0 stands for a missing file.
    EXPECT_EQ(files.version(path, now), 0u) << "missing";
    write("first");
    // The look at `now` is remembered; half an interval later the file is not examined, so its
    // appearance is not yet seen.
    EXPECT_EQ(files.version(path, now + kPictureFileCheckSeconds / 2), 0u) << "not looked at again so soon";
    now += kPictureFileCheckSeconds;
    const std::uint64_t first = files.version(path, now);
    EXPECT_NE(first, 0u) << "appeared";
    write("second, longer");
    // Asked at the same time as the last look, the rewrite goes unnoticed until a full interval
    // passes.
    EXPECT_EQ(files.version(path, now), first);
    now += kPictureFileCheckSeconds;
    const std::uint64_t second = files.version(path, now);
    EXPECT_NE(second, first) << "changed";
    now += kPictureFileCheckSeconds;
    EXPECT_EQ(files.version(path, now), second) << "unchanged";
    std::remove(path.c_str());
    now += kPictureFileCheckSeconds;
    EXPECT_EQ(files.version(path, now), 0u) << "gone";
    // ReadPictureFileVersion looks at the file directly, without the interval. The embedded NUL is
    // expected to name no file, not the path before it.
    EXPECT_EQ(ReadPictureFileVersion(path + std::string(1, '\0') + "x"), 0u) << "a NUL names no file";
}

// ---- SVG raster sizes ----

TEST(SvgRasterSize, AGrowingBoxReusesAFewRastersNeverSmallerThanTheBoxAndOfItsShape) {
    std::set<std::pair<int, int>> sizes;
    for (int frame = 0; frame <= 400; ++frame) {
        // The width grows 2 px a frame, from 100 to 900, with the height kept at 3:4.
        const double width = 100.0 + 2.0 * frame, height = width * 0.75;  // 100 to 900 px, 4:3
        int w = 0, h = 0;
        ASSERT_TRUE(SvgRasterSize(width, height, w, h));
        EXPECT_GE(w, width - 0.5);
        EXPECT_LE(w, width * 1.15) << "close to the box";
        // The height ratio may be off from 0.75 by one pixel's rounding in w.
        EXPECT_NEAR(static_cast<double>(h) / w, 0.75, 1.0 / w + 1e-9) << width;
        sizes.insert({w, h});
    }
    // Fewer than 30 sizes for 401 boxes means rasters come in steps shared by many frames.
    EXPECT_LT(sizes.size(), 30u) << "401 box sizes";
}

TEST(SvgRasterSize, SmallBoxesAreExactAndHugeOrBrokenOnesBounded) {
    struct Case {
        double width, height;
        bool ok;
        int expectedWidth, expectedHeight;  // -1: at most the largest raster
    } cases[] = {
        {16, 12, true, 16, 12},
        {1, 1, true, 1, 1},
        {16000, 16000, true, -1, -1},
        {1e6, 1e6, true, -1, -1},
        {1e300, 10, true, -1, 1},
        {0, 10, false, 0, 0},
        {-5, 10, false, 0, 0},
        {INFINITY, 10, false, 0, 0},
        {NAN, NAN, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The outputs start at 7, so the failing cases must write 0 and 0.
        int w = 7, h = 7;
        EXPECT_EQ(SvgRasterSize(c.width, c.height, w, h), c.ok) << c.width << " x " << c.height;
        if (c.expectedWidth >= 0) EXPECT_EQ(w, c.expectedWidth) << c.width;
        if (c.expectedHeight >= 0) EXPECT_EQ(h, c.expectedHeight) << c.width;
        if (c.ok) {
            EXPECT_TRUE(w >= 1 && w <= kMaxSvgRasterSide && h >= 1 && h <= kMaxSvgRasterSide) << w << " x " << h;
        }
    }
}

}  // namespace
}  // namespace KAVRYN
