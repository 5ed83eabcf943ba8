// Shelf packing of glyph images into shared single-channel pages.
#include <vector>

#include "renderer/renderer_internal.h"
#include "renderer/text_internal.h"

namespace KAVRYN {

std::vector<GlyphAtlasPage> GlyphAtlasPages;
int GlyphAtlasPageSize = 1024;

namespace {

GlyphAtlasPage CreatePage(int size) {
    GlyphAtlasPage page;
    page.size = size;
    page.cursorX = page.cursorY = GlyphAtlasPadding;
    // Zero texels: the gaps between glyphs must read as empty.
    const std::vector<unsigned char> zeros(static_cast<std::size_t>(size) * size, 0);
    glGenTextures(1, &page.texture);
    glBindTexture(GL_TEXTURE_2D, page.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, zeros.data());
    SetLinearClampSampling();
    glBindTexture(GL_TEXTURE_2D, 0);
    return page;
}

// Reserves width x height texels on the page's current or next shelf.
bool Reserve(GlyphAtlasPage& page, int width, int height, int& x, int& y) {
    if (page.cursorX + width + GlyphAtlasPadding > page.size) {
        page.cursorX = GlyphAtlasPadding;
        page.cursorY += page.shelfHeight + GlyphAtlasPadding;
        page.shelfHeight = 0;
    }
    if (page.cursorX + width + GlyphAtlasPadding > page.size) return false;
    if (page.cursorY + height + GlyphAtlasPadding > page.size) return false;
    x = page.cursorX;
    y = page.cursorY;
    page.cursorX += width + GlyphAtlasPadding;
    if (height > page.shelfHeight) page.shelfHeight = height;
    return true;
}

}  // namespace

bool PlaceGlyphInAtlas(const unsigned char* image, int width, int height, Character& character) {
    const int usable = GlyphAtlasPageSize - 2 * GlyphAtlasPadding;
    if (width > usable || height > usable) return false;

    int x = 0, y = 0;
    if (GlyphAtlasPages.empty() || !Reserve(GlyphAtlasPages.back(), width, height, x, y)) {
        GlyphAtlasPages.push_back(CreatePage(GlyphAtlasPageSize));
        if (!Reserve(GlyphAtlasPages.back(), width, height, x, y)) return false;
    }
    const GlyphAtlasPage& page = GlyphAtlasPages.back();
    glBindTexture(GL_TEXTURE_2D, page.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RED, GL_UNSIGNED_BYTE, image);
    glBindTexture(GL_TEXTURE_2D, 0);

    const float size = static_cast<float>(page.size);
    character.texture = page.texture;
    character.u0 = x / size;
    character.v0 = y / size;
    character.u1 = (x + width) / size;
    character.v1 = (y + height) / size;
    character.inAtlas = true;
    return true;
}

void ReleaseGlyphAtlas() {
    for (const GlyphAtlasPage& page : GlyphAtlasPages) {
        if (page.texture != 0) glDeleteTextures(1, &page.texture);
    }
    GlyphAtlasPages.clear();
}

}  // namespace KAVRYN
