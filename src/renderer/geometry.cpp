/*
 * Computes the renderer's geometry on the CPU: transform and projection matrices, polygon bounds,
 * triangulation and vertex data, supersampled surface sizes, and clipped or pixel-snapped
 * rectangles. A polygon goes through PolygonBounds, TriangulatePolygon and PolygonVertexData in
 * turn, and the uv coordinates of the last are taken relative to the bounds of the first.
 * TriangulatePolygon keeps one static index buffer that every call reuses. Float-to-int
 * conversions go through ToPixel, so huge or NaN values still give a defined int.
 */
#include "renderer/geometry.h"

#include <algorithm>
#include <cmath>

namespace KAVRYN {

namespace {

// Keeps the sign of a near-zero scale but raises its magnitude to 1e-4, so the divisions in
// InverseTransformMatrix stay finite; an exact 0 becomes +1e-4.
float AwayFromZero(float scale) {
    if (std::fabs(scale) >= 1e-4f) return scale;
    return scale < 0.0f ? -1e-4f : 1e-4f;
}

float Cross(const Point2& a, const Point2& b) { return a.x * b.y - a.y * b.x; }
Point2 Sub(const Point2& a, const Point2& b) { return {a.x - b.x, a.y - b.y}; }


// Shoelace sum over each edge, with the last point wrapping to the first. E.g. (0,0),(1,0),(1,1)
// sums 0 + 1 + 0 = 1, giving +0.5; the reverse order gives -0.5.
float SignedArea(const std::vector<Point2>& p) {
    const size_t n = p.size();
    float sum = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const Point2& a = p[i];
        const Point2& b = p[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return 0.5f * sum;
}

// Inside or on the border: the three edge crosses are not of mixed sign.
bool InTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c) {
    const float d1 = Cross(Sub(a, p), Sub(b, p));
    const float d2 = Cross(Sub(b, p), Sub(c, p));
    const float d3 = Cross(Sub(c, p), Sub(a, p));
    // A cross of exactly zero counts as neither sign, so a point on an edge line cannot make the
    // signs mixed.
    const bool hasNeg = d1 < 0.0f || d2 < 0.0f || d3 < 0.0f;
    const bool hasPos = d1 > 0.0f || d2 > 0.0f || d3 > 0.0f;
    return !(hasNeg && hasPos);
}

// Vertex idx[i] is an ear when its turn matches the polygon's winding and no other still-remaining
// vertex lies inside or on the triangle prev, cur, next. Vertices already clipped away are not
// tested.
bool IsEar(const std::vector<Point2>& p, const std::vector<int>& idx, size_t i, bool counterClockwise) {
    const size_t m = idx.size();
    const int prev = idx[(i + m - 1) % m], cur = idx[i], next = idx[(i + 1) % m];
    const Point2 &a = p[prev], &b = p[cur], &c = p[next];
    // Cross of (b - a) and (c - a); it is zero for collinear triples, which count as not convex,
    // so such a vertex is never clipped.
    const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    const bool convex = counterClockwise ? cross > 0.0f : cross < 0.0f;
    if (!convex) return false;
    for (int k : idx) {
        if (k == prev || k == cur || k == next) continue;
        if (InTriangle(p[k], a, b, c)) return false;
    }
    return true;
}

// Triangles (p0, p[k-1], p[k]) for each k from 2, so n points give n - 2 triangles. Clearing `out`
// first drops any ears already emitted.
void Fan(const std::vector<Point2>& p, std::vector<Point2>& out) {
    out.clear();
    for (size_t k = 2; k < p.size(); ++k) {
        out.push_back(p[0]);
        out.push_back(p[k - 1]);
        out.push_back(p[k]);
    }
}

}  // namespace

// Rotation is given in degrees. Each row of the rotation is divided by its own axis scale, giving
// the inverse of scaling followed by rotating.
void InverseTransformMatrix(const RectTransform& transform, float out[4]) {
    const float sx = AwayFromZero(transform.scaleX);
    const float sy = AwayFromZero(transform.scaleY);
    const float theta = transform.rotation * kDegreesToRadians;
    const float s = std::sin(theta), c = std::cos(theta);
    out[0] = c / sx;
    out[1] = s / sx;
    out[2] = -s / sy;
    out[3] = c / sy;
}

// Only the scale and translation entries are set; z is negated and w stays 1. E.g. left 0, right
// 800: x = 800 maps to 2/800 * 800 - 800/800 = +1. Left must differ from right and top from
// bottom.
void OrthoProjection(float left, float right, float top, float bottom, float out[16]) {
    std::fill(out, out + 16, 0.0f);
    out[0] = 2.0f / (right - left);
    out[5] = 2.0f / (top - bottom);
    out[10] = -1.0f;
    out[12] = -(right + left) / (right - left);
    out[13] = -(top + bottom) / (top - bottom);
    out[15] = 1.0f;
}

RectFrame PolygonBounds(const std::vector<Point2>& points) {
    if (points.empty()) return {};
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const Point2& q : points) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    // Width and height are the spans max - min, so collinear points give a zero-thick box.
    return {minX, minY, maxX - minX, maxY - minY};
}

void TriangulatePolygon(const std::vector<Point2>& points, std::vector<Point2>& triangles) {
    triangles.clear();
    const size_t n = points.size();
    if (n < 3) return;
    if (n == 3) {
        // A lone triangle is copied as given, whatever its winding.
        triangles.assign(points.begin(), points.end());
        return;
    }
    // Kept between calls: polygons are re-triangulated every frame.
    static std::vector<int> idx;
    // Entries of idx are point indices still in the polygon; clipping an ear erases its entry.
    idx.resize(n);
    for (size_t i = 0; i < n; ++i) idx[i] = static_cast<int>(i);
    // The winding decides which sign of cross counts as convex; a zero area is taken as
    // counter-clockwise.
    const bool counterClockwise = SignedArea(points) >= 0.0f;

    // Each round clips exactly one ear, falls back or returns, so n - 3 rounds reach the last
    // triangle; n * n only caps the loop.
    for (size_t round = 0; round < n * n; ++round) {
        bool found = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            if (!IsEar(points, idx, i, counterClockwise)) continue;
            const size_t m = idx.size();
            triangles.push_back(points[idx[(i + m - 1) % m]]);
            triangles.push_back(points[idx[i]]);
            triangles.push_back(points[idx[(i + 1) % m]]);
            // Erasing shifts the later entries, which is why the scan breaks and starts again from
            // index 0 next round.
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            found = true;
            break;
        }
        // No ear among the remaining vertices: the whole polygon is redone as a fan, replacing the
        // triangles emitted so far.
        if (!found) {
            Fan(points, triangles);
            return;
        }
        // The last three remaining vertices form the final triangle, so a polygon of n points
        // yields n - 2 triangles in all.
        if (idx.size() == 3) {
            for (int k : idx) triangles.push_back(points[k]);
            return;
        }
    }
}

void PolygonVertexData(const std::vector<Point2>& vertices, const RectFrame& bounds, std::vector<float>& out) {
    // The uv coordinates span 0 to 1 across the bounds. E.g. bounds x 10, width 20: a vertex at x
    // 15 gets u = 5 * 0.05 = 0.25.
    const float invW = bounds.width > 1e-4f ? 1.0f / bounds.width : 0.0f;
    const float invH = bounds.height > 1e-4f ? 1.0f / bounds.height : 0.0f;
    out.clear();
    out.reserve(vertices.size() * 4);
    for (const Point2& v : vertices) {
        out.push_back(v.x);
        out.push_back(v.y);
        out.push_back((v.x - bounds.x) * invW);
        out.push_back((v.y - bounds.y) * invH);
    }
}

float SurfaceSupersampleFactor(float width, float height) {
    const float area = width * height;
    // Thresholds are inclusive: 600 x 300 = 180000 already takes 1.5x, while 400 x 400 = 160000
    // takes 2x.
    if (area >= 520000.0f) return 1.0f;
    if (area >= 180000.0f) return 1.5f;
    return 2.0f;
}

void SurfacePixelSize(float width, float height, float dpiScaleX, float dpiScaleY, int& pixelWidth,
                      int& pixelHeight) {
    const float f = SurfaceSupersampleFactor(width, height);
    // Device size rounds up, the DPI scale is floored at 1e-4 and the result is at least 1. E.g.
    // 300 x 200 logical (factor 2) at DPI scale 1.5 gives ceil(1.5 * 300 * 2) = 900 by 600.
    pixelWidth = std::max(1, ToPixel(std::ceil(std::max(1e-4f, dpiScaleX) * width * f)));
    pixelHeight = std::max(1, ToPixel(std::ceil(std::max(1e-4f, dpiScaleY) * height * f)));
}

// v == v is false only for NaN; clamping to +-1e9 keeps the cast inside int range, and the cast
// then truncates toward zero.
int ToPixel(float v) { return v == v ? static_cast<int>(std::clamp(v, -1e9f, 1e9f)) : 0; }

bool IsFiniteRect(const RectFrame& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

bool VisiblePart(const RectFrame& bounds, const RectFrame& area, RectFrame& out) {
    if (!IsFiniteRect(bounds) || !IsFiniteRect(area)) return false;
    // Right and bottom edges are computed once for both rectangles, and each edge of the result is
    // chosen from bounds or area separately.
    const float right = bounds.x + bounds.width, bottom = bounds.y + bounds.height;
    const float areaRight = area.x + area.width, areaBottom = area.y + area.height;
    // Edges already inside keep their exact values, so an unclipped rectangle
    // comes back unchanged to the last bit.
    const float left = bounds.x < area.x ? area.x : bounds.x;
    const float top = bounds.y < area.y ? area.y : bounds.y;
    const bool clipsRight = right > areaRight, clipsBottom = bottom > areaBottom;
    out.x = left;
    out.y = top;
    // The width is kept as is when neither the left nor the right edge moved; otherwise it is
    // recomputed from the chosen right edge. E.g. bounds x 5, width 10 in area x 0, width 12:
    // right 15 > 12, so the width becomes 12 - 5 = 7.
    out.width = left == bounds.x && !clipsRight ? bounds.width : (clipsRight ? areaRight : right) - left;
    out.height = top == bounds.y && !clipsBottom ? bounds.height : (clipsBottom ? areaBottom : bottom) - top;
    // Rectangles that do not overlap give a zero or negative width or height here and so return
    // false.
    return out.width > 0.0f && out.height > 0.0f;
}

bool BlurCaptureRect(const RectFrame& bounds, float dpiScaleX, float dpiScaleY, float framebufferWidth,
                     float framebufferHeight, PixelRect& out) {
    const float sx = std::max(1e-4f, dpiScaleX);
    const float sy = std::max(1e-4f, dpiScaleY);
    const int fw = std::max(1, ToPixel(framebufferWidth));
    const int fh = std::max(1, ToPixel(framebufferHeight));

    // Right and bottom round up and left and top round down, so every device pixel the bounds
    // partly cover is captured.
    int bottomPx = ToPixel(std::ceil((bounds.y + bounds.height) * sy));
    // A negative bottom means the rectangle lies wholly above the framebuffer.
    if (bottomPx < 0) return false;
    bottomPx = std::min(bottomPx, fh);
    const int leftPx = std::clamp(ToPixel(std::floor(bounds.x * sx)), 0, fw);
    const int topPx = std::clamp(ToPixel(std::floor(bounds.y * sy)), 0, fh);
    const int rightPx = std::clamp(ToPixel(std::ceil((bounds.x + bounds.width) * sx)), 0, fw);
    const int w = rightPx - leftPx;
    const int h = bottomPx - topPx;
    if (w <= 0 || h <= 0) return false;
    out.left = leftPx;
    out.top = topPx;
    out.width = w;
    out.height = h;
    // GL counts rows from the bottom. E.g. a framebuffer 600 high with a bottom edge at 500 gives
    // glY 100.
    out.glY = std::max(0, ToPixel(std::floor(framebufferHeight - static_cast<float>(bottomPx))));
    return true;
}

namespace {

RectFrame Grown(float left, float top, float right, float bottom, float by) {
    // The box grows by `by` on every side, so each size grows by 2 * by.
    return {left - by, top - by, right - left + 2.0f * by, bottom - top + 2.0f * by};
}

RectFrame Enclosing(const RectFrame& a, const RectFrame& b) {
    const float left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const float right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

}  // namespace

RectParts SplitFlatRect(float x, float y, float width, float height, const RectStyle& style, float dpiScaleX,
                        float dpiScaleY) {
    // Only the transform's translation is applied; scale and rotation are ignored.
    const float left = x + style.transform.translateX, top = y + style.transform.translateY;
    const float right = left + width, bottom = top + height;
    RectParts parts;
    // One pixel of margin around the rectangle leaves room for its anti-aliased edge.
    parts.extent = Grown(left, top, right, bottom, 1.0f);
    if (style.shadowBlur > 0.0f && style.shadowColor.a > 0.0f) {
        const float ox = style.shadowOffsetX, oy = style.shadowOffsetY;
        // The shadow is the rectangle moved by its offset and grown by the blur radius; the extent
        // becomes the box enclosing both.
        parts.extent = Enclosing(parts.extent, Grown(left + ox, top + oy, right + ox, bottom + oy, style.shadowBlur));
    }
    const float inset = std::max(1.0f, style.rounding);
    const float sx = std::max(1e-4f, dpiScaleX), sy = std::max(1e-4f, dpiScaleY);
    // Inner edges are snapped inward to device pixel boundaries: left and top by ceil, right and
    // bottom by floor. E.g. left 10.3, inset 4, scale 2: ceil(28.6) = 29, so 14.5.
    const float innerLeft = std::ceil((left + inset) * sx) / sx, innerTop = std::ceil((top + inset) * sy) / sy;
    const float innerRight = std::floor((right - inset) * sx) / sx;
    const float innerBottom = std::floor((bottom - inset) * sy) / sy;
    // Rectangles too small for an interior leave it default-constructed.
    if (innerRight > innerLeft && innerBottom > innerTop) {
        parts.interior = {innerLeft, innerTop, innerRight - innerLeft, innerBottom - innerTop};
    }
    return parts;
}

}  // namespace KAVRYN
