// Page textures shared by the small cached surfaces, so that a run of them
// is composited from one texture in one draw call. Each page is cut into
// shelves (rows of one height) and a shelf into slots left to right; a freed
// slot is reused by a surface no wider, and a shelf whose slots are all free
// starts over.
#include <algorithm>
#include <vector>

#include "renderer/renderer_internal.h"

namespace KAVRYN {
namespace {

constexpr int kFirstPageSize = 512;  // a small application needs no more
constexpr int kPageSize = 1024;      // every GL 3.3 driver has textures this big
constexpr int kGap = 1;              // texels between slots
constexpr int kShelfStep = 8;        // shelf heights are multiples of this

struct FreeSpan {
    int x, width;
};

struct Shelf {
    int y = 0, height = 0;
    int cursor = 0;  // first texel never handed out
    int used = 0;    // slots handed out and not freed
    std::vector<FreeSpan> freed;
};

struct Page {
    GLuint texture = 0, fbo = 0;
    int size = 0;
    int top = 0;  // first row no shelf covers
    std::vector<Shelf> shelves;
};

std::vector<Page> Pages;

bool CreatePage(int size, Page& page) {
    page.size = size;
    glGenTextures(1, &page.texture);
    glBindTexture(GL_TEXTURE_2D, page.texture);
    SetLinearClampSampling();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &page.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, page.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, page.texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return complete;
}

// A shelf only takes rows up to half again its height, so short surfaces do
// not waste tall shelves.
bool ShelfFits(const Shelf& shelf, int height) { return shelf.height >= height && shelf.height <= height + height / 2 + kShelfStep; }

bool TakeFromShelf(Shelf& shelf, int width, int pageSize, int& x) {
    for (auto span = shelf.freed.begin(); span != shelf.freed.end(); ++span) {
        if (span->width < width) continue;
        x = span->x;
        span->x += width;
        span->width -= width;
        if (span->width == 0) shelf.freed.erase(span);
        ++shelf.used;
        return true;
    }
    if (shelf.cursor + width > pageSize) return false;
    x = shelf.cursor;
    shelf.cursor += width;
    ++shelf.used;
    return true;
}

bool TakeFromPage(Page& page, int pageIndex, int width, int height, SurfaceSlot& slot) {
    const int paddedWidth = width + kGap;
    const int shelfHeight = (height + kGap + kShelfStep - 1) / kShelfStep * kShelfStep;
    int x = 0;
    for (std::size_t i = 0; i < page.shelves.size(); ++i) {
        Shelf& shelf = page.shelves[i];
        if (!ShelfFits(shelf, shelfHeight) || !TakeFromShelf(shelf, paddedWidth, page.size, x)) continue;
        slot = {pageIndex, static_cast<int>(i), x, shelf.y, width, height};
        return true;
    }
    if (page.top + shelfHeight > page.size || paddedWidth > page.size) return false;
    Shelf shelf;
    shelf.y = page.top;
    shelf.height = shelfHeight;
    page.top += shelfHeight;
    TakeFromShelf(shelf, paddedWidth, page.size, x);
    page.shelves.push_back(shelf);
    slot = {pageIndex, static_cast<int>(page.shelves.size()) - 1, x, shelf.y, width, height};
    return true;
}

}  // namespace

bool AllocateSurfaceSlot(int width, int height, SurfaceSlot& slot) {
    if (width <= 0 || height <= 0 || width > kMaxSlotSide || height > kMaxSlotSide) return false;
    for (std::size_t i = 0; i < Pages.size(); ++i) {
        if (TakeFromPage(Pages[i], static_cast<int>(i), width, height, slot)) return true;
    }
    Page page;
    const bool complete = CreatePage(Pages.empty() ? kFirstPageSize : kPageSize, page);
    Pages.push_back(page);
    return complete && TakeFromPage(Pages.back(), static_cast<int>(Pages.size()) - 1, width, height, slot);
}

void FreeSurfaceSlot(const SurfaceSlot& slot) {
    if (slot.page < 0 || slot.page >= static_cast<int>(Pages.size())) return;
    Page& page = Pages[slot.page];
    if (slot.shelf < 0 || slot.shelf >= static_cast<int>(page.shelves.size())) return;
    Shelf& shelf = page.shelves[slot.shelf];
    shelf.freed.push_back({slot.x, slot.width + kGap});
    if (--shelf.used <= 0) {
        shelf.used = 0;
        shelf.cursor = 0;
        shelf.freed.clear();
    }
}

void SurfacePageOf(const SurfaceSlot& slot, GLuint& texture, GLuint& fbo, int& size) {
    const Page& page = Pages.at(static_cast<std::size_t>(slot.page));
    texture = page.texture;
    fbo = page.fbo;
    size = page.size;
}

std::size_t SurfacePageCount() { return Pages.size(); }

void ReleaseSurfacePages() {
    for (Page& page : Pages) {
        if (page.fbo) glDeleteFramebuffers(1, &page.fbo);
        if (page.texture) glDeleteTextures(1, &page.texture);
    }
    Pages.clear();
}

}  // namespace KAVRYN
