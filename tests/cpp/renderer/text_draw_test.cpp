#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "renderer/renderer.h"
#include "renderer/text_internal.h"
#include "support/gl_call_counter.h"
#include "text_test_fixture.h"

namespace KAVRYN {
namespace {

using Testing::DejaVuSans;
using Testing::WqyMicroHei;

const Color White{1, 1, 1, 1};

// Red channel of the window, row 0 at the top.
struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> red;
    int at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return red[static_cast<std::size_t>(y) * width + x];
    }
};

struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right/bottom exclusive
    bool empty() const { return right < 0; }
};

class TextDraw : public Testing::TextGlTest {
protected:
    void Clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    Frame Read() {
        Frame f;
        f.width = window_->width();
        f.height = window_->height();
        std::vector<unsigned char> rgba(static_cast<std::size_t>(f.width) * f.height * 4);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        f.red.resize(static_cast<std::size_t>(f.width) * f.height);
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                f.red[static_cast<std::size_t>(y) * f.width + x] =
                    rgba[(static_cast<std::size_t>(f.height - 1 - y) * f.width + x) * 4];
            }
        }
        return f;
    }

    Frame Draw(const std::string& text, float x, float y, float scale, float rotation = 0, float pivotX = 0,
               float pivotY = 0, bool hasPivot = false) {
        Clear();
        Renderer::DrawTextStr(text, x, y, White, scale, rotation, pivotX, pivotY, hasPivot);
        return Read();
    }

    static InkBox Ink(const Frame& f, int threshold) {
        InkBox box;
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                if (f.at(x, y) < threshold) continue;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
        return box;
    }
};

// Small atlas pages for one test, so packing across pages is exercised.
struct AtlasPageSizeOverride {
    int saved = GlyphAtlasPageSize;
    explicit AtlasPageSizeOverride(int size) { GlyphAtlasPageSize = size; }
    ~AtlasPageSizeOverride() { GlyphAtlasPageSize = saved; }
};

// The glyph image the renderer uploads, straight from the rasteriser: these
// tests check placement and sampling, the field and coverage themselves are
// checked against exact outline geometry in glyph_field_test.cpp.
GlyphImage RasterisedGlyph(const char* path, float pixelHeight, unsigned codepoint, bool sdf) {
    std::string error;
    const auto face = FontFace::Open(path, error);
    GlyphImage image;
    if (!face) return image;
    const unsigned glyph = face->GlyphIndex(codepoint);
    const int maxSide = static_cast<int>(pixelHeight * 4);
    const bool ok = sdf ? face->RenderDistanceField(glyph, pixelHeight, maxSide, GlyphFieldShape{}, image)
                        : face->RenderCoverage(glyph, pixelHeight, maxSide, image);
    if (!ok) image = GlyphImage{};
    return image;
}

// Largest difference (0..255 levels) between the window and the coverage
// bitmap of `codepoint` placed with its pen at (penX, baseline), over the
// bitmap and a 2-pixel frame around it that must stay empty.
int WorstCoverageDifference(const Frame& f, const char* path, float pixelHeight, unsigned codepoint, int penX,
                            int baseline) {
    const GlyphImage bitmap = RasterisedGlyph(path, pixelHeight, codepoint, false);
    if (bitmap.pixels.empty()) return 256;
    const int w = bitmap.width, h = bitmap.height;
    int worst = 0;
    for (int y = -2; y < h + 2; ++y) {
        for (int x = -2; x < w + 2; ++x) {
            const bool inside = x >= 0 && y >= 0 && x < w && y < h;
            const int expected = inside ? bitmap.pixels[static_cast<std::size_t>(y) * w + x] : 0;
            worst = std::max(worst, std::abs(f.at(penX + bitmap.left + x, baseline + bitmap.top + y) - expected));
        }
    }
    return worst;
}

// Coverage glyphs drawn at their own pixel height land texel for texel on
// the pixels, so the window shows the rasterised bitmap exactly.
TEST_F(TextDraw, CoverageGlyphMatchesTheRasterisedBitmap) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 32, false));
    const Frame f = Draw("g", 20, 60, 32.0f / 24.0f);
    EXPECT_LE(WorstCoverageDifference(f, DejaVuSans, 32, 'g', 20, 60), 2);
}

TEST_F(TextDraw, GlyphsPackedAcrossSeveralAtlasPagesDrawExactly) {
    const AtlasPageSizeOverride smallPages(64);  // two or three glyphs per page
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 32, false));
    const std::string glyphs = "gW@jyQ";
    Renderer::MeasureTextWidth(glyphs, 1);  // pack them all first
    EXPECT_GE(GlyphAtlasPages.size(), 2u);
    for (char c : glyphs) {
        EXPECT_TRUE(Characters.at(c).inAtlas) << c;
        const Frame f = Draw(std::string(1, c), 40, 60, 32.0f / 24.0f);
        EXPECT_LE(WorstCoverageDifference(f, DejaVuSans, 32, c, 40, 60), 2) << c;
    }
}

// Past the budget, the page used longest ago is emptied and reused: across
// frames the cache stays bounded and glyphs evicted with their page come back
// exact. Within one frame nothing in use is evicted, so a frame needing more
// than the budget still draws every glyph right.
TEST_F(TextDraw, AtlasBeyondItsBudgetRecyclesTheLeastRecentlyUsedPage) {
    const AtlasPageSizeOverride smallPages(64);
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 32, false));
    const std::size_t savedBudget = GlyphAtlasBudgetBytes;
    GlyphAtlasBudgetBytes = 3 * 64 * 64;
    const std::string glyphs = "gW@jyQabcdefhkmnopqrstuvwxz";

    for (char c : glyphs) {  // one glyph per frame
        Renderer::BeginFrame();
        const Frame f = Draw(std::string(1, c), 40, 60, 32.0f / 24.0f);
        EXPECT_LE(WorstCoverageDifference(f, DejaVuSans, 32, c, 40, 60), 2) << c;
        EXPECT_LE(GlyphAtlasPages.size(), 3u) << c;
    }
    EXPECT_LT(Characters.size(), glyphs.size());
    EXPECT_EQ(Characters.count('g'), 0u);  // on the first page, recycled since
    Renderer::BeginFrame();
    EXPECT_LE(WorstCoverageDifference(Draw("g", 40, 60, 32.0f / 24.0f), DejaVuSans, 32, 'g', 40, 60), 2);

    // All in one frame: the pages grow past the budget instead.
    Renderer::BeginFrame();
    Renderer::MeasureTextWidth(glyphs, 1);
    EXPECT_GT(GlyphAtlasPages.size(), 3u);
    EXPECT_EQ(Characters.size(), glyphs.size());
    for (char c : glyphs) {
        EXPECT_LE(WorstCoverageDifference(Draw(std::string(1, c), 40, 60, 32.0f / 24.0f), DejaVuSans, 32, c, 40, 60), 2)
            << c;
    }
    GlyphAtlasBudgetBytes = savedBudget;
}

TEST_F(TextDraw, LargeOrMipmappedGlyphsKeepTheirOwnTexture) {
    const AtlasPageSizeOverride smallPages(64);
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
    ASSERT_TRUE(Renderer::RegisterFontSource(WqyMicroHei, 48, false));
    ASSERT_TRUE(EnsureCharacterLoaded('.'));       // small: fits a 64-texel page with its margin
    ASSERT_TRUE(EnsureCharacterLoaded('W'));       // 16-texel margins make it wider than the page
    ASSERT_TRUE(EnsureCharacterLoaded(0x4E2D));    // coverage at 48 px: mipmapped
    EXPECT_TRUE(Characters.at('.').inAtlas);
    EXPECT_FALSE(Characters.at('W').inAtlas);
    EXPECT_FALSE(Characters.at(0x4E2D).inAtlas);
    EXPECT_NE(Characters.at('W').texture, Characters.at('.').texture);
    EXPECT_EQ(Characters.at('W').u1, 1.0f);

    const GLuint page = Characters.at('.').texture;
    const GLuint own = Characters.at('W').texture;
    ShutdownText();
    EXPECT_FALSE(glIsTexture(page));
    EXPECT_FALSE(glIsTexture(own));
    EXPECT_TRUE(GlyphAtlasPages.empty());
}

// Distance-field glyph at g = 64 (no small-text filter): the shader's
// smoothstep over the texel distance, evaluated here on the CPU with
// forward differences standing in for fwidth.
TEST_F(TextDraw, DistanceFieldGlyphMatchesCpuEvaluation) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 64, true));
    const GlyphImage field = RasterisedGlyph(DejaVuSans, 64, 'R', true);
    ASSERT_FALSE(field.pixels.empty());
    const int w = field.width, h = field.height, xoff = field.left, yoff = field.top;
    const unsigned char* sdf = field.pixels.data();
    auto distance = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        const float edge = 120.0f / 255.0f;
        return (sdf[y * w + x] / 255.0f - edge) * (16.0f / edge);
    };

    const Frame f = Draw("R", 40, 150, 64.0f / 24.0f);
    double totalError = 0;
    float worst = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float d = distance(x, y);
            // Derivatives as the GPU takes them: differences inside the 2x2
            // pixel block the fragment belongs to (blocks are aligned in
            // window coordinates, whose rows run bottom-up).
            const int windowX = 40 + xoff + x;
            const int glRow = f.height - 1 - (150 + yoff + y);
            const int bx = x - (windowX & 1);
            const int by = y + (glRow & 1);  // the block's lower GL row is the larger y here
            const float fw = std::fabs(distance(bx + 1, y) - distance(bx, y)) +
                             std::fabs(distance(x, by - 1) - distance(x, by));
            const float aa = std::max(fw, 0.35f);
            const float t = std::clamp((d + aa) / (2 * aa), 0.0f, 1.0f);
            const float expected = t * t * (3 - 2 * t);
            const float actual = f.at(40 + xoff + x, 150 + yoff + y) / 255.0f;
            const float error = std::fabs(actual - expected);
            totalError += error;
            worst = std::max(worst, error);
        }
    }
    // Tolerance: a few 8-bit levels, for drivers that round differently.
    EXPECT_LT(worst, 0.05f);
    EXPECT_LT(totalError / (w * h), 0.005);
}

TEST_F(TextDraw, InkLiesWhereMeasureTextBoundsSays) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
    const RectFrame b = Renderer::MeasureTextBounds("Hello", 2.0f);
    const Frame f = Draw("Hello", 30.4f, 100.6f, 2.0f);  // drawn at (30, 101)
    const InkBox ink = Ink(f, 128);
    ASSERT_FALSE(ink.empty());
    // Tolerance 1.5 px: outline boxes are whole source pixels around the curve.
    EXPECT_NEAR(ink.left, 30 + b.x, 1.5);
    EXPECT_NEAR(ink.top, 101 + b.y, 1.5);
    EXPECT_NEAR(ink.right, 30 + b.x + b.width, 1.5);
    EXPECT_NEAR(ink.bottom, 101 + b.y + b.height, 1.5);
}

TEST_F(TextDraw, UnrotatedPositionsAreRoundedToWholePixels) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
    const Frame half = Draw("Ab", 10.5f, 80.5f, 1.0f);
    const Frame whole = Draw("Ab", 11.0f, 81.0f, 1.0f);
    const Frame below = Draw("Ab", 10.49f, 80.49f, 1.0f);
    const Frame down = Draw("Ab", 10.0f, 80.0f, 1.0f);
    EXPECT_EQ(half.red, whole.red);
    EXPECT_EQ(below.red, down.red);
    EXPECT_NE(whole.red, down.red);
}

// Red-weighted centre of the ink, in window pixels.
struct InkCentre {
    double x = 0, y = 0, mass = 0;
};

InkCentre CentreOf(const Frame& f) {
    InkCentre c;
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            const double v = f.at(x, y);
            c.x += v * (x + 0.5);
            c.y += v * (y + 0.5);
            c.mass += v;
        }
    }
    if (c.mass > 0) c.x /= c.mass, c.y /= c.mass;
    return c;
}

TEST_F(TextDraw, RotatedPositionsKeepTheirFraction) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
    // A quarter turn about a fixed pivot maps a shift of the start along x onto
    // a shift of the ink along y. Starting at 10.5 must land strictly between
    // the ink of 10 and of 11: neither end is what rounding would give.
    const float px = 60, py = 100;
    const InkCentre at10 = CentreOf(Draw("Ab", 10.0f, 80.0f, 1.0f, 90.0f, px, py, true));
    const InkCentre at105 = CentreOf(Draw("Ab", 10.5f, 80.0f, 1.0f, 90.0f, px, py, true));
    const InkCentre at11 = CentreOf(Draw("Ab", 11.0f, 80.0f, 1.0f, 90.0f, px, py, true));
    ASSERT_GT(at10.mass, 0);
    ASSERT_GT(at11.y - at10.y, 0.3);
    const double turnedFraction = (at105.y - at10.y) / (at11.y - at10.y);
    EXPECT_GT(turnedFraction, 0.25);
    EXPECT_LT(turnedFraction, 0.75);
    EXPECT_NEAR(at105.x, at10.x, 0.2);

    // Unrotated, the same start is snapped and lands exactly on the ink of 11.
    const InkCentre upright10 = CentreOf(Draw("Ab", 10.0f, 80.0f, 1.0f));
    const InkCentre upright105 = CentreOf(Draw("Ab", 10.5f, 80.0f, 1.0f));
    const InkCentre upright11 = CentreOf(Draw("Ab", 11.0f, 80.0f, 1.0f));
    ASSERT_GT(upright11.x - upright10.x, 0.3);
    EXPECT_NEAR((upright105.x - upright10.x) / (upright11.x - upright10.x), 1.0, 1e-6);
}

TEST_F(TextDraw, QuarterTurnRotatesInkAboutThePivot) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
    const float px = 140, py = 110;
    const Frame upright = Draw("Lg", 120, 100, 1.5f);
    // Whole-pixel start: the upright draw's rounding moves nothing.
    const Frame turned = Draw("Lg", 120, 100, 1.5f, 90.0f, px, py, true);
    const InkBox u = Ink(upright, 128);
    const InkBox r = Ink(turned, 128);
    ASSERT_FALSE(u.empty());
    ASSERT_FALSE(r.empty());

    // (x, y) -> (px - (y - py), py + (x - px)) for +90 degrees (y down).
    EXPECT_NEAR(r.left, px - (u.bottom - py), 1.5);
    EXPECT_NEAR(r.right, px - (u.top - py), 1.5);
    EXPECT_NEAR(r.top, py + (u.left - px), 1.5);
    EXPECT_NEAR(r.bottom, py + (u.right - px), 1.5);

    // Every solid pixel of the turned text maps back onto ink of the upright text.
    int solid = 0, misplaced = 0;
    for (int y = 0; y < turned.height; ++y) {
        for (int x = 0; x < turned.width; ++x) {
            if (turned.at(x, y) < 200) continue;
            ++solid;
            const float cx = x + 0.5f, cy = y + 0.5f;
            const int ux = static_cast<int>(std::floor(px + (cy - py)));
            const int uy = static_cast<int>(std::floor(py - (cx - px)));
            int nearby = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) nearby = std::max(nearby, upright.at(ux + dx, uy + dy));
            if (nearby < 128) ++misplaced;
        }
    }
    EXPECT_GT(solid, 100);
    EXPECT_EQ(misplaced, 0);
}

TEST_F(TextDraw, HalfTurnWithoutPivotTurnsAboutTheInkCentre) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
    const float x = 100, y = 120, scale = 1.5f;
    const RectFrame b = Renderer::MeasureTextBounds("Tj", scale);
    const float px = x + b.x + std::max(24 * scale, b.width) / 2;
    const float py = y + b.y + std::max(32 * scale, b.height) / 2;

    const InkBox u = Ink(Draw("Tj", x, y, scale), 128);
    const InkBox r = Ink(Draw("Tj", x, y, scale, 180.0f, 0, 0, false), 128);
    ASSERT_FALSE(r.empty());
    EXPECT_NEAR(r.left, 2 * px - u.right, 1.5);
    EXPECT_NEAR(r.right, 2 * px - u.left, 1.5);
    EXPECT_NEAR(r.top, 2 * py - u.bottom, 1.5);
    EXPECT_NEAR(r.bottom, 2 * py - u.top, 1.5);
}

TEST_F(TextDraw, DistanceFieldAndCoverageGlyphsDrawInOneString) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
    ASSERT_TRUE(Renderer::RegisterFontSource(WqyMicroHei, 64, false));  // mipmapped coverage
    const std::string text = "a\xE4\xB8\xAD" "a\xE4\xB8\xAD";               // "a中a中"
    const float scale = 1.0f;
    const Frame f = Draw(text, 20, 100, scale);
    const float k48 = 24.0f / 48.0f, k64 = 24.0f / 64.0f;
    const Character& a = Characters.at('a');
    const Character& cjk = Characters.at(0x4E2D);
    ASSERT_TRUE(a.sdf);
    ASSERT_FALSE(cjk.sdf);

    // Each glyph's own box must hold ink: a missed mode switch or texture
    // bind shows up as an empty or smeared box.
    float pen = 20;
    for (int i = 0; i < 4; ++i) {
        const Character& c = (i % 2 == 0) ? a : cjk;
        const float k = (i % 2 == 0) ? k48 : k64;
        const int left = static_cast<int>(pen + c.boxX * k), right = static_cast<int>(pen + (c.boxX + c.boxWidth) * k);
        const int top = static_cast<int>(100 + c.boxY * k), bottom = static_cast<int>(100 + (c.boxY + c.boxHeight) * k);
        int inked = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) inked += f.at(x, y) >= 128;
        EXPECT_GT(inked, (right - left) * (bottom - top) / 8) << "glyph " << i;
        pen += c.advance * k;
    }
    EXPECT_NEAR(pen - 20, Renderer::MeasureTextWidth(text, scale), 1e-3);
    const InkBox ink = Ink(f, 128);
    EXPECT_LE(ink.right, static_cast<int>(std::ceil(pen)) + 1);
}

// Runs of consecutive glyphs (spaces aside) on one texture, from the glyph
// table: the draw calls a string needs.
int TextureRuns(const std::string& ascii) {
    int runs = 0;
    GLuint previous = 0;
    for (char c : ascii) {
        if (c == ' ') continue;
        runs += Characters.at(static_cast<unsigned char>(c)).texture != previous ? 1 : 0;
        previous = Characters.at(static_cast<unsigned char>(c)).texture;
    }
    return runs;
}

// Glyphs of a string go out in one draw call per run of glyphs on one
// texture: one call for a string on one atlas page, one per page change
// across small pages, and nothing is lost from any glyph's box on the way.
TEST_F(TextDraw, OneDrawCallPerRunOfGlyphsSharingATexture) {
    const std::string line = "The quick brown fox jumps over the lazy dog, 0123456789!";
    {
        ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
        Renderer::MeasureTextWidth(line, 1);  // every glyph made before drawing
        ASSERT_EQ(TextureRuns(line), 1) << "the line fits one atlas page";
        Testing::GlCallCounter calls;
        for (int row = 0; row < 10; ++row) Renderer::DrawTextStr(line, 4, 20.0f + row * 20, White, 0.6f, 0, 0, 0, false);
        EXPECT_EQ(calls.drawCalls, 10) << "one per string";
        EXPECT_EQ(calls.textureBinds, 10);
        calls.reset();
        Renderer::DrawTextStr(line, 4, 20, White, 0.6f, 30.0f, 0, 0, false);  // rotated
        EXPECT_EQ(calls.drawCalls, 1);
    }
    ShutdownText();

    const AtlasPageSizeOverride smallPages(64);  // two or three glyphs per page
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 32, false));
    const std::string glyphs = "gW@jyQgW";
    Renderer::MeasureTextWidth(glyphs, 1);
    ASSERT_GE(GlyphAtlasPages.size(), 2u);
    const int runs = TextureRuns(glyphs);
    ASSERT_LT(runs, static_cast<int>(glyphs.size())) << "some neighbours must share a page";
    Clear();
    const float scale = 32.0f / 24.0f;
    {
        Testing::GlCallCounter calls;
        Renderer::DrawTextStr(glyphs, 10, 60, White, scale, 0, 0, 0, false);
        EXPECT_EQ(calls.drawCalls, runs);
    }
    const Frame f = Read();
    float pen = 10;
    for (char ch : glyphs) {
        const Character& c = Characters.at(ch);
        const float k = GlyphPixelScale(c, 32.0f);
        int inked = 0;
        for (int y = static_cast<int>(60 + c.boxY * k); y < static_cast<int>(60 + (c.boxY + c.boxHeight) * k); ++y)
            for (int x = static_cast<int>(pen + c.boxX * k); x < static_cast<int>(pen + (c.boxX + c.boxWidth) * k); ++x)
                inked += f.at(x, y) >= 128;
        EXPECT_GT(inked, 10) << ch;
        pen += c.advance * k;
    }
}

TEST_F(TextDraw, NothingIsDrawnForEmptyOrUnknownText) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
    EXPECT_TRUE(Ink(Draw("", 50, 50, 1), 1).empty());
    EXPECT_TRUE(Ink(Draw("   \xC0\x80\xF4\x8F\xBF\xBD", 50, 50, 1), 1).empty());
}

}  // namespace
}  // namespace KAVRYN
