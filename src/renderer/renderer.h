// Public interface of the OpenGL 3.3 renderer.
//
// The renderer is a namespace of free functions over file-level globals (GL
// objects, uniform locations, caches). All coordinates are logical pixels,
// origin top-left, y down; the renderer maps them to device pixels with
// State.dpiScaleX/Y. Every function must be called on the thread that owns the
// current GL context. Widgets and the UI context only ever call these
// functions, never GL directly.
#pragma once

#include <functional>
#include <string>
#include <vector>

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
void RequestRepaint(float seconds);
void InvalidateAll();
void InvalidateLayer(RenderLayer layer);
bool ShouldRepaint();
void CompositeLayers(const Color& clearColor);

// ---- cached surfaces ----
void DrawCachedSurface(const std::string& key, const RectFrame& bounds, bool forceRedraw,
                       const std::function<void()>& draw);
void ReleaseCachedSurface(const std::string& key);
// Marks every cached surface stale so that each is painted again the next
// time it is drawn. Nodes read palette colours while they paint, so a palette
// change reaches nodes whose declaration did not change only this way.
void RepaintAllCachedSurfaces();

// ---- text (sizes are a scale of the 24 px base size: font size / 24) ----
bool RegisterFontSource(const std::string& path, float pixelHeight, bool useSdf);
void DrawTextStr(const std::string& text, float x, float y, const Color& color, float scale, float rotation,
                 float pivotX, float pivotY, bool hasPivot);
float MeasureTextWidth(const std::string& text, float scale);
RectFrame MeasureTextBounds(const std::string& text, float scale);

}  // namespace Renderer
}  // namespace KAVRYN
