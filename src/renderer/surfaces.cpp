// Repaint scheduling, layer invalidation, the start-of-frame clear, window
// frames that repaint only their damage, and the per-node offscreen surfaces
// that let an unchanged node cost one quad (runs of them composited in one
// draw call per page texture).
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "input/state.h"
#include "renderer/geometry.h"
#include "renderer/renderer.h"
#include "renderer/picture_internal.h"
#include "renderer/renderer_internal.h"

namespace KAVRYN {
namespace {

// Framebuffer of the surface being painted; 0 while drawing to the window.
GLuint ActiveSurfaceFbo = 0;

// Where the last frame is kept for the next one to repaint only its damage.
// The window system tells how old the back buffer is (SetBackBufferAge):
// with age n the frame repaints its damage plus what the last n - 1 frames
// changed, and the whole window when that history is not known. Where the
// age is unknown, frames go to a picture of the renderer's own (repaint into
// it, copy all of it to the window) until it is known again.
constexpr int kDamageHistory = 4;

// Device pixels, bottom-up like glScissor; `active` false for an empty one.
struct WindowScissor {
    bool active = false;
    int x = 0, y = 0, width = 0, height = 0;
};

struct WindowFrames {
    bool inFrame = false;
    bool valid = false;       // the last frame was finished and nothing invalidated it since
    bool usePicture = false;  // the last frame went to the picture
    int age = 0;              // of the back buffer, as the window system last told it
    // What each of the last frames changed, the latest first.
    WindowScissor history[kDamageHistory];
    int historyCount = 0;
    int width = 0, height = 0;
    float logicalWidth = 0.0f, logicalHeight = 0.0f;
};
WindowFrames Frames;

struct WindowPicture {
    GLuint fbo = 0;
    GLuint colour = 0;   // texture
    GLuint stencil = 0;  // renderbuffer: viewport clips with rounded corners
    int width = 0, height = 0;
};
WindowPicture Picture;

// What "the window" means to the draws: the picture's framebuffer during a
// window frame, the default framebuffer otherwise.
GLuint WindowFbo = 0;

// Scissor that bounds every draw into the window; inactive while the whole
// window is drawn.
WindowScissor WindowClip;

// Texel origin of the surface being painted within its texture.
int ActiveSurfaceX = 0, ActiveSurfaceY = 0;

std::vector<float> CompositeVertices;  // reused between runs
GLsizeiptr CompositeVBOCapacity = 0;

int FramebufferPixels(float size) { return std::max(1, static_cast<int>(size)); }

void BindWindowFramebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, WindowFbo);
    glViewport(0, 0, FramebufferPixels(State.framebufferWidth), FramebufferPixels(State.framebufferHeight));
}

void InvalidateBackdrop() {
    Gl.BackdropVersion += 1;
    Gl.BlurCacheValid = false;
    Gl.BackdropCapturePending = true;
}

void CreateSurfaceTexture(GLuint& texture) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    SetLinearClampSampling();
}

void FreeSurfaceStorage(CachedSurface& surface) {
    if (surface.slot.page >= 0) {
        FreeSurfaceSlot(surface.slot);
    } else {
        if (surface.fbo) glDeleteFramebuffers(1, &surface.fbo);
        if (surface.texture) glDeleteTextures(1, &surface.texture);
    }
    surface.slot = SurfaceSlot{};
    surface.texture = surface.fbo = 0;
    surface.pixelWidth = surface.pixelHeight = 0;
    surface.valid = false;
}

// A texture and framebuffer of the surface's own, for surfaces too big for a
// page and for surfaces painted inside another surface (compositing one page
// into itself would read the texels being written).
void CreateOwnStorage(CachedSurface& surface, int pixelWidth, int pixelHeight) {
    CreateSurfaceTexture(surface.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixelWidth, pixelHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &surface.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, surface.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.texture, 0);
    surface.textureSize[0] = pixelWidth;
    surface.textureSize[1] = pixelHeight;
}

// Makes sure the surface has storage of the wanted pixel size: in a page
// unless `ownTexture` or too big for one; new storage invalidates the
// content. A texture of the surface's own that still holds the new size (and
// is not more than four times too big) is painted again in place rather than
// re-specified. Leaves `targetFbo` bound: the framebuffer the surface is
// composited into (the window's, or the enclosing surface's when surfaces
// are nested).
// A surface that already has its storage needs no GL call at all: on
// software GL every texture or framebuffer switch costs tens of
// microseconds, and this runs for every cached node in every frame.
void PrepareSurface(CachedSurface& surface, int pixelWidth, int pixelHeight, bool ownTexture, GLuint targetFbo) {
    const bool own = ownTexture || pixelWidth > kMaxSlotSide || pixelHeight > kMaxSlotSide;
    const bool hasOwn = surface.texture != 0 && surface.slot.page < 0;
    const bool ready = surface.texture != 0 && pixelWidth == surface.pixelWidth &&
                       pixelHeight == surface.pixelHeight && own == hasOwn;
    if (ready) return;
    const long long texels = static_cast<long long>(surface.textureSize[0]) * surface.textureSize[1];
    if (own && hasOwn && pixelWidth <= surface.textureSize[0] && pixelHeight <= surface.textureSize[1] &&
        4LL * pixelWidth * pixelHeight >= texels) {
        surface.pixelWidth = pixelWidth;
        surface.pixelHeight = pixelHeight;
        surface.valid = false;
        return;
    }
    FreeSurfaceStorage(surface);
    if (!own && AllocateSurfaceSlot(pixelWidth, pixelHeight, surface.slot)) {
        SurfacePageOf(surface.slot, surface.texture, surface.fbo, surface.textureSize[0]);
        surface.textureSize[1] = surface.textureSize[0];
    } else {
        surface.slot = SurfaceSlot{};
        CreateOwnStorage(surface, pixelWidth, pixelHeight);
    }
    surface.pixelWidth = pixelWidth;
    surface.pixelHeight = pixelHeight;
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
}

struct SurfaceTarget {
    bool active;
    RectFrame bounds;
    int width, height;
    GLuint fbo;
    int x, y;  // texel origin within the framebuffer
};

SurfaceTarget CurrentTarget() {
    return {Gl.ActiveCustomSurface,       Gl.ActiveCustomSurfaceBounds, Gl.ActiveCustomSurfaceWidth,
            Gl.ActiveCustomSurfaceHeight, ActiveSurfaceFbo,               ActiveSurfaceX,
            ActiveSurfaceY};
}

void MakeTargetCurrent(const SurfaceTarget& target) {
    Gl.ActiveCustomSurface = target.active;
    Gl.ActiveCustomSurfaceBounds = target.bounds;
    Gl.ActiveCustomSurfaceWidth = target.width;
    Gl.ActiveCustomSurfaceHeight = target.height;
    ActiveSurfaceFbo = target.fbo;
    ActiveSurfaceX = target.x;
    ActiveSurfaceY = target.y;
}

// Binds the target that was current before a surface was painted: the
// window normally, the enclosing surface when surfaces are nested.
void RebindTarget(const SurfaceTarget& target) {
    if (target.active && target.fbo != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(target.x, target.y, target.width, target.height);
    } else {
        BindWindowFramebuffer();
    }
}

// A surface whose content must be painted before the run is composited.
struct SurfacePaint {
    CachedSurface* surface;
    const std::function<void()>* draw;
};

// Paints every surface of the list, grouped by framebuffer (a page holds
// many): one bind per page instead of a round trip per surface, since
// software GL finishes the whole scene at every change of framebuffer. Leaves
// `previous` bound and current.
void PaintSurfaces(std::vector<SurfacePaint>& paints, const SurfaceTarget& previous) {
    if (paints.empty()) return;
    std::stable_sort(paints.begin(), paints.end(),
                     [](const SurfacePaint& a, const SurfacePaint& b) { return a.surface->fbo < b.surface->fbo; });
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    for (const SurfacePaint& paint : paints) {
        CachedSurface& surface = *paint.surface;
        const SurfaceTarget own{true,        surface.bounds, surface.pixelWidth, surface.pixelHeight,
                                surface.fbo, surface.slot.x, surface.slot.y};
        MakeTargetCurrent(own);
        RebindTarget(own);  // a no-op bind while the page stays the same
        ApplyTargetClip();
        glClear(GL_COLOR_BUFFER_BIT);
        Gl.CurrentActiveProgram = 0;
        Renderer::BeginFrame();
        (*paint.draw)();
        surface.valid = true;
        // A nested run may have cleared it: the next surface clears its own.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
    Gl.CurrentActiveProgram = 0;
    MakeTargetCurrent(previous);
    RebindTarget(previous);
    Renderer::BeginFrame();
}

// (Re)creates the picture at the framebuffer's size. False when the
// framebuffer cannot be made.
bool EnsureWindowPicture(int width, int height) {
    if (Picture.fbo != 0 && Picture.width == width && Picture.height == height) return true;
    if (Picture.fbo == 0) {
        glGenFramebuffers(1, &Picture.fbo);
        glGenTextures(1, &Picture.colour);
        glGenRenderbuffers(1, &Picture.stencil);
    }
    glBindTexture(GL_TEXTURE_2D, Picture.colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, Picture.stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, Picture.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Picture.colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, Picture.stencil);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Picture.width = width;
    Picture.height = height;
    return complete;
}

// Smallest device rectangle holding both; an empty one adds nothing.
WindowScissor Union(const WindowScissor& a, const WindowScissor& b) {
    if (a.width <= 0 || a.height <= 0) return b;
    if (b.width <= 0 || b.height <= 0) return a;
    const int left = std::min(a.x, b.x), bottom = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width), top = std::max(a.y + a.height, b.y + b.height);
    return {true, left, bottom, right - left, top - bottom};
}

void RememberChange(const WindowScissor& changed) {
    for (int i = kDamageHistory - 1; i > 0; --i) Frames.history[i] = Frames.history[i - 1];
    Frames.history[0] = changed;
    Frames.historyCount = std::min(Frames.historyCount + 1, kDamageHistory);
}

// Whether the target of this frame holds a frame this one can build on:
// the picture holds the last one; the back buffer one `age` frames old,
// whose changes since are in the history. Picks the target first.
bool LastFrameKept(int width, int height) {
    const bool sameSize = Frames.width == width && Frames.height == height &&
                          Frames.logicalWidth == State.screenWidth && Frames.logicalHeight == State.screenHeight;
    const bool wasPicture = Frames.usePicture;
    Frames.usePicture = Frames.age <= 0 && EnsureWindowPicture(width, height);
    bool kept = Frames.valid && sameSize && wasPicture == Frames.usePicture;
    if (!Frames.usePicture) kept = kept && Frames.age >= 1 && Frames.age - 1 <= Frames.historyCount;
    Frames.width = width;
    Frames.height = height;
    Frames.logicalWidth = State.screenWidth;
    Frames.logicalHeight = State.screenHeight;
    return kept;
}

// Logical rectangle to whole device pixels covering it, clamped to the
// framebuffer, y counted from the bottom as glScissor wants it. Nothing for
// an empty or non-finite rectangle.
WindowScissor DeviceRect(const RectFrame& r, int width, int height) {
    WindowScissor out;
    out.active = true;
    if (!IsFiniteRect(r) || r.width <= 0.0f || r.height <= 0.0f) return out;
    const float sx = std::max(1e-4f, State.dpiScaleX), sy = std::max(1e-4f, State.dpiScaleY);
    const int left = std::clamp(ToPixel(std::floor(r.x * sx)), 0, width);
    const int right = std::clamp(ToPixel(std::ceil((r.x + r.width) * sx)), 0, width);
    const int top = std::clamp(ToPixel(std::floor(r.y * sy)), 0, height);
    const int bottom = std::clamp(ToPixel(std::ceil((r.y + r.height) * sy)), 0, height);
    out.x = left;
    out.y = height - bottom;
    out.width = std::max(0, right - left);
    out.height = std::max(0, bottom - top);
    return out;
}

RectFrame LogicalRect(const WindowScissor& px, int height) {
    const float sx = std::max(1e-4f, State.dpiScaleX), sy = std::max(1e-4f, State.dpiScaleY);
    return {px.x / sx, (height - px.y - px.height) / sy, px.width / sx, px.height / sy};
}

bool Near(float a, float b) { return std::fabs(a - b) <= 1e-4f; }

// The part of `bounds` a surface keeps: what the current target can show,
// no larger than a texture may be. Its size in texture pixels goes to
// pixelWidth/Height. False when nothing of it can be seen.
bool SurfaceArea(const RectFrame& bounds, RectFrame& area, int& pixelWidth, int& pixelHeight) {
    RectFrame target;
    CurrentProjectionBounds(target.x, target.width, target.y, target.height);
    target.width -= target.x;
    target.height -= target.y;
    if (!VisiblePart(bounds, target, area)) return false;
    SurfacePixelSize(area.width, area.height, State.dpiScaleX, State.dpiScaleY, pixelWidth, pixelHeight);
    pixelWidth = std::min(pixelWidth, Gl.MaxTextureSize);
    pixelHeight = std::min(pixelHeight, Gl.MaxTextureSize);
    return true;
}

// A node's picture changed since its surface was last drawn when its content
// changed, its surface was marked stale, its size changed, or the part of it
// that is kept moved within the node. Moving a whole surface changes nothing.
bool ContentChanged(const CachedSurface& surface, const RectFrame& bounds, const RectFrame& area, bool forceRedraw) {
    if (forceRedraw || surface.stale) return true;
    const RectFrame& was = surface.nodeBounds;
    const RectFrame& kept = surface.bounds;
    return !Near(was.width, bounds.width) || !Near(was.height, bounds.height) ||
           !Near(kept.width, area.width) || !Near(kept.height, area.height) ||
           !Near(kept.x - was.x, area.x - bounds.x) || !Near(kept.y - was.y, area.y - bounds.y);
}

// One item of a run as it will be drawn: from its surface, or live.
struct PlacedItem {
    const CachedSurface* surface;       // null: drawn live
    const std::function<void()>* draw;  // for a live item
};

// What a visible item of a run needs, worked out before anything is drawn.
struct ItemPlan {
    const Renderer::CachedSurfaceDraw* item;
    CachedSurface* surface;
    RectFrame area;
    int pixelWidth, pixelHeight;
    bool changed;
};

// More changed nodes than this in one run are drawn live rather than each
// painted into its surface first.
constexpr int kFewChangedNodes = 4;

// Works out the plan of one item; false when nothing of it can be seen.
bool PlanItem(const Renderer::CachedSurfaceDraw& item, ItemPlan& plan) {
    RectFrame area;
    int pixelWidth = 1, pixelHeight = 1;
    if (item.bounds.width <= 0.0f || item.bounds.height <= 0.0f || !item.draw || item.key == nullptr ||
        !SurfaceArea(item.bounds, area, pixelWidth, pixelHeight)) {
        // A changed node out of sight must not show stale content later.
        auto found = item.key ? CachedSurfaces.find(*item.key) : CachedSurfaces.end();
        if (found != CachedSurfaces.end() && item.forceRedraw) found->second.valid = false;
        return false;
    }
    CachedSurface& surface = CachedSurfaces[*item.key];
    plan = {&item, &surface, area, pixelWidth, pixelHeight,
            ContentChanged(surface, item.bounds, area, item.forceRedraw)};
    return true;
}

// A changed node is drawn live when `liveWhenChanged` and either many nodes
// of its run changed or its surface's storage has another size (a resized
// node): painting a surface that is composited at once costs more than the
// live draw. Its surface then stays stale, its storage kept, until the node
// is drawn still. Otherwise the surface is queued for painting when stale.
void PlaceItem(const ItemPlan& plan, const SurfaceTarget& target, bool liveWhenChanged, int changedInRun,
               std::vector<PlacedItem>& placed, std::vector<SurfacePaint>& paints) {
    CachedSurface& surface = *plan.surface;
    const bool resized = surface.texture != 0 &&
                         (surface.pixelWidth != plan.pixelWidth || surface.pixelHeight != plan.pixelHeight);
    surface.stale = false;
    surface.bounds = plan.area;
    surface.nodeBounds = plan.item->bounds;
    if (liveWhenChanged && plan.changed && (changedInRun > kFewChangedNodes || resized)) {
        surface.valid = false;
        placed.push_back({nullptr, &plan.item->draw});
        return;
    }
    PrepareSurface(surface, plan.pixelWidth, plan.pixelHeight, target.active,
                   target.active ? target.fbo : WindowFbo);
    if (plan.changed || !surface.valid) paints.push_back({&surface, &plan.item->draw});
    placed.push_back({&surface, nullptr});
}

// Two triangles of (x, y, u, v, min u, min v, max u, max v) over the
// surface's bounds; the top edge samples the top of
// its texels, which is the larger v (the texture is bottom-up).
void AppendQuad(const CachedSurface& s, std::vector<float>& out) {
    const float tw = static_cast<float>(s.textureSize[0]), th = static_cast<float>(s.textureSize[1]);
    const float u0 = s.slot.x / tw, u1 = (s.slot.x + s.pixelWidth) / tw;
    const float v0 = s.slot.y / th, v1 = (s.slot.y + s.pixelHeight) / th;
    const float limits[4] = {u0 + 0.5f / tw, v0 + 0.5f / th, u1 - 0.5f / tw, v1 - 0.5f / th};
    const RectFrame& r = s.bounds;
    const float l = r.x, t = r.y, rt = r.x + r.width, b = r.y + r.height;
    const float corners[6][4] = {{l, t, u0, v1}, {rt, t, u1, v1}, {rt, b, u1, v0},
                                 {l, t, u0, v1}, {rt, b, u1, v0}, {l, b, u0, v0}};
    for (const auto& corner : corners) {
        out.insert(out.end(), std::begin(corner), std::end(corner));
        out.insert(out.end(), std::begin(limits), std::end(limits));
    }
}

void UploadCompositeVertices() {
    glBindBuffer(GL_ARRAY_BUFFER, Gl.CompositeVBO);
    const auto bytes = static_cast<GLsizeiptr>(CompositeVertices.size() * sizeof(float));
    if (bytes > CompositeVBOCapacity) {
        glBufferData(GL_ARRAY_BUFFER, bytes, CompositeVertices.data(), GL_DYNAMIC_DRAW);
        CompositeVBOCapacity = bytes;
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, CompositeVertices.data());
    }
}

// Composites the surfaces in order, one draw call for each run of surfaces
// on the same texture (a page, or a texture of a surface's own).
void CompositeSurfaces(const std::vector<const CachedSurface*>& surfaces) {
    if (surfaces.empty()) return;
    CompositeVertices.clear();
    for (const CachedSurface* surface : surfaces) AppendQuad(*surface, CompositeVertices);

    float projection[16];
    CurrentProjectionMatrix(projection);
    UseProgramIfNeeded(Gl.CompositeProgram);
    glUniformMatrix4fv(Gl.loc[Uniform::CompositeProjection], 1, GL_FALSE, projection);
    glBindVertexArray(Gl.CompositeVAO);
    UploadCompositeVertices();
    glActiveTexture(GL_TEXTURE0);
    // The surfaces started transparent and were blended into with
    // EnableStandardBlending, so their colour is premultiplied by alpha.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    std::size_t first = 0;
    while (first < surfaces.size()) {
        const GLuint texture = surfaces[first]->texture;
        std::size_t end = first + 1;
        while (end < surfaces.size() && surfaces[end]->texture == texture) ++end;
        glBindTexture(GL_TEXTURE_2D, texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first * 6), static_cast<GLsizei>((end - first) * 6));
        first = end;
    }
    EnableStandardBlending();
}

// Places every item, paints the stale surfaces page by page, then draws the
// items in order: runs of surfaces composited together, live items between.
// Local lists: a surface painted here may draw a nested run.
void DrawRun(const std::vector<Renderer::CachedSurfaceDraw>& run, bool liveWhenChanged) {
    std::vector<ItemPlan> plans;
    plans.reserve(run.size());
    int changed = 0;
    for (const Renderer::CachedSurfaceDraw& item : run) {
        ItemPlan plan;
        if (!PlanItem(item, plan)) continue;
        plans.push_back(plan);
        changed += plan.changed ? 1 : 0;
    }
    std::vector<PlacedItem> placed;
    std::vector<SurfacePaint> paints;
    placed.reserve(plans.size());
    const SurfaceTarget target = CurrentTarget();
    for (const ItemPlan& plan : plans) PlaceItem(plan, target, liveWhenChanged, changed, placed, paints);
    PaintSurfaces(paints, target);

    std::vector<const CachedSurface*> surfaces;
    surfaces.reserve(placed.size());
    for (const PlacedItem& item : placed) {
        if (item.surface != nullptr) {
            surfaces.push_back(item.surface);
            continue;
        }
        CompositeSurfaces(surfaces);
        surfaces.clear();
        (*item.draw)();
    }
    CompositeSurfaces(surfaces);
    Gl.CurrentActiveProgram = 0;
}

}  // namespace

namespace Renderer {

void InvalidateAll() {
    InvalidateBackdrop();
    Frames.valid = false;
    State.requests.frameNow();
}

void InvalidateLayer(RenderLayer layer) {
    if (layer == RenderLayer::Backdrop) InvalidateBackdrop();
    State.requests.frameNow();
}

bool ShouldRepaint() { return State.requests.frameWanted(); }

void CompositeLayers(const Color& clearColor) {
    WindowClip.active = false;
    BindWindowFramebuffer();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT);
    EnableStandardBlending();
    Gl.CurrentActiveProgram = 0;
}

void SetBackBufferAge(int age) { Frames.age = std::max(0, age); }

RectFrame BeginWindowFrame(const Color& clearColor, const RectFrame* damage) {
    const int width = FramebufferPixels(State.framebufferWidth), height = FramebufferPixels(State.framebufferHeight);
    const bool kept = LastFrameKept(width, height);
    RectFrame repaint{0.0f, 0.0f, State.screenWidth, State.screenHeight};
    WindowScissor changed{true, 0, 0, width, height};
    WindowClip = WindowScissor{};
    if (damage != nullptr && kept) {
        changed = DeviceRect(*damage, width, height);
        WindowClip = changed;
        if (!Frames.usePicture) {
            for (int i = 0; i < Frames.age - 1; ++i) WindowClip = Union(WindowClip, Frames.history[i]);
        }
        repaint = LogicalRect(WindowClip, height);
    }
    if (!Frames.usePicture) RememberChange(changed);
    Frames.inFrame = true;
    Frames.valid = false;
    WindowFbo = Frames.usePicture ? Picture.fbo : 0;
    BindWindowFramebuffer();
    glDisable(GL_DEPTH_TEST);
    ApplyTargetClip();
    glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT);
    EnableStandardBlending();
    Gl.CurrentActiveProgram = 0;
    return repaint;
}

void EndWindowFrame() {
    if (!Frames.inFrame) return;
    Frames.inFrame = false;
    WindowClip = WindowScissor{};
    glDisable(GL_SCISSOR_TEST);
    if (WindowFbo != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, Picture.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, Picture.width, Picture.height, 0, 0, Picture.width, Picture.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        WindowFbo = 0;
        BindWindowFramebuffer();
    }
    Frames.valid = true;
}

void DrawCachedSurfaces(const std::vector<CachedSurfaceDraw>& run) { DrawRun(run, false); }

void DrawNodes(const std::vector<CachedSurfaceDraw>& run) { DrawRun(run, true); }

void DrawCachedSurface(const std::string& key, const RectFrame& bounds, bool forceRedraw,
                       const std::function<void()>& draw) {
    DrawCachedSurfaces({CachedSurfaceDraw{&key, bounds, forceRedraw, draw}});
}

void RepaintAllCachedSurfaces() {
    for (auto& entry : CachedSurfaces) entry.second.stale = true;
    Frames.valid = false;
}

void ReleaseCachedSurface(const std::string& key) {
    auto it = CachedSurfaces.find(key);
    if (it == CachedSurfaces.end()) return;
    DeleteSurface(it->second);
    CachedSurfaces.erase(it);
}

}  // namespace Renderer

void DeleteSurface(CachedSurface& surface) {
    FreeSurfaceStorage(surface);
    surface = CachedSurface{};
}

bool WindowFramesInPicture() { return Frames.usePicture; }

void ApplyTargetClip() {
    if (Gl.ActiveCustomSurface) {
        // A surface is painted whole: viewport clips apply when it is composited.
        glEnable(GL_SCISSOR_TEST);
        glScissor(ActiveSurfaceX, ActiveSurfaceY, Gl.ActiveCustomSurfaceWidth, Gl.ActiveCustomSurfaceHeight);
        glDisable(GL_STENCIL_TEST);
        return;
    }
    const DeviceScissor damage{WindowClip.x, WindowClip.y, WindowClip.width, WindowClip.height};
    ApplyViewportClip(WindowClip.active ? &damage : nullptr);
}

void ReleaseWindowPicture() {
    if (Picture.fbo) glDeleteFramebuffers(1, &Picture.fbo);
    if (Picture.colour) glDeleteTextures(1, &Picture.colour);
    if (Picture.stencil) glDeleteRenderbuffers(1, &Picture.stencil);
    Picture = WindowPicture{};
    Frames = WindowFrames{};
    WindowFbo = 0;
    WindowClip = WindowScissor{};
    ActiveSurfaceFbo = 0;
    ActiveSurfaceX = ActiveSurfaceY = 0;
    CompositeVertices.clear();
    CompositeVertices.shrink_to_fit();
    CompositeVBOCapacity = 0;
}

}  // namespace KAVRYN
