/*
 * Checks the exact ordered calls RegisterDefaultFonts makes. It hands over a callback that logs
 * each path, size and mode, and reports a path as found only when the test lists it. System font
 * paths come from SystemFontPath and may be empty, so they enter an expected list only when
 * non-empty.
 */
#include "host/default_fonts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "renderer/system_fonts.h"

namespace KAVRYN {
namespace {

struct Registration {
    std::string path;
    float size;
    bool sdf;
    // Exact float comparison is enough because every expected size is a whole number, 72 or 96.
    bool operator==(const Registration& o) const { return path == o.path && size == o.size && sdf == o.sdf; }
};

// Lets gtest print both lists readably when EXPECT_EQ on two vectors fails.
std::ostream& operator<<(std::ostream& out, const Registration& r) {
    return out << "{" << r.path << ", " << r.size << ", " << (r.sdf ? "sdf" : "coverage") << "}";
}

// Records every registration; a path "exists" when it is in `present`.
std::vector<Registration> Register(const std::set<std::string>& present) {
    std::vector<Registration> calls;
    // The callback's return value tells RegisterDefaultFonts whether the path was found, and the
    // tests expect a false return to send it on to the next candidate path.
    RegisterDefaultFonts([&](const std::string& path, float size, bool sdf) {
        calls.push_back({path, size, sdf});
        return present.count(path) > 0;
    });
    return calls;
}

const std::string kTitle = "font/YouSheBiaoTiHei-2.ttf";
const std::string kTitleInSources = "src/font/YouSheBiaoTiHei-2.ttf";
const std::string kIcon = "font/Font Awesome 7 Free-Solid-900.otf";
const std::string kIconInSources = "src/font/Font Awesome 7 Free-Solid-900.otf";

// An empty system path is never offered, as the last test checks, so it is left out of the
// expected list too.
void AppendIfNamed(std::vector<Registration>& list, const std::string& path, float size, bool sdf) {
    if (!path.empty()) list.push_back({path, size, sdf});
}

class DefaultFonts : public ::testing::Test {
protected:
    std::string sans = SystemFontPath(SystemFont::Sans);
    std::string cjk = SystemFontPath(SystemFont::Cjk);
    std::string iconFont = SystemFontPath(SystemFont::Icon);
};

TEST_F(DefaultFonts, BundledFontsFoundUseNoSystemStandIns) {
    // The title is found at its first path, so its sources copy is never tried. Both icon paths
    // are still tried although the first exists, and only the CJK system font follows.
    std::vector<Registration> expected = {{kTitle, 72, true}, {kIcon, 96, false}, {kIconInSources, 96, false}};
    AppendIfNamed(expected, cjk, 72, true);
    EXPECT_EQ(Register({kTitle, kIcon, kIconInSources}), expected);
}

TEST_F(DefaultFonts, TitleFontFromSourcesFolder) {
    std::vector<Registration> expected = {
        {kTitle, 72, true}, {kTitleInSources, 72, true}, {kIcon, 96, false}, {kIconInSources, 96, false}};
    AppendIfNamed(expected, cjk, 72, true);
    EXPECT_EQ(Register({kTitleInSources, kIconInSources}), expected);
}

TEST_F(DefaultFonts, NothingBundledFallsBackToSystemFontsInLookupOrder) {
    std::vector<Registration> expected = {
        {kTitle, 72, true}, {kTitleInSources, 72, true}, {kIcon, 96, false}, {kIconInSources, 96, false}};
    AppendIfNamed(expected, iconFont, 96, false);  // where the icon font would sit
    AppendIfNamed(expected, sans, 72, true);
    AppendIfNamed(expected, cjk, 72, true);
    EXPECT_EQ(Register({sans, cjk, iconFont}), expected);
}

TEST_F(DefaultFonts, SystemIconFontOnlyWhenNoBundledIconFont) {
    for (const std::string& bundledIcon : {kIcon, kIconInSources}) {
        SCOPED_TRACE(bundledIcon);
        for (const Registration& call : Register({kTitle, bundledIcon})) {
            if (!iconFont.empty()) EXPECT_NE(call.path, iconFont);
        }
    }
}

TEST_F(DefaultFonts, EmptySystemPathsAreNeverRegistered) {
    // With nothing found, every candidate is tried, so every non-empty system path gets offered
    // here.
    for (const Registration& call : Register({})) EXPECT_FALSE(call.path.empty());
}

}  // namespace
}  // namespace KAVRYN
