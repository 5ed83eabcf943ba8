// Pure geometry behind the renderer's draw calls: no GL, so it can be tested
// and benchmarked on its own. Logical pixels, origin top-left, y down.
#pragma once

#include <vector>

#include "style/types.h"

namespace KAVRYN {

// The 2x2 inverse of a rectangle's scale-then-rotate transform, in the four
// floats uploaded with glUniformMatrix2fv: (c/sx, s/sx, -s/sy, c/sy). Scales
// smaller than 1e-4 in magnitude are pushed out to +-1e-4 so the shape stays
// finite.
void InverseTransformMatrix(const RectTransform& transform, float out[4]);

// Column-major orthographic projection mapping (left, top) to clip (-1, +1)
// and (right, bottom) to (+1, -1).
void OrthoProjection(float left, float right, float top, float bottom, float out[16]);

// Bounding box of the points, (0, 0, 0, 0) for none.
RectFrame PolygonBounds(const std::vector<Point2>& points);

// Triangle list for a simple polygon by ear clipping; falls back to a fan
// from the first point when no ear can be found (e.g. collinear points).
// Fewer than three points give no triangles. `triangles` is overwritten.
void TriangulatePolygon(const std::vector<Point2>& points, std::vector<Point2>& triangles);

// Interleaved (x, y, u, v) for each vertex, uv normalised to `bounds`; an
// axis thinner than 1e-4 gets 0. `out` is overwritten.
void PolygonVertexData(const std::vector<Point2>& vertices, const RectFrame& bounds, std::vector<float>& out);

// Offscreen surfaces are supersampled by area: 2x below 180000 square
// logical pixels, 1.5x below 520000, 1x above.
float SurfaceSupersampleFactor(float width, float height);
void SurfacePixelSize(float width, float height, float dpiScaleX, float dpiScaleY, int& pixelWidth,
                      int& pixelHeight);

// Float to int without overflow for rectangles far off screen; NaN gives 0
// (converting it to int is undefined).
int ToPixel(float v);

// False when any coordinate is NaN or infinite.
bool IsFiniteRect(const RectFrame& rect);

// The part of `bounds` inside `area`; false when nothing is, or when either
// is not finite. Edges of `bounds` inside `area` are kept exactly.
bool VisiblePart(const RectFrame& bounds, const RectFrame& area, RectFrame& out);

// Device-pixel rectangle that a blurred rectangle's bounds cover, clamped to
// the framebuffer; `glY` counts from the bottom. False when nothing of it is
// on screen.
struct PixelRect {
    int left = 0, top = 0, width = 0, height = 0, glY = 0;
};
bool BlurCaptureRect(const RectFrame& bounds, float dpiScaleX, float dpiScaleY, float framebufferWidth,
                     float framebufferHeight, PixelRect& out);

// How an untransformed, unblurred rectangle with a flat fill is drawn
// cheaply. `extent` holds every pixel the rectangle (1 px of anti-aliasing
// beyond its edge) or its shadow (out to the shadow's blur) can colour: the
// general shader gives nothing outside it. `interior` holds the pixels that
// take the plain fill colour (at least 1 px and the corner radius inside
// every edge), shrunk to whole device pixels so the quads around it meet
// exactly; empty when there is none.
struct RectParts {
    RectFrame extent;
    RectFrame interior;
};
RectParts SplitFlatRect(float x, float y, float width, float height, const RectStyle& style, float dpiScaleX,
                        float dpiScaleY);

}  // namespace KAVRYN
