// Font sources, rasterised glyphs and the measurement caches behind the text
// functions of the renderer. Everything here belongs to the GL thread.
//
// Sizes: glyphs are rasterised once at their source's pixel height and scaled
// when drawn; callers pass a scale of the 24 px base size.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "renderer/font_face.h"
#include "renderer/text_families.h"
#include "style/types.h"

namespace KAVRYN {

// One registered font file. The file is opened on first use; one that fails
// is reported once and never opened again. The order of FontSources is the
// fallback order for code points.
struct FontSource {
    std::string path;  // resolved path
    std::shared_ptr<FontFace> face;
    float pixelHeight = 24.0f;  // rasterisation height
    bool useSdf = true;         // distance field instead of coverage bitmap
    bool rejected = false;
};

// Glyphs are rasterised at no more than this height and scaled when drawn.
constexpr float MaxSourcePixelHeight = 256.0f;

// One rasterised glyph. Quantities are in source pixels (the glyph's
// sourcePixelHeight), y down from the baseline.
struct Character {
    GLuint texture = 0;  // GL_RED: an atlas page, or the glyph's own texture
    float bitmapWidth = 0, bitmapHeight = 0;  // image size, distance-field margin included
    float bearingX = 0, bearingY = 0;         // image top-left relative to the pen on the baseline
    float boxWidth = 0, boxHeight = 0;        // tight outline box, >= 0
    float boxX = 0, boxY = 0;                 // outline box top-left relative to the pen
    float advance = 0;
    float sourcePixelHeight = 0;
    bool sdf = false;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // the image's rectangle within `texture`
    bool inAtlas = false;                  // `texture` is shared with other glyphs
    int atlasPage = -1;                    // index into GlyphAtlasPages when inAtlas
    unsigned lastUsedFrame = 0;
};

// ---- glyph atlas ----
// Glyphs without mipmaps are packed into shared pages so that a line of text
// rarely switches textures. Images are kept apart by zero texels, enough for
// bilinear sampling plus the shader's small-text filter.
//
// The cache is bounded: past GlyphAtlasBudgetBytes of pages, the page used
// longest ago is emptied and reused, and past GlyphTextureBudget glyphs with
// textures of their own, those not drawn in the current frame are dropped.
// Glyphs drawn in the current frame are never evicted, so a frame that needs
// more than the budget still gets it.
struct GlyphAtlasPage {
    GLuint texture = 0;
    int size = 0;  // square, in texels
    int cursorX = 0, cursorY = 0, shelfHeight = 0;
    unsigned lastUsedFrame = 0;
};
extern std::vector<GlyphAtlasPage> GlyphAtlasPages;
extern int GlyphAtlasPageSize;  // size of full pages created from now on
extern std::size_t GlyphAtlasBudgetBytes;
extern std::size_t GlyphTextureBudget;
constexpr int GlyphAtlasPadding = 2;
constexpr int GlyphAtlasFirstPageSize = 512;  // most interfaces need no more

// Frame stamp for the cache's recency; advanced by Renderer::BeginFrame.
extern unsigned GlyphCacheFrame;
void AdvanceGlyphCacheFrame();
// Stamps a cached glyph (and its page) as used in the current frame.
void MarkGlyphUsed(Character& character);

// Copies a single-channel image into the atlas and fills the character's
// texture and rectangle; false when the image is larger than a page.
bool PlaceGlyphInAtlas(const unsigned char* image, int width, int height, Character& character);
// Drops glyphs with their own textures that the current frame has not used
// once more than GlyphTextureBudget of them exist.
void TrimGlyphTextures();
void ReleaseGlyphAtlas();

struct TextWidthCacheKey {
    std::string text;
    int scaleKey = 0;  // lroundf(scale * 1024)
    int fontKey = 0;   // FontKey of the face
    bool operator==(const TextWidthCacheKey& other) const {
        return scaleKey == other.scaleKey && fontKey == other.fontKey && text == other.text;
    }
};

struct TextWidthCacheKeyHash {
    std::size_t operator()(const TextWidthCacheKey& key) const;
};

// Characters are kept per face: the code point in the low 32 bits, the
// face's FontKey above.
inline std::uint64_t GlyphKey(unsigned int codepoint, const TextFont& font) {
    return (static_cast<std::uint64_t>(FontKey(font)) << 32) | codepoint;
}

extern std::vector<FontSource> FontSources;  // the default fonts, in fallback order
extern std::unordered_map<std::uint64_t, Character> Characters;
extern std::unordered_map<TextWidthCacheKey, float, TextWidthCacheKeyHash> TextWidthCache;
extern std::unordered_map<TextWidthCacheKey, RectFrame, TextWidthCacheKeyHash> TextBoundsCache;

// A cache already holding more than this many entries is emptied before the
// next insertion: cheaper than LRU bookkeeping for labels re-measured every frame.
constexpr std::size_t TextCacheLimit = 4096;
constexpr float TextBaseSize = 24.0f;
constexpr float SpaceAdvanceFactor = 0.3f;  // a space advances 0.3 x the pixel size

// Source-pixel to logical-pixel factor of a glyph drawn at `pixelSize`.
inline float GlyphPixelScale(const Character& character, float pixelSize) {
    return character.sourcePixelHeight < 1.0f ? pixelSize : pixelSize / character.sourcePixelHeight;
}

int TextScaleKey(float scale);
void ClearTextMeasureCaches();

// The work behind Renderer::RegisterFontSource; null when the path does not
// resolve. Re-registering the same file, height and mode returns the existing
// source. The pointer is valid until the next registration.
FontSource* RegisterFontSourceInternal(const std::string& path, float pixelHeight, bool useSdf);
// Opens the file once; a failure is reported on stderr once and remembered.
bool EnsureFontSourceLoaded(FontSource& source);
// Rasterises one code point from one source into Characters.
bool LoadCharacterFromSource(FontSource& source, unsigned int codepoint);
// Rasterises one code point from one source into Characters under `key`,
// thickened when `embolden` is set.
bool LoadGlyphFromSource(FontSource& source, unsigned int codepoint, std::uint64_t key, bool embolden);
// Puts a glyph for the code point into Characters, trying the sources in
// order. The space needs no glyph and always succeeds.
bool EnsureCharacterLoaded(unsigned int codepoint);
// The same for a face: its family's file of the weight first, then the
// default fonts. A bold weight without a file of its own is thickened.
// Null for a code point no source has and for the space.
const Character* EnsureGlyph(unsigned int codepoint, const TextFont& font);

// ---- named families (text_families.cpp) ----
// Named fonts are rasterised like the default text font: distance fields,
// scaled to any size.
constexpr float NamedFontPixelHeight = 72.0f;
// A family's files as the GL thread sees them.
struct FamilyFaces {
    FontSource regular, bold;  // `face` null while the weight has no file
};
// Brings the GL thread's copy of the registry up to date; true when it
// changed (glyphs of named families made before may be from replaced files).
bool SyncFontFamilies();
// SyncFontFamilies, dropping the glyphs of named families when it changed.
void SyncTextFonts();
// The copy's entry for a named family; null for the default family and for
// numbers the copy does not know.
FamilyFaces* FacesOfFamily(int family);

// Distance-field shading for a pixel size: crisper edges for large text,
// softer and slightly bolder for small text, continuous in between.
struct SdfTextParams {
    float softness;
    float bias;
    float minWidth;
    float discardThreshold;
    float smallTextBlend;
};
SdfTextParams SdfParamsForPixelSize(float pixelSize);

// Releases glyph textures and empties the font sources and measurement
// caches; called by Renderer::Shutdown.
void ShutdownText();

}  // namespace KAVRYN
