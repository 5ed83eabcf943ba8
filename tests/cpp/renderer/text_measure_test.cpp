/*
 * Tests the state behind MeasureTextWidth and MeasureTextBounds: the FontSources list, the
 * Characters glyph map and the two measurement caches, all reached directly through
 * text_internal.h. Registering a source only records it. The first glyph lookup walks the sources
 * in registration order, opens faces as needed, marks unreadable files rejected so they are never
 * read again, and takes the glyph from the first source that has it. Widths and bounds are cached
 * per string and rounded scale, and loading a new glyph empties both caches. Scale 1 measures at
 * 24 px, so a glyph from a source of height h is scaled by 24 times the scale over h.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "renderer/renderer.h"
#include "renderer/text_internal.h"
#include "text_test_fixture.h"

namespace KAVRYN {
namespace {

using Testing::DejaVuSans;
using Testing::ReferenceFont;
using Testing::WqyMicroHei;

class TextMeasure : public Testing::TextGlTest {};

TEST_F(TextMeasure, RegistrationIsLazyAndDeduplicated) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
    ASSERT_EQ(FontSources.size(), 1u);
    // Registration only records the source; no face is opened until a glyph is needed.
    EXPECT_FALSE(FontSources[0].face != nullptr);

    // Same file spelled differently, same height within 0.001, same mode.
    const std::string detour = "/usr/share/fonts/truetype/dejavu/../dejavu/DejaVuSans.ttf";
    // The detour path names the same file, and 48.0005 is within 0.001 of 48, so the existing
    // entry is returned instead of a new one.
    FontSource* again = RegisterFontSourceInternal(detour, 48.0005f, true);
    EXPECT_EQ(again, &FontSources[0]);
    EXPECT_EQ(FontSources.size(), 1u);

    EXPECT_NE(RegisterFontSourceInternal(DejaVuSans, 48, false), nullptr);  // other mode
    EXPECT_NE(RegisterFontSourceInternal(DejaVuSans, 32, true), nullptr);   // other height
    EXPECT_EQ(FontSources.size(), 3u);

    // A missing file and an empty path are refused at registration and add no entry. Unparsable
    // files, by contrast, are accepted here and rejected only when opened.
    EXPECT_FALSE(Renderer::RegisterFontSource("font/no-such-font.ttf", 24, true));
    EXPECT_FALSE(Renderer::RegisterFontSource("", 24, true));
    EXPECT_EQ(FontSources.size(), 3u);

    EXPECT_GT(Renderer::MeasureTextWidth("a", 1), 0);
    EXPECT_TRUE(FontSources[0].face != nullptr);
    // Only the first source was opened because it had the glyph; later sources stay unopened.
    EXPECT_FALSE(FontSources[1].face != nullptr);  // never reached: the first source had the glyph
}

TEST_F(TextMeasure, WidthIsTheSumOfScaledAdvances) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
    const ReferenceFont ref(DejaVuSans, 48);
    ASSERT_TRUE(ref.ok());

    // "a b" at scale 1: glyph advances scaled by 24 / 48, the space is 0.3 x 24.
    const float expected = ref.advance('a') * 0.5f + 7.2f + ref.advance('b') * 0.5f;
    EXPECT_NEAR(Renderer::MeasureTextWidth("a b", 1.0f), expected, 1e-3);

    // At scale 2.5 each 48 px advance is multiplied by 24 × 2.5 / 48 = 1.25.
    const float expectedLarge = (ref.advance('W') + ref.advance('i')) * (24.0f * 2.5f / 48.0f);
    EXPECT_NEAR(Renderer::MeasureTextWidth("Wi", 2.5f), expectedLarge, 1e-3);

    // Three spaces give 3 × 7.2 = 21.6 without any glyph, and the empty string measures exactly
    // zero.
    EXPECT_NEAR(Renderer::MeasureTextWidth("   ", 1.0f), 21.6f, 1e-4);
    EXPECT_EQ(Renderer::MeasureTextWidth("", 1.0f), 0.0f);
}

TEST_F(TextMeasure, MalformedBytesAndMissingCodepointsAddNothing) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
    const float ab = Renderer::MeasureTextWidth("ab", 1);
    const RectFrame abBounds = Renderer::MeasureTextBounds("ab", 1);
    // Each string holds a and b among extra bytes that are malformed or name a codepoint with no
    // glyph. The width, and the x and width of the bounds, must all equal those of ab.
    for (const char* text : {"a\xC0\x80" "b", "a\xED\xA0\x80" "b", "a\xF4\x90\x80\x80" "b", "\x80" "ab\xC3",
                             "a\xF4\x8F\xBF\xBD" "b"}) {  // the last is U+10FFFD, in no font
        EXPECT_FLOAT_EQ(Renderer::MeasureTextWidth(text, 1), ab);
        const RectFrame bounds = Renderer::MeasureTextBounds(text, 1);
        EXPECT_FLOAT_EQ(bounds.x, abBounds.x);
        EXPECT_FLOAT_EQ(bounds.width, abBounds.width);
    }
    // The unserved codepoint leaves no entry in Characters.
    EXPECT_EQ(Characters.count(0x10FFFD), 0u);
}

TEST_F(TextMeasure, WidthCacheKeysOnRoundedScale) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
    const float first = Renderer::MeasureTextWidth("cache", 1.0f);
    ASSERT_EQ(TextWidthCache.size(), 1u);
    EXPECT_EQ(Renderer::MeasureTextWidth("cache", 1.0f), first);

    // 1 + 1/4096 rounds to the same key: the cached value comes back as is,
    // although a fresh measurement would differ slightly.
    EXPECT_EQ(TextScaleKey(1.0f + 1.0f / 4096.0f), 1024);
    EXPECT_EQ(Renderer::MeasureTextWidth("cache", 1.0f + 1.0f / 4096.0f), first);
    EXPECT_EQ(TextWidthCache.size(), 1u);

    // 1 + 1/1024 gives 1025, a new key, so a second entry is stored and measures slightly wider.
    EXPECT_EQ(TextScaleKey(1.0f + 1.0f / 1024.0f), 1025);
    const float wider = Renderer::MeasureTextWidth("cache", 1.0f + 1.0f / 1024.0f);
    EXPECT_GT(wider, first);
    EXPECT_EQ(TextWidthCache.size(), 2u);

    const TextWidthCacheKey key{"cache", 1024};
    // The hash XORs the string's hash with twice the key as a 64-bit integer; for key -3 that is
    // -6 converted to size_t.
    EXPECT_EQ(TextWidthCacheKeyHash()(key),
              std::hash<std::string>()("cache") ^ static_cast<std::size_t>(std::int64_t{1024} * 2));
    EXPECT_EQ(TextWidthCacheKeyHash()(TextWidthCacheKey{"x", -3}),
              std::hash<std::string>()("x") ^ static_cast<std::size_t>(std::int64_t{-6}));
}

TEST_F(TextMeasure, NewGlyphEmptiesBothCaches) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
    // These three calls leave one width entry (ab) and two bounds entries (ab and ba), all built
    // from the already loaded glyphs a and b.
    Renderer::MeasureTextWidth("ab", 1);
    Renderer::MeasureTextBounds("ab", 1);
    Renderer::MeasureTextBounds("ba", 1);
    ASSERT_EQ(TextWidthCache.size(), 1u);
    ASSERT_EQ(TextBoundsCache.size(), 2u);

    // Re-measuring known glyphs keeps the caches; a new glyph empties them.
    Renderer::MeasureTextWidth("ba", 1);
    EXPECT_EQ(TextWidthCache.size(), 2u);
    // z is a glyph not loaded before, so both caches are emptied and only z's width is stored.
    // Bounds were not measured again, so that cache stays empty.
    Renderer::MeasureTextWidth("z", 1);
    EXPECT_EQ(TextWidthCache.size(), 1u);
    EXPECT_EQ(TextWidthCache.count(TextWidthCacheKey{"z", 1024}), 1u);
    EXPECT_TRUE(TextBoundsCache.empty());
}

TEST_F(TextMeasure, NewSourceInvalidatesMeasurementsOfMissingGlyphs) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
    // The only source lacks the CJK glyph, so the width equals that of a alone.
    const float latinOnly = Renderer::MeasureTextWidth("a\xE4\xB8\xAD", 1);  // "a中"
    EXPECT_FLOAT_EQ(latinOnly, Renderer::MeasureTextWidth("a", 1));

    ASSERT_TRUE(Renderer::RegisterFontSource(WqyMicroHei, 32, false));
    const ReferenceFont wqy(WqyMicroHei, 32);
    // Once a second source has the glyph, the same string must be measured again rather than
    // served the cached Latin-only width; the expected value adds the 32 px advance scaled by
    // 24/32.
    const float withCjk = Renderer::MeasureTextWidth("a\xE4\xB8\xAD", 1);
    EXPECT_NEAR(withCjk, latinOnly + wqy.advance(0x4E2D) * 24.0f / 32.0f, 1e-3);
}

TEST_F(TextMeasure, FullCacheIsEmptiedBeforeTheNextStringIsStored) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
    // Loading the digits first keeps a new glyph from emptying the caches during the fill below.
    Renderer::MeasureTextWidth("0123456789", 1);  // load every digit first
    Renderer::MeasureTextBounds("0123456789", 1);
    // Both caches are cleared so the fill starts from zero entries.
    TextWidthCache.clear();
    TextBoundsCache.clear();

    // Strings "0" .. "4095" fill both caches exactly; the next distinct string
    // empties each cache and is then the only entry.
    for (std::size_t i = 0; i < TextCacheLimit; ++i) {
        Renderer::MeasureTextWidth(std::to_string(i), 1);
        Renderer::MeasureTextBounds(std::to_string(i), 1);
    }
    EXPECT_EQ(TextWidthCache.size(), TextCacheLimit);
    EXPECT_EQ(TextBoundsCache.size(), TextCacheLimit);

    // A hit on a full cache stores nothing and so empties nothing.
    Renderer::MeasureTextWidth("0", 1);
    Renderer::MeasureTextBounds("0", 1);
    EXPECT_EQ(TextWidthCache.size(), TextCacheLimit);
    EXPECT_EQ(TextBoundsCache.size(), TextCacheLimit);

    const std::string next = std::to_string(TextCacheLimit);
    // The string TextCacheLimit is the first one past the limit. It finds the width cache full,
    // empties it and becomes its only entry, while the bounds cache stays full until bounds are
    // measured.
    const float width = Renderer::MeasureTextWidth(next, 1);
    ASSERT_EQ(TextWidthCache.size(), 1u);
    EXPECT_EQ(TextWidthCache.count(TextWidthCacheKey{next, 1024}), 1u);
    EXPECT_EQ(TextWidthCache.at(TextWidthCacheKey{next, 1024}), width);
    EXPECT_EQ(TextBoundsCache.size(), TextCacheLimit);  // the caches are emptied independently

    const RectFrame bounds = Renderer::MeasureTextBounds(next, 1);
    ASSERT_EQ(TextBoundsCache.size(), 1u);
    EXPECT_EQ(TextBoundsCache.count(TextWidthCacheKey{next, 1024}), 1u);
    EXPECT_EQ(TextBoundsCache.at(TextWidthCacheKey{next, 1024}).width, bounds.width);
}

TEST_F(TextMeasure, BoundsAreTheUnionOfOutlineBoxes) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
    const ReferenceFont ref(DejaVuSans, 48);
    // k = 24 × 1.5 / 48 = 0.75 converts 48 px outline units to the drawn size.
    const float k = 24.0f * 1.5f / 48.0f;

    int ax0, ay0, ax1, ay1, gx0, gy0, gx1, gy1;
    ref.box('A', ax0, ay0, ax1, ay1);
    ref.box('g', gx0, gy0, gx1, gy1);
    // At scale 1.5 the space is 0.3 × 36 = 10.8, so g's pen starts at A's scaled advance plus
    // 10.8.
    const float penG = ref.advance('A') * k + 0.3f * 36.0f;  // "A g"
    const float left = ax0 * k;
    // Negative y is above the baseline, so the union takes the smaller top and the larger bottom
    // of the two boxes.
    const float top = std::min(ay0, gy0) * k;
    const float right = penG + gx1 * k;
    const float bottom = std::max(ay1, gy1) * k;

    const RectFrame b = Renderer::MeasureTextBounds("A g", 1.5f);
    EXPECT_NEAR(b.x, left, 1e-3);
    EXPECT_NEAR(b.y, top, 1e-3);
    EXPECT_NEAR(b.width, right - left, 1e-3);
    EXPECT_NEAR(b.height, bottom - top, 1e-3);
    EXPECT_LT(b.y, 0);  // above the baseline

    // Trailing spaces move the pen but widen nothing.
    const RectFrame padded = Renderer::MeasureTextBounds("A g   ", 1.5f);
    EXPECT_FLOAT_EQ(padded.width, b.width);

    const RectFrame empty = Renderer::MeasureTextBounds("", 1);
    EXPECT_EQ(empty.x, 0);
    EXPECT_EQ(empty.y, 0);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);

    // Spaces alone have no outline, so position and height are zero, yet the width is still the
    // pen's 21.6.
    const RectFrame spaces = Renderer::MeasureTextBounds("   ", 1);
    EXPECT_EQ(spaces.x, 0);
    EXPECT_EQ(spaces.y, 0);
    EXPECT_NEAR(spaces.width, 21.6f, 1e-4);
    EXPECT_EQ(spaces.height, 0);
}

TEST_F(TextMeasure, MissingGlyphFallsBackToTheNextSource) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
    ASSERT_TRUE(Renderer::RegisterFontSource(WqyMicroHei, 32, false));
    const ReferenceFont dejavu(DejaVuSans, 48);
    const ReferenceFont wqy(WqyMicroHei, 32);
    ASSERT_FALSE(dejavu.has(0x4E2D));
    ASSERT_TRUE(wqy.has(0x4E2D));

    // U+4E2D is absent from the 48 px SDF source, so it loads from the 32 px non-SDF source and
    // records that height and mode.
    EXPECT_TRUE(EnsureCharacterLoaded(0x4E2D));
    const Character& cjk = Characters.at(0x4E2D);
    EXPECT_EQ(cjk.sourcePixelHeight, 32.0f);
    EXPECT_FALSE(cjk.sdf);
    EXPECT_NEAR(cjk.advance, wqy.advance(0x4E2D), 1e-4);

    EXPECT_TRUE(EnsureCharacterLoaded('a'));
    EXPECT_TRUE(Characters.at('a').sdf);
    EXPECT_EQ(Characters.at('a').sourcePixelHeight, 48.0f);
    // The second source is open now because the CJK lookup reached it.
    EXPECT_TRUE(FontSources[1].face != nullptr);

    // "a中" mixes both sources, each scaled from its own pixel height.
    EXPECT_NEAR(Renderer::MeasureTextWidth("a\xE4\xB8\xAD", 2.0f),
                dejavu.advance('a') * 48.0f / 48.0f + wqy.advance(0x4E2D) * 48.0f / 32.0f, 1e-3);

    // The space needs no glyph and no source.
    EXPECT_TRUE(EnsureCharacterLoaded(' '));
    EXPECT_EQ(Characters.count(' '), 0u);
    EXPECT_FALSE(EnsureCharacterLoaded(0x10FFFD));
}

TEST_F(TextMeasure, UnreadableSourcesAreSkippedAndNeverReadAgain) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "kavryn_text_fonts";
    fs::create_directories(dir);
    const std::string broken = (dir / "broken.ttf").string();
    const std::string truncated = (dir / "truncated.ttf").string();
    // broken holds plain text. truncated keeps only the first 4096 bytes of a real font file, and
    // both must end up rejected.
    std::ofstream(broken, std::ios::binary) << "not a font at all";
    {
        std::ifstream whole(DejaVuSans, std::ios::binary);
        std::string bytes(4096, '\0');
        whole.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
        std::ofstream(truncated, std::ios::binary) << bytes;
    }

    ASSERT_TRUE(Renderer::RegisterFontSource(broken, 48, true));
    ASSERT_TRUE(Renderer::RegisterFontSource(truncated, 48, true));
    // The fallback is registered in non-SDF mode, so a glyph with sdf false must have come from
    // it.
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, false));
    EXPECT_TRUE(EnsureCharacterLoaded('x'));
    EXPECT_FALSE(FontSources[0].face != nullptr);
    EXPECT_FALSE(FontSources[1].face != nullptr);
    EXPECT_TRUE(FontSources[0].rejected);
    EXPECT_TRUE(FontSources[1].rejected);
    EXPECT_FALSE(Characters.at('x').sdf);

    // A rejected file is not opened again, even once it would parse: the
    // fallback keeps serving.
    fs::copy_file(DejaVuSans, broken, fs::copy_options::overwrite_existing);
    // Overwriting broken with a valid font changes nothing: the source stays rejected and has no
    // face.
    EXPECT_TRUE(EnsureCharacterLoaded('y'));
    EXPECT_FALSE(FontSources[0].face != nullptr);
    EXPECT_FALSE(Characters.at('y').sdf);
    fs::remove_all(dir);
}

// Files that crashed the earlier parser (the fuzz seed corpus), random and
// truncated bytes, an empty file and one past the size limit (sparse, so it
// costs no disk): each is refused with one line on stderr and never opened
// again, or (one corpus file is a readable font with broken glyphs) opened
// without serving the glyph; the fallback draws.
TEST_F(TextMeasure, HostileFontFilesAreRefusedOnceAndTheFallbackServes) {
    namespace fs = std::filesystem;
    // The corpus directory is found relative to this source file's path, so the test relies on the
    // repository layout.
    const fs::path corpus = fs::path(__FILE__).parent_path() / "../../../fuzz/corpus/font";
    const fs::path dir = fs::temp_directory_path() / "kavryn_hostile_fonts";
    fs::create_directories(dir);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(corpus)) files.push_back(entry.path().string());
    ASSERT_GE(files.size(), 3u);
    std::string noise(5000, '\0');
    std::uint32_t state = 12345;
    // A fixed-seed linear congruential generator makes the noise bytes the same on every run; the
    // top byte of each state is kept.
    for (char& c : noise) c = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
    std::ofstream(dir / "noise.ttf", std::ios::binary) << noise;
    std::ofstream(dir / "empty.ttf", std::ios::binary).flush();
    std::ofstream(dir / "huge.ttf", std::ios::binary) << "\x00\x01\x00\x00";
    // huge.ttf is extended to one byte past MaxFontFileBytes without writing data, and it is
    // expected to log the single 'larger than' line.
    fs::resize_file(dir / "huge.ttf", static_cast<std::uintmax_t>(MaxFontFileBytes) + 1);
    for (const char* name : {"noise.ttf", "empty.ttf", "huge.ttf"}) files.push_back((dir / name).string());

    for (const std::string& file : files) ASSERT_TRUE(Renderer::RegisterFontSource(file, 48, true)) << file;
    // The valid fallback comes last and at 40 px, so a sourcePixelHeight of 40 identifies the
    // glyphs it served.
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 40, true));

    // Stderr is captured across both lookups and a measurement so that log lines can be counted
    // per file.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(EnsureCharacterLoaded('x'));
    EXPECT_TRUE(EnsureCharacterLoaded('y'));  // a second miss reads nothing again
    EXPECT_GT(Renderer::MeasureTextWidth("hostile", 1), 0.0f);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(Characters.at('x').sourcePixelHeight, 40.0f);  // drawn by the fallback
    EXPECT_EQ(Characters.at('y').sourcePixelHeight, 40.0f);
    auto count = [&log](const std::string& text) {
        std::size_t n = 0;
        // Searching again from at + 1 also counts occurrences that overlap.
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    std::size_t rejected = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FontSource& source = FontSources[i];
        // Each listed file is either rejected or has an open face, never both and never neither.
        EXPECT_NE(source.rejected, source.face != nullptr) << files[i];
        EXPECT_EQ(count(fs::path(files[i]).filename().string()), source.rejected ? 1u : 0u) << files[i];
        rejected += source.rejected ? 1 : 0;
    }
    // All files but at most one, the readable corpus font, must be rejected. Each rejected file is
    // logged once with 'font skipped', and only the oversized file logs 'larger than'.
    EXPECT_GE(rejected, files.size() - 1);
    EXPECT_EQ(count("font skipped"), rejected);
    EXPECT_EQ(count("larger than"), 1u) << log;
    fs::remove_all(dir);
}

// Glyph images are sized from the source height, never from the drawn size:
// absurd heights are capped (text is scaled from the capped field) and
// non-positive or NaN ones refused.
TEST_F(TextMeasure, SourceHeightsAreCappedAndNonsenseRefused) {
    // Zero, negative and NaN heights are refused before any entry is made.
    EXPECT_FALSE(Renderer::RegisterFontSource(DejaVuSans, 0.0f, true));
    EXPECT_FALSE(Renderer::RegisterFontSource(DejaVuSans, -5.0f, true));
    EXPECT_FALSE(Renderer::RegisterFontSource(DejaVuSans, std::nanf(""), true));
    // 1e9 is accepted but stored as MaxSourcePixelHeight.
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 1e9f, true));
    ASSERT_EQ(FontSources.size(), 1u);
    EXPECT_EQ(FontSources[0].pixelHeight, MaxSourcePixelHeight);

    ASSERT_TRUE(EnsureCharacterLoaded('W'));
    const Character& w = Characters.at('W');
    EXPECT_EQ(w.sourcePixelHeight, MaxSourcePixelHeight);
    // The glyph bitmap stays within the capped height plus 32 pixels.
    EXPECT_LE(w.bitmapHeight, MaxSourcePixelHeight + 32);
    // Drawn a million times larger, the width scales from the capped glyph.
    const ReferenceFont ref(DejaVuSans, MaxSourcePixelHeight);
    // At scale 1e6 the width is the capped source's advance times 24e6 / MaxSourcePixelHeight,
    // within one pixel.
    EXPECT_NEAR(Renderer::MeasureTextWidth("W", 1e6f), ref.advance('W') * 24e6f / MaxSourcePixelHeight, 1.0f);
}

TEST_F(TextMeasure, ShutdownReleasesGlyphsSourcesAndCaches) {
    ASSERT_TRUE(Renderer::RegisterFontSource(DejaVuSans, 48, true));
    Renderer::MeasureTextWidth("hello", 1);
    Renderer::MeasureTextBounds("hello", 1);
    // A texture name from a loaded glyph is kept so the test can confirm after shutdown that the
    // GL object was deleted.
    const GLuint texture = Characters.at('h').texture;
    ASSERT_TRUE(glIsTexture(texture));

    ShutdownText();
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_TRUE(Characters.empty());
    EXPECT_TRUE(FontSources.empty());
    EXPECT_TRUE(TextWidthCache.empty());
    EXPECT_TRUE(TextBoundsCache.empty());
    // With every source gone, measuring returns 0.
    EXPECT_EQ(Renderer::MeasureTextWidth("hello", 1), 0.0f);  // no source left
}

TEST(SdfTextParams, RampIsContinuousAtBothEnds) {
    // Interpolation formula evaluated independently of the clamped branches.
    auto interpolated = [](float g) {
        // t runs from 1 at 16 px to 0 at 64 px. At 40 px, t = 0.5 and softness is 1.125.
        const float t = (64.0f - g) / 48.0f;
        return SdfTextParams{1.0f + 0.25f * t, 0.015f * t, 0.35f + 0.2f * t, 0.005f - 0.004f * t, t};
    };
    // The ends 16 and 64 are included to check that the clamped branches meet the ramp exactly
    // there.
    for (float g : {16.0f, 64.0f, 40.0f, 20.0f, 63.0f}) {
        const SdfTextParams actual = SdfParamsForPixelSize(g);
        const SdfTextParams expected = interpolated(g);
        EXPECT_NEAR(actual.softness, expected.softness, 1e-6) << g;
        EXPECT_NEAR(actual.bias, expected.bias, 1e-6) << g;
        EXPECT_NEAR(actual.minWidth, expected.minWidth, 1e-6) << g;
        EXPECT_NEAR(actual.discardThreshold, expected.discardThreshold, 1e-6) << g;
        EXPECT_NEAR(actual.smallTextBlend, expected.smallTextBlend, 1e-6) << g;
    }
    // Below 16 px the values stay at t = 1, and above 64 px at t = 0.
    const SdfTextParams tiny = SdfParamsForPixelSize(4.0f);
    EXPECT_FLOAT_EQ(tiny.softness, 1.25f);
    EXPECT_FLOAT_EQ(tiny.smallTextBlend, 1.0f);
    const SdfTextParams huge = SdfParamsForPixelSize(200.0f);
    EXPECT_FLOAT_EQ(huge.softness, 1.0f);
    EXPECT_FLOAT_EQ(huge.bias, 0.0f);
    EXPECT_FLOAT_EQ(huge.minWidth, 0.35f);
    EXPECT_FLOAT_EQ(huge.discardThreshold, 0.005f);
    EXPECT_FLOAT_EQ(huge.smallTextBlend, 0.0f);
}

}  // namespace
}  // namespace KAVRYN
