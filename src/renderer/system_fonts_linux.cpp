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

std::string FirstFamily(FcPattern* match) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &name) != FcResultMatch || !name) return "";
    return reinterpret_cast<const char*>(name);
}

bool IsBold(FcPattern* match) {
    int weight = 0;
    return FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch && weight >= FC_WEIGHT_DEMIBOLD;
}

// Calls `accept` with the best match for `query` and returns what it
// returns; "" when fontconfig is unusable.
template <class Accept>
std::string WithMatch(const std::string& query, Accept accept) {
    if (!FcInit()) return "";
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(query.c_str()));
    if (!pattern) return "";
    FcPattern* match = BestMatch(pattern);
    FcPatternDestroy(pattern);
    if (!match) return "";
    std::string result = accept(match);
    FcPatternDestroy(match);
    return result;
}

std::string MatchedFile(const char* query, const char* requiredFamily) {
    // fontconfig always answers with something; an icon font that is not
    // installed must not be replaced by an ordinary text face.
    return WithMatch(query, [&](FcPattern* match) {
        return !requiredFamily || HasFamily(match, requiredFamily) ? FileOf(match) : std::string();
    });
}

// A bold face is taken only from the family the regular monospace font
// belongs to; another family's bold would not line up with it.
std::string MonospaceBoldFile() {
    const std::string family = WithMatch("monospace", FirstFamily);
    if (family.empty()) return "";
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return "";
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcPattern* match = BestMatch(pattern);
    FcPatternDestroy(pattern);
    if (!match) return "";
    const std::string file = HasFamily(match, family.c_str()) && IsBold(match) ? FileOf(match) : "";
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
        case SystemFont::Monospace:
            return MatchedFile("monospace", nullptr);
        case SystemFont::MonospaceBold:
            return MonospaceBoldFile();
    }
    return "";
}

}  // namespace KAVRYN
