// Font files parsed by FreeType, and glyph images drawn from their outlines.
// FreeType is hardened against hostile files; a file it cannot open, or one
// without scalable outlines, is refused with a reason.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace KAVRYN {

// Files larger than this are refused before reading (the largest CJK
// collections are around 30 MB).
constexpr long long MaxFontFileBytes = 64ll << 20;

// A glyph image and its metrics, in pixels at the requested height, y down
// from the baseline.
struct GlyphImage {
    std::vector<unsigned char> pixels;  // width x height, one byte each
    int width = 0, height = 0;
    int left = 0, top = 0;                    // image top-left relative to the pen
    int boxX0 = 0, boxY0 = 0, boxX1 = 0, boxY1 = 0;  // whole-pixel outline box
    float advance = 0;
};

struct GlyphFieldShape {
    int margin = 16;  // pixels of distance field around the outline box
    float onEdge = 120.0f;
    float levelsPerPixel = 7.5f;
};

class FontFace {
public:
    // Null and `error` set when the file is missing, too large, or not a
    // font with scalable outlines.
    static std::unique_ptr<FontFace> Open(const std::string& path, std::string& error);
    // Same, from bytes the caller keeps alive as long as the face.
    static std::unique_ptr<FontFace> OpenMemory(const unsigned char* data, std::size_t size, std::string& error);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // 0 when the font has no glyph for the code point.
    unsigned GlyphIndex(unsigned codepoint) const;
    // Pixels per font unit so that ascent - descent spans `pixelHeight`.
    float ScaleForPixelHeight(float pixelHeight) const;

    // Anti-aliased coverage of the glyph. False for glyphs without an
    // outline, unreadable ones, and boxes beyond `maxSide` pixels.
    // `embolden` thickens the strokes (and widens the advance by as much) for
    // a bold weight the font has no file of its own for.
    bool RenderCoverage(unsigned glyph, float pixelHeight, int maxSide, GlyphImage& image,
                        bool embolden = false) const;
    // Distance field of the glyph with `shape.margin` pixels around its box.
    bool RenderDistanceField(unsigned glyph, float pixelHeight, int maxSide, GlyphFieldShape shape,
                             GlyphImage& image, bool embolden = false) const;

    struct Impl;

private:
    double LayOut(unsigned glyph, float pixelHeight, int maxSide, int margin, bool embolden, GlyphImage& image) const;
    explicit FontFace(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace KAVRYN
