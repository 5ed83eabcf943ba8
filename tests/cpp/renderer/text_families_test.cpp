/*
 * Tests named font families layered over the default font sources. Each test registers families
 * through the Family helper, builds TextFont values from the returned index and a bold flag, then
 * checks MeasureTextWidth against ReferenceFont advances or counts ink from a real draw. The
 * fixture registers kDejaVu and Testing::WqyMicroHei as default sources at 72 px before each test,
 * so characters a family lacks still have a source. Registered families outlive each test, so
 * names are unique per purpose, and registering the same name and file again is accepted as
 * Unchanged.
 */
#include "renderer/text_families.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "renderer/renderer.h"
#include "support/pixel_readback.h"
#include "text_test_fixture.h"

namespace KAVRYN {
namespace {

const std::string kDejaVu = Testing::DejaVuSans;
const std::string kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const std::string kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const Color White{1, 1, 1, 1};

// The registry lives for the whole process: every test names its own families.
int Family(const std::string& name, const std::string& path, bool bold = false) {
    // Added and Unchanged both count as success, so a later test can repeat a helper call with the
    // same name and file and still pass. Any other outcome fails the test and prints the
    // registry's message.
    const FontRegistrationResult result = Renderer::RegisterFontFamily(name, path, bold);
    EXPECT_TRUE(result.outcome == FontRegistration::Added || result.outcome == FontRegistration::Unchanged)
        << name << ": " << result.message;
    // The index comes from a fresh lookup rather than from the registration result, so a refused
    // registration yields -1 here.
    return Renderer::FindFontFamily(name);
}

class TextFamilies : public Testing::TextGlTest {
protected:
    void SetUp() override {
        TextGlTest::SetUp();
        // Both default sources are registered before each test so fallback glyphs, such as U+4E2D
        // from WqyMicroHei, are available to every family.
        ASSERT_TRUE(Renderer::RegisterFontSource(kDejaVu, 72.0f, true));
        ASSERT_TRUE(Renderer::RegisterFontSource(Testing::WqyMicroHei, 72.0f, true));
    }

    // Pixels brighter than half of a text drawn white on black.
    int InkPixels(const std::string& text, const TextFont& font) {
        const int width = window_->width(), height = window_->height();
        Renderer::CompositeLayers(Color{0, 0, 0, 1});
        Renderer::BeginFrame();
        Renderer::DrawTextStr(text, 10, 60, White, 1.5f, 0, 0, 0, false, font);
        int count = 0;
        // Only the red channel is read; the text is white, and the 0.5 threshold leaves out faint
        // antialiased edges.
        for (const Color& c : Testing::ReadFramebuffer(0, 0, width, height, height)) count += c.r > 0.5f ? 1 : 0;
        return count;
    }
};

TEST_F(TextFamilies, EveryCharacterOfAMonospaceFamilyAdvancesAlike) {
    const TextFont mono{Family("families-mono", kMono), false};
    // The advance of i at scale 1 is the reference step: each other character must match it within
    // 1e-3, and the four-character string must match four steps.
    const float step = Renderer::MeasureTextWidth("i", 1, mono);
    ASSERT_GT(step, 0.0f);
    for (const char* c : {"W", "m", ".", "@", "0", "l"}) EXPECT_NEAR(Renderer::MeasureTextWidth(c, 1, mono), step, 1e-3) << c;
    EXPECT_NEAR(Renderer::MeasureTextWidth("iiWW", 1, mono), 4 * step, 1e-3);
    // The default fonts are proportional: the family really was used.
    EXPECT_GT(Renderer::MeasureTextWidth("W", 1) - Renderer::MeasureTextWidth("i", 1), 5.0f);
}

TEST_F(TextFamilies, CharactersTheFamilyLacksComeFromTheDefaultFonts) {
    const TextFont mono{Family("families-mono", kMono), false};
    const Testing::ReferenceFont monoFile(kMono, 24);
    // The check below only means something if the monospace file really lacks U+4E2D, so this is
    // confirmed against the file itself.
    ASSERT_FALSE(monoFile.has(0x4E2D));
    const float cjk = Renderer::MeasureTextWidth("中", 1, mono);
    EXPECT_GT(cjk, 0.0f);
    // The width equals the default-font measurement, which shows the glyph came from the default
    // sources rather than from the family.
    EXPECT_FLOAT_EQ(cjk, Renderer::MeasureTextWidth("中", 1));
    // More than 50 lit pixels shows the fallback glyph is drawn, not only measured.
    EXPECT_GT(InkPixels("中", mono), 50);
}

TEST_F(TextFamilies, BoldDiffersFromRegular) {
    // Without a bold file the regular outlines are thickened: wider and darker.
    const int plain = Family("families-synthetic", kDejaVu);
    const TextFont regular{plain, false}, thick{plain, true};
    EXPECT_GT(Renderer::MeasureTextWidth("Hello", 1, thick), Renderer::MeasureTextWidth("Hello", 1, regular));
    const int regularInk = InkPixels("Hello", regular);
    // Synthetic bold must light at least 15 percent more pixels than regular.
    EXPECT_GT(InkPixels("Hello", thick), regularInk * 1.15) << "regular ink " << regularInk;
    // The default fonts can be thickened too.
    EXPECT_GT(InkPixels("Hello", TextFont{DefaultFontFamily, true}), InkPixels("Hello", TextFont{}) * 1.15);

    // With a bold file, bold text has that file's own advances.
    const int family = Family("families-bold", kDejaVu);
    // Registering the same name again with bold set attaches a bold file to the existing family
    // instead of conflicting with its regular file.
    Family("families-bold", kDejaVuBold, true);
    const Testing::ReferenceFont boldFile(kDejaVuBold, 24);
    ASSERT_TRUE(boldFile.ok());
    const TextFont bold{family, true};
    // Scale 1 measures at 24 px, so bold text must match the bold file's own advance at 24 px
    // within 0.01, and regular text stays on kDejaVu's advance.
    EXPECT_NEAR(Renderer::MeasureTextWidth("H", 1, bold), boldFile.advance('H'), 0.01);
    EXPECT_NEAR(Renderer::MeasureTextWidth("H", 1, TextFont{family, false}),
                Testing::ReferenceFont(kDejaVu, 24).advance('H'), 0.01);
}

TEST_F(TextFamilies, RegistrationRefusesWhatCannotServe) {
    const std::string noise = ::testing::TempDir() + "families_noise.ttf";
    // The file exists on disk but holds only text, so it yields Unreadable rather than Missing.
    std::ofstream(noise) << "not a font at all, just some words";
    struct Case {
        const char* name;
        std::string path;
        bool bold;
        FontRegistration outcome;
    };
    // families-taken first gets kDejaVu as its regular file; the last three cases then try that
    // same file again, a different regular file, and a bold file.
    Family("families-taken", kDejaVu);
    const std::vector<Case> cases = {
        {"families-missing", "/no/such/font.ttf", false, FontRegistration::Missing},
        {"families-noise", noise, false, FontRegistration::Unreadable},
        {"", kDejaVu, false, FontRegistration::BadName},
        {"families-taken", kDejaVu, false, FontRegistration::Unchanged},
        {"families-taken", kMono, false, FontRegistration::Conflict},
        {"families-taken", kDejaVuBold, true, FontRegistration::Added},
    };
    for (const Case& c : cases) {
        const FontRegistrationResult result = Renderer::RegisterFontFamily(c.name, c.path, c.bold);
        EXPECT_EQ(static_cast<int>(result.outcome), static_cast<int>(c.outcome)) << c.name << " " << c.path;
        // Only the failing outcomes must carry a message; Added and Unchanged return an empty one.
        const bool failed = c.outcome != FontRegistration::Added && c.outcome != FontRegistration::Unchanged;
        EXPECT_EQ(!result.message.empty(), failed) << result.message;
    }
    EXPECT_EQ(Renderer::FindFontFamily("families-missing"), -1) << "a refused file makes no family";
    EXPECT_EQ(Renderer::FindFontFamily("families-noise"), -1);
    // The built-in MonospaceFamilyName family is found with an index above zero even though it was
    // never registered here.
    EXPECT_GT(Renderer::FindFontFamily(MonospaceFamilyName), 0) << "exists before any registration";
    std::remove(noise.c_str());
}

// A file the system lookup found gives way to the application's own, even
// after text was drawn with it.
TEST_F(TextFamilies, TheApplicationsFileReplacesASystemDefault) {
    // kDejaVu becomes the family's default file. The index looked up next stays valid through both
    // later registrations under this name.
    Renderer::RegisterDefaultFontFamilyFile("families-system", kDejaVu, false);
    const TextFont font{Renderer::FindFontFamily("families-system"), false};
    ASSERT_GT(font.family, 0);
    const float proportional = Renderer::MeasureTextWidth("W", 1, font);
    // Drawing before the replacement makes sure the replacement still applies once glyphs from the
    // first file were used.
    EXPECT_GT(InkPixels("W", font), 0);

    Renderer::RegisterDefaultFontFamilyFile("families-system", kMono, false);
    // A second default file for the same name leaves the first one in place.
    EXPECT_FLOAT_EQ(Renderer::MeasureTextWidth("W", 1, font), proportional) << "a second default is ignored";

    // An application registration of a different file over a default one is Added, not Conflict.
    // The same font value then measures monospace: W matches i and is narrower than the
    // proportional W.
    EXPECT_EQ(static_cast<int>(Renderer::RegisterFontFamily("families-system", kMono, false).outcome),
              static_cast<int>(FontRegistration::Added));
    EXPECT_NEAR(Renderer::MeasureTextWidth("W", 1, font), Renderer::MeasureTextWidth("i", 1, font), 1e-3);
    EXPECT_LT(Renderer::MeasureTextWidth("W", 1, font), proportional);
}

}  // namespace
}  // namespace KAVRYN
