#include "host/default_fonts.h"

#include <vector>

#include "renderer/renderer.h"
#include "renderer/system_fonts.h"

namespace KAVRYN {

namespace {

constexpr float kTextFontSize = 72.0f;  // signed-distance glyphs, scaled to any size
constexpr float kIconFontSize = 96.0f;  // coverage glyphs: icons keep their sharp corners

const char* const kTitleFontPaths[] = {"font/YouSheBiaoTiHei-2.ttf", "src/font/YouSheBiaoTiHei-2.ttf"};
const char* const kIconFontPaths[] = {"font/Font Awesome 7 Free-Solid-900.otf",
                                      "src/font/Font Awesome 7 Free-Solid-900.otf"};

// System fonts that stand in for a missing title font, tried until one is
// found, and the font always added last for the scripts the others lack.
#ifdef _WIN32
std::vector<std::string> TextFallbackFonts() { return {"C:/Windows/Fonts/msyh.ttc", "C:/Windows/Fonts/arial.ttf"}; }
std::string ExtraScriptFont() { return "C:/Windows/Fonts/msyh.ttc"; }
#else
std::vector<std::string> TextFallbackFonts() { return {SystemFontPath(SystemFont::Sans)}; }
std::string ExtraScriptFont() { return SystemFontPath(SystemFont::Cjk); }
#endif

// Empty paths stand for "no such system font" and are skipped.
bool RegisterIfNamed(const FontRegistrar& registerFont, const std::string& path, float size, bool useSdf) {
    return !path.empty() && registerFont(path, size, useSdf);
}

}  // namespace

void RegisterDefaultFonts(const FontRegistrar& registerFont) {
    bool titleFound = registerFont(kTitleFontPaths[0], kTextFontSize, true);
    if (!titleFound) titleFound = registerFont(kTitleFontPaths[1], kTextFontSize, true);

    // Both icon paths are always tried: a duplicate registration is a no-op.
    const bool iconFound = registerFont(kIconFontPaths[0], kIconFontSize, false);
    const bool iconFoundInSources = registerFont(kIconFontPaths[1], kIconFontSize, false);
    if (!iconFound && !iconFoundInSources) {
        RegisterIfNamed(registerFont, SystemFontPath(SystemFont::Icon), kIconFontSize, false);
    }

    if (!titleFound) {
        for (const std::string& path : TextFallbackFonts()) {
            if (RegisterIfNamed(registerFont, path, kTextFontSize, true)) break;
        }
    }
    RegisterIfNamed(registerFont, ExtraScriptFont(), kTextFontSize, true);
}

void RegisterDefaultFonts() {
    RegisterDefaultFonts(Renderer::RegisterFontSource);
    Renderer::RegisterDefaultFontFamilyFile(MonospaceFamilyName, SystemFontPath(SystemFont::Monospace), false);
    Renderer::RegisterDefaultFontFamilyFile(MonospaceFamilyName, SystemFontPath(SystemFont::MonospaceBold), true);
}

}  // namespace KAVRYN
