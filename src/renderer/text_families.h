// Font families registered by name, and the face a piece of text is drawn in.
//
// A family has a regular file and optionally a bold one. Text in a family
// takes each character from the family's file and, for characters the file
// lacks, from the default fonts, so a Latin family still shows CJK text.
// A bold weight without a bold file is drawn from the regular outlines,
// thickened.
//
// Registration may happen on any thread (before the renderer starts, or from
// Python while the window draws); lookups by name too. The glyphs themselves
// are made on the GL thread.
#pragma once

#include <string>

namespace KAVRYN {

// The face of a piece of text: a family (DefaultFontFamily: the default
// fonts in their fallback order) and a weight.
struct TextFont {
    int family = 0;
    bool bold = false;
};
constexpr int DefaultFontFamily = 0;
// One number per face: 0 for the default fonts' regular weight.
inline int FontKey(const TextFont& font) { return font.family * 2 + (font.bold ? 1 : 0); }

// The family every application has: the system's monospace font where
// fontconfig finds one, until then (or without one) the default fonts.
constexpr const char* MonospaceFamilyName = "monospace";

enum class FontRegistration {
    Added,      // the file now serves the family's weight
    Unchanged,  // the same file was already registered for it
    Missing,    // no file at the path
    Unreadable, // not a font (the message says why)
    Conflict,   // the family's weight already has another file
    BadName,    // an empty name
};
struct FontRegistrationResult {
    FontRegistration outcome;
    std::string message;  // for the failures
};

namespace Renderer {

// Registers `path` as the regular or bold file of the family `name`,
// creating the family. The file is opened at once, so a file that is not a
// font is refused here rather than when text first needs it.
FontRegistrationResult RegisterFontFamily(const std::string& name, const std::string& path, bool bold);
// The same for a file the system lookup found: quietly does nothing when
// the weight already has a file or this one is unusable, and an
// application's own registration of the weight later replaces it.
void RegisterDefaultFontFamilyFile(const std::string& name, const std::string& path, bool bold);
// The family's number, or -1 when no family has that name.
int FindFontFamily(const std::string& name);

}  // namespace Renderer
}  // namespace KAVRYN
