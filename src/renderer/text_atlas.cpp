// Shelf packing of glyph images into shared single-channel pages, and the
// bounds on how much glyph texture memory stays cached.
#include <algorithm>
#include <vector>

#include "renderer/renderer_internal.h"
#include "renderer/text_internal.h"

namespace KAVRYN {

std::vector<GlyphAtlasPage> GlyphAtlasPages;
int GlyphAtlasPageSize = 1024;
std::size_t GlyphAtlasBudgetBytes = 16u << 20;
std::size_t GlyphTextureBudget = 512;
unsigned GlyphCacheFrame = 1;

namespace {

// Keeps GL_TEXTURE_2D's binding across an upload: a glyph may be created in
// the middle of drawing a line whose page is bound.
class TextureBindingGuard {
public:
    TextureBindingGuard() { glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved_); }
    ~TextureBindingGuard() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(saved_)); }

private:
    GLint saved_ = 0;
};

// Fills a page's texture with zero texels: the gaps between glyphs must read
// as empty.
void ClearPageTexels(const GlyphAtlasPage& page) {
    const std::vector<unsigned char> zeros(static_cast<std::size_t>(page.size) * page.size, 0);
    glBindTexture(GL_TEXTURE_2D, page.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, page.size, page.size, GL_RED, GL_UNSIGNED_BYTE, zeros.data());
}

GlyphAtlasPage CreatePage(int size) {
    GlyphAtlasPage page;
    page.size = size;
    page.cursorX = page.cursorY = GlyphAtlasPadding;
    glGenTextures(1, &page.texture);
    glBindTexture(GL_TEXTURE_2D, page.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    SetLinearClampSampling();
    ClearPageTexels(page);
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

bool Fits(const GlyphAtlasPage& page, int width, int height) {
    const int usable = page.size - 2 * GlyphAtlasPadding;
    return width <= usable && height <= usable;
}

std::size_t AtlasBytes() {
    std::size_t bytes = 0;
    for (const GlyphAtlasPage& page : GlyphAtlasPages) bytes += static_cast<std::size_t>(page.size) * page.size;
    return bytes;
}

// Empties the page and forgets the glyphs on it; they are rasterised again
// when next needed.
void RecyclePage(int index) {
    GlyphAtlasPage& page = GlyphAtlasPages[static_cast<std::size_t>(index)];
    for (auto it = Characters.begin(); it != Characters.end();) {
        it = (it->second.inAtlas && it->second.atlasPage == index) ? Characters.erase(it) : std::next(it);
    }
    page.cursorX = page.cursorY = GlyphAtlasPadding;
    page.shelfHeight = 0;
    ClearPageTexels(page);
}

// The page least recently used before this frame that can hold the image;
// -1 when every such page is in use this frame.
int LeastRecentlyUsedPage(int width, int height) {
    int best = -1;
    for (std::size_t i = 0; i < GlyphAtlasPages.size(); ++i) {
        const GlyphAtlasPage& page = GlyphAtlasPages[i];
        if (page.lastUsedFrame >= GlyphCacheFrame || !Fits(page, width, height)) continue;
        if (best < 0 || page.lastUsedFrame < GlyphAtlasPages[static_cast<std::size_t>(best)].lastUsedFrame) {
            best = static_cast<int>(i);
        }
    }
    return best;
}

// A page with room for the image: the newest page, a new one while the
// budget allows, else the least recently used page emptied.
int PageWithRoom(int width, int height, int& x, int& y) {
    if (!GlyphAtlasPages.empty() && Reserve(GlyphAtlasPages.back(), width, height, x, y)) {
        return static_cast<int>(GlyphAtlasPages.size()) - 1;
    }
    const int size = GlyphAtlasPages.empty() ? std::min(GlyphAtlasFirstPageSize, GlyphAtlasPageSize) : GlyphAtlasPageSize;
    const std::size_t newBytes = static_cast<std::size_t>(GlyphAtlasPageSize) * GlyphAtlasPageSize;
    const int reusable = AtlasBytes() + newBytes > GlyphAtlasBudgetBytes ? LeastRecentlyUsedPage(width, height) : -1;
    if (reusable >= 0) {
        RecyclePage(reusable);
        // Recycled pages move to the back so packing continues on them.
        std::rotate(GlyphAtlasPages.begin() + reusable, GlyphAtlasPages.begin() + reusable + 1, GlyphAtlasPages.end());
        for (auto& entry : Characters) {
            int& page = entry.second.atlasPage;
            if (page > reusable) --page;
        }
    } else {
        GlyphAtlasPages.push_back(CreatePage(Fits(GlyphAtlasPage{0, size}, width, height) ? size : GlyphAtlasPageSize));
    }
    const int index = static_cast<int>(GlyphAtlasPages.size()) - 1;
    return Reserve(GlyphAtlasPages.back(), width, height, x, y) ? index : -1;
}

}  // namespace

void AdvanceGlyphCacheFrame() { ++GlyphCacheFrame; }

void MarkGlyphUsed(Character& character) {
    character.lastUsedFrame = GlyphCacheFrame;
    if (character.inAtlas && character.atlasPage >= 0 &&
        character.atlasPage < static_cast<int>(GlyphAtlasPages.size())) {
        GlyphAtlasPages[static_cast<std::size_t>(character.atlasPage)].lastUsedFrame = GlyphCacheFrame;
    }
}

bool PlaceGlyphInAtlas(const unsigned char* image, int width, int height, Character& character) {
    if (width > GlyphAtlasPageSize - 2 * GlyphAtlasPadding || height > GlyphAtlasPageSize - 2 * GlyphAtlasPadding) {
        return false;
    }
    TextureBindingGuard binding;
    int x = 0, y = 0;
    const int index = PageWithRoom(width, height, x, y);
    if (index < 0) return false;
    const GlyphAtlasPage& page = GlyphAtlasPages[static_cast<std::size_t>(index)];
    glBindTexture(GL_TEXTURE_2D, page.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RED, GL_UNSIGNED_BYTE, image);

    const float size = static_cast<float>(page.size);
    character.texture = page.texture;
    character.u0 = x / size;
    character.v0 = y / size;
    character.u1 = (x + width) / size;
    character.v1 = (y + height) / size;
    character.inAtlas = true;
    character.atlasPage = index;
    return true;
}

void TrimGlyphTextures() {
    std::size_t own = 0;
    for (const auto& entry : Characters) own += entry.second.inAtlas ? 0 : 1;
    if (own <= GlyphTextureBudget) return;
    for (auto it = Characters.begin(); it != Characters.end();) {
        const Character& c = it->second;
        if (!c.inAtlas && c.lastUsedFrame < GlyphCacheFrame) {
            if (c.texture != 0) glDeleteTextures(1, &c.texture);
            it = Characters.erase(it);
        } else {
            ++it;
        }
    }
}

void ReleaseGlyphAtlas() {
    for (const GlyphAtlasPage& page : GlyphAtlasPages) {
        if (page.texture != 0) glDeleteTextures(1, &page.texture);
    }
    GlyphAtlasPages.clear();
}

}  // namespace KAVRYN
