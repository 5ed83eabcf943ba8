// Font sources and glyph rasterisation.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "renderer/renderer.h"
#include "renderer/renderer_internal.h"
#include "renderer/text_internal.h"
#include "resources/resource_path.h"

namespace KAVRYN {

// Code points fall back through these sources in this order. Characters is keyed by GlyphKey, so
// one code point can have a separate entry for each face.
std::vector<FontSource> FontSources;
std::unordered_map<std::uint64_t, Character> Characters;

namespace {

constexpr GlyphFieldShape SdfShape{16, 120.0f, 7.5f};  // margin, on-edge value, levels per pixel
constexpr float MipmapMinPixelHeight = 48;  // coverage glyphs this large are often drawn shrunk
constexpr unsigned int SpaceCodepoint = 32;

// Glyph images wider or taller than this many source heights come from
// broken fonts; refusing them bounds the memory one glyph can take.
constexpr float MaxGlyphSideInHeights = 4.0f;

// The previous 2D binding is saved and restored so the caller's bound texture survives the upload.
// Unpack alignment 1 is needed because a single-channel row is exactly `width` bytes, which is not
// padded to four. Mipmaps are generated from the level-0 image only when requested.
GLuint UploadGlyphTexture(const unsigned char* image, int width, int height, bool mipmapped) {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, image);
    SetLinearClampSampling(mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    if (mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return texture;
}

bool RenderGlyph(const FontSource& source, unsigned glyph, bool embolden, GlyphImage& image) {
    // For example, a source rasterised at 72 px passes 288 as the largest image side the face may
    // produce.
    const int maxSide = static_cast<int>(source.pixelHeight * MaxGlyphSideInHeights);
    return source.useSdf
               ? source.face->RenderDistanceField(glyph, source.pixelHeight, maxSide, SdfShape, image, embolden)
               : source.face->RenderCoverage(glyph, source.pixelHeight, maxSide, image, embolden);
}

// The box is turned from corner coordinates into an origin and a size. Keeping sourcePixelHeight
// lets GlyphPixelScale later map these source-pixel metrics to any drawn size.
Character CharacterFromImage(const FontSource& source, const GlyphImage& image) {
    Character character;
    character.bitmapWidth = static_cast<float>(image.width);
    character.bitmapHeight = static_cast<float>(image.height);
    character.bearingX = static_cast<float>(image.left);
    character.bearingY = static_cast<float>(image.top);
    character.boxWidth = static_cast<float>(image.boxX1 - image.boxX0);
    character.boxHeight = static_cast<float>(image.boxY1 - image.boxY0);
    character.boxX = static_cast<float>(image.boxX0);
    character.boxY = static_cast<float>(image.boxY0);
    character.advance = image.advance;
    character.sourcePixelHeight = source.pixelHeight;
    character.sdf = source.useSdf;
    return character;
}

}  // namespace

FontSource* RegisterFontSourceInternal(const std::string& path, float pixelHeight, bool useSdf) {
    // The clamp means a request for 300 px is stored as 256 px. Registering the same file at 300
    // and at 256 therefore finds the same source below.
    if (!(pixelHeight >= 1.0f)) return nullptr;  // also refuses NaN
    pixelHeight = std::min(pixelHeight, MaxSourcePixelHeight);
    const std::string resolved = ResolveLocalResourcePath(path);
    if (resolved.empty()) return nullptr;
    // An existing source is reused only when the path, the height (within 0.001) and the mode all
    // match.
    for (FontSource& source : FontSources) {
        if (source.path == resolved && std::fabs(source.pixelHeight - pixelHeight) < 0.001f &&
            source.useSdf == useSdf) {
            return &source;
        }
    }
    FontSource source;
    source.path = resolved;
    source.pixelHeight = pixelHeight;
    source.useSdf = useSdf;
    // push_back may move every existing source, which is why the returned pointer lasts only until
    // the next registration.
    FontSources.push_back(std::move(source));
    // Measurements that skipped a code point may now find it in this source.
    ClearTextMeasureCaches();
    return &FontSources.back();
}

bool EnsureFontSourceLoaded(FontSource& source) {
    if (source.face) return true;
    if (source.rejected) return false;
    // The same file registered at another height shares the opened face.
    for (const FontSource& other : FontSources) {
        // Faces are shared by path alone through the shared_ptr, so one opened file can serve
        // several heights and modes.
        if (&other != &source && other.face && other.path == source.path) {
            source.face = other.face;
            return true;
        }
    }
    std::string error;
    source.face = FontFace::Open(source.path, error);
    if (!source.face) {
        // Setting `rejected` makes later calls return at the check above, so each bad file is
        // reported only once.
        source.rejected = true;
        std::fprintf(stderr, "kavryn: font skipped: %s (%s)\n", source.path.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool LoadCharacterFromSource(FontSource& source, unsigned int codepoint) {
    return LoadGlyphFromSource(source, codepoint, codepoint, false);
}

bool LoadGlyphFromSource(FontSource& source, unsigned int codepoint, std::uint64_t key, bool embolden) {
    // The cache check comes before opening the file, so an already cached key succeeds without
    // touching the source.
    if (Characters.count(key)) return true;
    if (!EnsureFontSourceLoaded(source)) return false;
    const unsigned glyph = source.face->GlyphIndex(codepoint);
    // Glyph index 0 means the file lacks the code point. The false result lets EnsureGlyph move on
    // to the next source.
    if (glyph == 0) return false;

    GlyphImage image;
    if (!RenderGlyph(source, glyph, embolden, image)) return false;

    Character character = CharacterFromImage(source, image);
    // Large coverage glyphs get their own mipmapped texture, because the atlas pages hold only
    // unmipmapped images. Any other image that does not fit a page also falls back to its own
    // texture, after a trim that keeps the count of own textures near GlyphTextureBudget.
    const bool mipmapped = !source.useSdf && source.pixelHeight >= MipmapMinPixelHeight;
    if (mipmapped || !PlaceGlyphInAtlas(image.pixels.data(), image.width, image.height, character)) {
        TrimGlyphTextures();
        character.texture = UploadGlyphTexture(image.pixels.data(), image.width, image.height, mipmapped);
    }
    // The new glyph is stamped for the current frame so that eviction cannot drop it in the frame
    // that asked for it.
    MarkGlyphUsed(character);
    Characters.emplace(key, character);
    // Any cached measurement may have skipped this code point before.
    ClearTextMeasureCaches();
    return true;
}

bool EnsureCharacterLoaded(unsigned int codepoint) {
    // The space needs no glyph. Any other code point is loaded under the default family's regular
    // key, which is the bare code point.
    return codepoint == SpaceCodepoint || EnsureGlyph(codepoint, TextFont{}) != nullptr;
}

namespace {

// Glyphs of named families, made from files the registry may since have
// replaced.
void DropNamedFamilyGlyphs() {
    for (auto it = Characters.begin(); it != Characters.end();) {
        // The high 32 bits hold the FontKey. Keys 0 and 1 belong to the default family's two
        // weights, so any value of 2 or more is a named family. Glyphs in the atlas only lose
        // their entry, while glyphs with their own texture also have it deleted.
        const bool named = (it->first >> 32) >= 2;
        if (named && !it->second.inAtlas && it->second.texture != 0) glDeleteTextures(1, &it->second.texture);
        it = named ? Characters.erase(it) : std::next(it);
    }
    ClearTextMeasureCaches();
}

// The family's own file for the weight, or its other weight's file (a bold
// weight drawn from the regular file is thickened); null without either.
FontSource* FamilySource(FamilyFaces& faces, bool bold, bool& embolden) {
    // For example, bold requested with only a regular file returns the regular source with
    // embolden set. Regular requested with only a bold file returns the bold source unthickened.
    FontSource* wanted = bold ? &faces.bold : &faces.regular;
    FontSource* other = bold ? &faces.regular : &faces.bold;
    embolden = false;
    if (wanted->face) return wanted;
    if (!other->face) return nullptr;
    embolden = bold;
    return other;
}

}  // namespace

// Cache hits skip all loading. A miss tries the family's own file first and then each default
// source in order; the first success is stored under this face's key.
const Character* EnsureGlyph(unsigned int codepoint, const TextFont& font) {
    if (codepoint == SpaceCodepoint) return nullptr;
    const std::uint64_t key = GlyphKey(codepoint, font);
    auto found = Characters.find(key);
    if (found == Characters.end()) {
        bool loaded = false;
        if (FamilyFaces* faces = FacesOfFamily(font.family)) {
            bool embolden = false;
            if (FontSource* source = FamilySource(*faces, font.bold, embolden)) {
                loaded = LoadGlyphFromSource(*source, codepoint, key, embolden);
            }
        }
        for (std::size_t i = 0; !loaded && i < FontSources.size(); ++i) {
            // The default fonts get the face's weight as the embolden flag, so bold text drawn in
            // a fallback font is thickened.
            loaded = LoadGlyphFromSource(FontSources[i], codepoint, key, font.bold);
        }
        if (!loaded) return nullptr;
        found = Characters.find(key);
    }
    MarkGlyphUsed(found->second);
    return &found->second;
}

void SyncTextFonts() {
    // Named-family glyphs are dropped only when syncing reports that the registry copy changed.
    if (SyncFontFamilies()) DropNamedFamilyGlyphs();
}

namespace Renderer {

bool RegisterFontSource(const std::string& path, float pixelHeight, bool useSdf) {
    return RegisterFontSourceInternal(path, pixelHeight, useSdf) != nullptr;
}

}  // namespace Renderer
}  // namespace KAVRYN
