// Public interface of the OpenGL 3.3 renderer.
//
// The renderer is a namespace of free functions over one RendererState (GL
// objects, uniform locations; renderer_internal.h) and file-level caches. All coordinates are logical pixels,
// origin top-left, y down; the renderer maps them to device pixels with
// State.dpiScaleX/Y. Every function must be called on the thread that owns the
// current GL context. Widgets and the UI context only ever call these
// functions, never GL directly.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "renderer/text_families.h"
#include "style/types.h"

namespace KAVRYN {

// Logical bounds of the current render target (the window, or the cached
// surface being painted). `top` is the smaller y.
void CurrentProjectionBounds(float& left, float& right, float& top, float& bottom);

namespace Renderer {

// ---- lifetime and frame set-up ----
void Init();
void Shutdown();
void BeginFrame();

// ---- shapes ----
RectFrame MeasureRectBounds(float x, float y, float width, float height, const RectStyle& style);
void DrawRect(float x, float y, float width, float height, const RectStyle& style);
void DrawRect(float x, float y, float width, float height, const Color& color, float rounding, float blurAmount,
              float shadowBlur, float shadowOffsetX, float shadowOffsetY, const Color& shadowColor);
void DrawPolygon(const std::vector<Point2>& points, const Color& color, const RectGradient& gradient,
                 float strokeWidth, const Color& strokeColor);
void DrawPolygon(const std::vector<Point2>& points, const Color& color, float strokeWidth, const Color& strokeColor);
void CaptureBackdrop();

// ---- repaint scheduling and layers ----
void InvalidateAll();
void InvalidateLayer(RenderLayer layer);
bool ShouldRepaint();
void CompositeLayers(const Color& clearColor);

// ---- window frames that repaint only what changed ----
// BeginWindowFrame clears `damage` (logical pixels) to `clearColor`, and
// every later draw into the window stays inside it until EndWindowFrame. The
// rest keeps the earlier frames: in the window's back buffer while its age
// (SetBackBufferAge) is known, the damage then grown by what the frames since
// that buffer was drawn changed; otherwise in a framebuffer of the
// renderer's own that EndWindowFrame copies to the window whole. The whole
// window is repainted when `damage` is null, and when no earlier frame can be
// built on (first frame, new size, InvalidateAll, RepaintAllCachedSurfaces,
// a buffer older than the frames remembered). Returns the region being
// repainted: grown to whole device pixels, or the window.
RectFrame BeginWindowFrame(const Color& clearColor, const RectFrame* damage);
void EndWindowFrame();
// How many frames old the window's back buffer is at the next window frame:
// 1 holds the last frame, n the one n - 1 frames before it, 0 unknown (the
// start value). The host asks the window system before every frame; a
// surface that is never swapped keeps 1.
void SetBackBufferAge(int age);

// ---- cached surfaces ----
// A node's content is painted into a surface of its own when it changed
// (`forceRedraw`), its size changed or the surface is new, and composited at
// `bounds`. A surface keeps only what the current target can show (the
// window, or the enclosing surface), and never exceeds GL_MAX_TEXTURE_SIZE;
// bounds that are empty or not finite draw nothing.
void DrawCachedSurface(const std::string& key, const RectFrame& bounds, bool forceRedraw,
                       const std::function<void()>& draw);

// One node of a run drawn by DrawCachedSurfaces; `key` must outlive the call.
struct CachedSurfaceDraw {
    const std::string* key;
    RectFrame bounds;
    bool forceRedraw;
    std::function<void()> draw;
};
// Consecutive cached nodes, bottom first: each painted as DrawCachedSurface
// would (the stale ones page by page, one framebuffer bind per page), then
// all composited together, one draw call and one bind for each run of
// surfaces that share a page texture.
void DrawCachedSurfaces(const std::vector<CachedSurfaceDraw>& run);
// The same for a frame's nodes, except that a node whose picture changed
// since its last draw (`forceRedraw`, a new size, a stale surface) is drawn
// straight into the target when more than a few nodes of the run changed or
// its surface would need new storage (new or resized); its surface is then
// painted once the node is drawn still. Many changing nodes cost no
// framebuffer switch, and a full redraw no intermediate surfaces.
void DrawNodes(const std::vector<CachedSurfaceDraw>& run);
void ReleaseCachedSurface(const std::string& key);
// Marks every cached surface stale so that each is painted again the next
// time it is drawn. Nodes read palette colours while they paint, so a palette
// change reaches nodes whose declaration did not change only this way.
void RepaintAllCachedSurfaces();

// ---- text (sizes are a scale of the 24 px base size: font size / 24) ----
// `font` picks a registered family and weight (text_families.h); by
// default the default fonts' regular weight.
bool RegisterFontSource(const std::string& path, float pixelHeight, bool useSdf);
void DrawTextStr(const std::string& text, float x, float y, const Color& color, float scale, float rotation,
                 float pivotX, float pivotY, bool hasPivot, const TextFont& font = {});
float MeasureTextWidth(const std::string& text, float scale, const TextFont& font = {});
RectFrame MeasureTextBounds(const std::string& text, float scale, const TextFont& font = {});

}  // namespace Renderer
}  // namespace KAVRYN
