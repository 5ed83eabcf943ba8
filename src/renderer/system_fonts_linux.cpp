#include "renderer/system_fonts.h"

#include <fontconfig/fontconfig.h>

#include <strings.h>

namespace KAVRYN {

namespace {

// Runs fontconfig's usual substitutions on `pattern` and returns the matched
// font. The caller destroys the result.
FcPattern* BestMatch(FcPattern* pattern) {
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    return FcFontMatch(nullptr, pattern, &result);
}

std::string FileOf(FcPattern* match) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file) return "";
    return reinterpret_cast<const char*>(file);
}

bool HasFamily(FcPattern* match, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (name && strcasecmp(reinterpret_cast<const char*>(name), family) == 0) return true;
    }
    return false;
}

std::string MatchedFile(const char* query, const char* requiredFamily) {
    if (!FcInit()) return "";
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(query));
    if (!pattern) return "";
    FcPattern* match = BestMatch(pattern);
    FcPatternDestroy(pattern);
    if (!match) return "";
    // fontconfig always answers with something; an icon font that is not
    // installed must not be replaced by an ordinary text face.
    std::string file;
    if (!requiredFamily || HasFamily(match, requiredFamily)) file = FileOf(match);
    FcPatternDestroy(match);
    return file;
}

}  // namespace

std::string SystemFontPath(SystemFont font) {
    switch (font) {
        case SystemFont::Sans:
            return MatchedFile("sans-serif", nullptr);
        case SystemFont::Cjk:
            return MatchedFile("sans-serif:lang=zh-cn", nullptr);
        case SystemFont::Icon:
            return MatchedFile("FontAwesome", "FontAwesome");
    }
    return "";
}

}  // namespace KAVRYN
