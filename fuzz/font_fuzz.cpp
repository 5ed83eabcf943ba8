// Font loading and glyph rasterising on arbitrary bytes: the face is opened
// from memory, and the first code points of a few scripts are drawn both as
// coverage and as distance fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "renderer/font_face.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto face = KAVRYN::FontFace::OpenMemory(data, size, error);
    if (!face) return 0;
    const unsigned codepoints[] = {'A', 'g', '@', 0x4E2D, 0xF015, 0x10FFFF};
    for (unsigned codepoint : codepoints) {
        const unsigned glyph = face->GlyphIndex(codepoint);
        KAVRYN::GlyphImage image;
        face->RenderCoverage(glyph, 24.0f, 96, image);
        face->RenderDistanceField(glyph, 24.0f, 96, KAVRYN::GlyphFieldShape{}, image);
    }
    return 0;
}
