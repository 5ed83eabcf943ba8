/*
 * Checks that SystemFontPath resolves each SystemFont role to an existing file whose glyphs and
 * metrics suit that role. It reads the files with stb_truetype directly, so the checks do not
 * depend on the code under test. Two helpers load a whole font file into memory and query face 0.
 * The tests then assert on glyph coverage and on equal advances across the monospace pair. A final
 * test, run in a child process with a reduced fontconfig setup, expects the icon role to give an
 * empty path rather than an unrelated face.
 */
#include "renderer/system_fonts.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <stb_truetype.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace KAVRYN {
namespace {

namespace fs = std::filesystem;

// True when the font file (face 0) maps `codepoint` to a glyph.
bool FontHasGlyph(const std::string& path, int codepoint) {
    // A missing or unreadable file leaves the buffer empty, which is reported as no glyph rather
    // than passed to stb_truetype.
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (data.empty()) return false;
    // For a font collection this selects the first face; a negative offset falls back to reading
    // the data as a single font at offset 0.
    int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, data.data(), offset < 0 ? 0 : offset)) return false;
    // Glyph index 0 is the missing-glyph slot, so any non-zero index means the code point is
    // covered.
    return stbtt_FindGlyphIndex(&info, codepoint) != 0;
}

TEST(SystemFontPath, InstalledFontsCoverTheirScripts) {
    const std::string sans = SystemFontPath(SystemFont::Sans);
    const std::string cjk = SystemFontPath(SystemFont::Cjk);
    const std::string icon = SystemFontPath(SystemFont::Icon);
    // ASSERT ends the test at the first missing file, so the glyph checks below never open a path
    // that does not exist.
    ASSERT_TRUE(fs::is_regular_file(sans)) << sans;
    ASSERT_TRUE(fs::is_regular_file(cjk)) << cjk;
    ASSERT_TRUE(fs::is_regular_file(icon)) << icon;

    EXPECT_TRUE(FontHasGlyph(sans, 'A'));
    EXPECT_TRUE(FontHasGlyph(cjk, 0x4E2D));  // 中
    EXPECT_TRUE(FontHasGlyph(icon, 0xF013));  // cog in the private use area
    // The sans file must lack the icon code point, which shows the icon role was not resolved to
    // the text face.
    EXPECT_FALSE(FontHasGlyph(sans, 0xF013));
}

// Advance width of a code point in font units (face 0).
int AdvanceUnits(const std::string& path, int codepoint) {
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    // Returns -1 for an unreadable or unparsable file, which the caller's ASSERT_GT then reports;
    // std::max applies the same offset fallback as FontHasGlyph.
    if (data.empty() || !stbtt_InitFont(&info, data.data(), std::max(0, stbtt_GetFontOffsetForIndex(data.data(), 0)))) {
        return -1;
    }
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info, codepoint, &advance, &bearing);
    return advance;
}

TEST(SystemFontPath, MonospaceFilesAdvanceEveryCharacterAlike) {
    const std::string mono = SystemFontPath(SystemFont::Monospace);
    const std::string bold = SystemFontPath(SystemFont::MonospaceBold);
    ASSERT_TRUE(fs::is_regular_file(mono)) << mono;
    ASSERT_TRUE(fs::is_regular_file(bold)) << bold;
    // Distinct paths show the bold role was not simply mapped onto the regular file.
    EXPECT_NE(mono, bold);
    for (const std::string& path : {mono, bold}) {
        // The advance of a narrow letter sets the reference width; a wide letter, a lower-case
        // letter, punctuation and a digit must then match it exactly in font units.
        const int step = AdvanceUnits(path, 'i');
        ASSERT_GT(step, 0) << path;
        for (int c : {'W', 'm', '.', '0'}) EXPECT_EQ(AdvanceUnits(path, c), step) << path << " " << char(c);
    }
    // Equal advances across the two files are expected of the bold cut of one monospace family.
    EXPECT_EQ(AdvanceUnits(bold, 'W'), AdvanceUnits(mono, 'W')) << "the bold file of the same family";
}

// The child reports its result only through its exit code: 0 when both checks hold, 1 otherwise,
// and 3 if the scratch folder cannot be made. std::_Exit leaves without running destructors or
// exit handlers.
TEST(SystemFontPath, IconIsEmptyWhenFontconfigOnlyOffersAnotherFamily) {
    // In a child process, point fontconfig at a configuration that knows only
    // DejaVu: its "best match" for FontAwesome is then a text face, which must
    // not be passed off as the icon font.
    EXPECT_EXIT(
        {
            char pattern[] = "/tmp/kavryn_fc_XXXXXX";
            if (!mkdtemp(pattern)) std::_Exit(3);
            const std::string dir = pattern;
            std::ofstream(dir + "/fonts.conf")
                << "<?xml version='1.0'?><fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir>"
                << "<cachedir>" << dir << "/cache</cachedir></fontconfig>";
            setenv("FONTCONFIG_FILE", (dir + "/fonts.conf").c_str(), 1);
            FcInitReinitialize();
            const bool sansFound = SystemFontPath(SystemFont::Sans).find("DejaVu") != std::string::npos;
            const bool iconEmpty = SystemFontPath(SystemFont::Icon).empty();
            fs::remove_all(dir);
            std::_Exit(sansFound && iconEmpty ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace KAVRYN
