// Font sources and glyph rasterisation.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <utility>

#include "renderer/renderer.h"
#include "renderer/renderer_internal.h"
#include "renderer/text_internal.h"
#include "resources/resource_path.h"

namespace KAVRYN {

std::vector<FontSource> FontSources;
std::unordered_map<unsigned int, Character> Characters;

namespace {

constexpr int SdfMargin = 16;               // texels of distance field around the outline
constexpr unsigned char SdfOnEdge = 120;    // value on the outline
constexpr float SdfPixelDistScale = 7.5f;   // value change per texel of distance
constexpr float MipmapMinPixelHeight = 48;  // coverage glyphs this large are often drawn shrunk
constexpr unsigned int SpaceCodepoint = 32;

std::uint32_t ReadU32(const std::vector<unsigned char>& data, std::size_t at) {
    return (std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16) | (std::uint32_t(data[at + 2]) << 8) |
           std::uint32_t(data[at + 3]);
}

// stb_truetype trusts the table directory; a truncated or corrupt file would
// make it read past the buffer, so every table must lie inside the file.
bool TableDirectoryInBounds(const std::vector<unsigned char>& data, std::size_t offset) {
    const std::size_t size = data.size();
    if (offset > size || size - offset < 12) return false;
    const std::size_t tableCount = (std::size_t(data[offset + 4]) << 8) | data[offset + 5];
    if ((size - offset - 12) / 16 < tableCount) return false;
    for (std::size_t i = 0; i < tableCount; ++i) {
        const std::size_t record = offset + 12 + i * 16;
        const std::uint64_t start = ReadU32(data, record + 8);
        const std::uint64_t length = ReadU32(data, record + 12);
        if (start + length > size) return false;
    }
    return true;
}

bool ReadFile(const std::string& path, std::vector<unsigned char>& data) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    const std::streamoff size = file.tellg();
    if (size <= 0) return false;
    file.seekg(0);
    data.resize(static_cast<std::size_t>(size));
    return static_cast<bool>(file.read(reinterpret_cast<char*>(data.data()), size));
}

GLuint UploadGlyphTexture(const unsigned char* image, int width, int height, bool mipmapped) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, image);
    SetLinearClampSampling(mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    if (mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

}  // namespace

FontSource* RegisterFontSourceInternal(const std::string& path, float pixelHeight, bool useSdf) {
    const std::string resolved = ResolveLocalResourcePath(path);
    if (resolved.empty()) return nullptr;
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
    FontSources.push_back(std::move(source));
    // Measurements that skipped a code point may now find it in this source.
    ClearTextMeasureCaches();
    return &FontSources.back();
}

bool EnsureFontSourceLoaded(FontSource& source) {
    if (source.loaded) return true;
    bool ok = ReadFile(source.path, source.data) && source.data.size() >= 16;
    if (ok) {
        int offset = stbtt_GetFontOffsetForIndex(source.data.data(), 0);
        if (offset < 0) offset = 0;
        ok = TableDirectoryInBounds(source.data, static_cast<std::size_t>(offset)) &&
             stbtt_InitFont(&source.info, source.data.data(), offset) != 0;
    }
    if (!ok) {
        source.data.clear();
        source.data.shrink_to_fit();
        return false;
    }
    source.loaded = true;
    return true;
}

bool LoadCharacterFromSource(FontSource& source, unsigned int codepoint) {
    if (Characters.count(codepoint)) return true;
    if (!EnsureFontSourceLoaded(source)) return false;
    const int glyph = stbtt_FindGlyphIndex(&source.info, static_cast<int>(codepoint));
    if (glyph == 0) return false;

    const float scale = stbtt_ScaleForPixelHeight(&source.info, source.pixelHeight);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    int width = 0, height = 0, xoff = 0, yoff = 0;
    unsigned char* image =
        source.useSdf ? stbtt_GetGlyphSDF(&source.info, scale, glyph, SdfMargin, SdfOnEdge, SdfPixelDistScale,
                                          &width, &height, &xoff, &yoff)
                      : stbtt_GetGlyphBitmapSubpixel(&source.info, scale, scale, 0.0f, 0.0f, glyph, &width, &height,
                                                     &xoff, &yoff);
    if (!image) return false;

    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&source.info, glyph, scale, scale, 0.0f, 0.0f, &x0, &y0, &x1, &y1);
    int advanceWidth = 0, leftSideBearing = 0;
    stbtt_GetGlyphHMetrics(&source.info, glyph, &advanceWidth, &leftSideBearing);

    const bool mipmapped = !source.useSdf && source.pixelHeight >= MipmapMinPixelHeight;
    Character character;
    if (mipmapped || !PlaceGlyphInAtlas(image, width, height, character)) {
        character.texture = UploadGlyphTexture(image, width, height, mipmapped);
    }
    character.bitmapWidth = static_cast<float>(width);
    character.bitmapHeight = static_cast<float>(height);
    character.bearingX = static_cast<float>(xoff);
    character.bearingY = static_cast<float>(yoff);
    character.boxWidth = static_cast<float>(std::max(0, x1 - x0));
    character.boxHeight = static_cast<float>(std::max(0, y1 - y0));
    character.boxX = static_cast<float>(x0);
    character.boxY = static_cast<float>(y0);
    character.advance = static_cast<float>(advanceWidth) * scale;
    character.sourcePixelHeight = source.pixelHeight;
    character.sdf = source.useSdf;
    Characters.emplace(codepoint, character);

    if (source.useSdf) {
        stbtt_FreeSDF(image, nullptr);
    } else {
        stbtt_FreeBitmap(image, nullptr);
    }
    // Any cached measurement may have skipped this code point before.
    ClearTextMeasureCaches();
    return true;
}

bool EnsureCharacterLoaded(unsigned int codepoint) {
    if (codepoint == SpaceCodepoint || Characters.count(codepoint)) return true;
    for (FontSource& source : FontSources) {
        if (LoadCharacterFromSource(source, codepoint)) return true;
    }
    return false;
}

namespace Renderer {

bool RegisterFontSource(const std::string& path, float pixelHeight, bool useSdf) {
    return RegisterFontSourceInternal(path, pixelHeight, useSdf) != nullptr;
}

}  // namespace Renderer
}  // namespace KAVRYN
