// Geometry behind the renderer's draws, checked without a GL context.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "input/state.h"
#include "renderer/geometry.h"
#include "renderer/renderer.h"
#include "renderer/renderer_internal.h"

namespace KAVRYN {
namespace {

// The absolute tolerance for rectangle checks.
constexpr float kEps = 1e-3f;

void ExpectRect(const RectFrame& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, kEps);
    EXPECT_NEAR(r.y, y, kEps);
    EXPECT_NEAR(r.width, w, kEps);
    EXPECT_NEAR(r.height, h, kEps);
}

// The transform fields in order: translate x, translate y, scale x, scale y, and rotation in
// degrees.
RectStyle WithTransform(float tx, float ty, float sx, float sy, float rotation) {
    RectStyle s;
    s.transform = {tx, ty, sx, sy, rotation};
    return s;
}

// ---- MeasureRectBounds ----

TEST(MeasureRectBounds, IdentityIsTheRectItself) {
    ExpectRect(Renderer::MeasureRectBounds(10, 20, 100, 50, RectStyle{}), 10, 20, 100, 50);
}

TEST(MeasureRectBounds, ShadowAddsTwiceTheBlurAndTheOffset) {
    RectStyle s;
    s.shadowBlur = 4;
    s.shadowOffsetX = 0;
    s.shadowOffsetY = 6;
    // The margin is 2 * blur = 8 on each side, plus the offset on its own side: x is 10 - 8 = 2
    // and the width 100 + 16 = 116; y is 20 - 8 = 12 and the height 50 + 16 + 6 = 72.
    ExpectRect(Renderer::MeasureRectBounds(10, 20, 100, 50, s), 2, 12, 116, 72);

    // A negative offset grows the bounds towards the top-left instead.
    s.shadowOffsetX = -5;
    s.shadowOffsetY = -3;
    // Here x = 10 - 5 - 8 = -3 and the width 100 + 5 + 16 = 121.
    ExpectRect(Renderer::MeasureRectBounds(10, 20, 100, 50, s), 10 - 5 - 8, 20 - 3 - 8, 100 + 5 + 16, 50 + 3 + 16);

    // The margin does not depend on the shadow being visible.
    s.shadowColor = Color{0, 0, 0, 0};
    EXPECT_NEAR(Renderer::MeasureRectBounds(10, 20, 100, 50, s).width, 121, kEps);
}

TEST(MeasureRectBounds, QuarterTurnSwapsTheExtentsAroundTheSameCentre) {
    // The centre (60, 45) stays put and 100 x 50 becomes 50 x 100, so x = 60 - 25 and y = 45 - 50.
    const RectFrame r = Renderer::MeasureRectBounds(10, 20, 100, 50, WithTransform(0, 0, 1, 1, 90));
    ExpectRect(r, 60 - 25, 45 - 50, 50, 100);
}

TEST(MeasureRectBounds, TranslateScaleAndRotationCombine) {
    // 45 degrees: a 40 x 40 square scaled by 2 spans 80 * sqrt(2) on both axes.
    const RectFrame r = Renderer::MeasureRectBounds(0, 0, 40, 40, WithTransform(5, -7, 2, 2, 45));
    // Half the rotated span: 80 * sqrt(2) / 2 = 40 * sqrt(2).
    const float half = 40.0f * std::sqrt(2.0f);
    // The centre (20, 20) is moved by the translation (5, -7).
    ExpectRect(r, 20 + 5 - half, 20 - 7 - half, 2 * half, 2 * half);
}

TEST(MeasureRectBounds, ZeroScaleCollapsesToTheCentreLine) {
    // A scale x of 0 leaves a zero-width box at the centre x of 60, with the height unchanged.
    const RectFrame r = Renderer::MeasureRectBounds(10, 20, 100, 50, WithTransform(0, 0, 0, 1, 0));
    ExpectRect(r, 60, 20, 0, 50);
}

// ---- inverse transform ----

TEST(InverseTransform, UploadsCosAndSinOverTheScales) {
    struct Case {
        RectTransform t;
        float expected[4];
    } cases[] = {
        {{0, 0, 1, 1, 0}, {1, 0, 0, 1}},
        {{0, 0, 2, 4, 90}, {std::cos(90 * kDegreesToRadians) / 2, 0.5f, -0.25f, std::cos(90 * kDegreesToRadians) / 4}},
        {{0, 0, 0, 1, 0}, {1e4f, 0, 0, 1}},            // zero scale becomes +1e-4
        {{0, 0, -0.00005f, 1, 0}, {-1e4f, 0, 0, 1}},   // tiny negative becomes -1e-4
        {{0, 0, 1, -2, 0}, {1, 0, 0, -0.5f}},          // ordinary negative scales stay
    };
    // The expected values follow m = {cos/sx, sin/sx, -sin/sy, cos/sy}: at 90 degrees with scales
    // 2 and 4, sin gives 0.5 and -0.25.
    for (const Case& c : cases) {
        float m[4];
        InverseTransformMatrix(c.t, m);
        // A relative tolerance with a small absolute floor, since the cos terms at 90 degrees are
        // near 0 but not exactly 0.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(m[i], c.expected[i], std::fabs(c.expected[i]) * 1e-5f + 1e-6f) << i;
    }
}

// The shader multiplies the centre offset as a row vector with the uploaded
// matrix; that must undo the scale-then-rotate that MeasureRectBounds applies.
TEST(InverseTransform, UndoesTheForwardTransformOfTheBounds) {
    const RectTransform t{0, 0, 1.5f, 0.5f, 30};
    float m[4];
    InverseTransformMatrix(t, m);
    // Rebuilds the forward map: scale each axis, then rotate by theta.
    const float theta = t.rotation * kDegreesToRadians, c = std::cos(theta), s = std::sin(theta);
    for (Point2 local : {Point2{10, 0}, Point2{0, 7}, Point2{-3, 4}}) {
        const float sx = local.x * t.scaleX, sy = local.y * t.scaleY;
        const Point2 world{sx * c - sy * s, sx * s + sy * c};
        // With m = {c/sx, s/sx, -s/sy, c/sy}, each pair undoes the rotation and then divides by
        // that axis's scale, giving the local point back.
        const Point2 back{world.x * m[0] + world.y * m[1], world.x * m[2] + world.y * m[3]};
        EXPECT_NEAR(back.x, local.x, 1e-4f);
        EXPECT_NEAR(back.y, local.y, 1e-4f);
    }
}

// ---- projection ----

TEST(Projection, MapsTheTopLeftToClipMinusOnePlusOne) {
    float m[16];
    // Arguments are left, right, top, bottom, so (100, 50) is the top-left corner.
    OrthoProjection(100, 300, 50, 150, m);
    // Column-major 4 x 4: the x terms are in m[0] and m[1], the y terms in m[4] and m[5], and the
    // translation in m[12] and m[13].
    auto apply = [&](float x, float y) { return Point2{m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]}; };
    const Point2 tl = apply(100, 50), br = apply(300, 150), mid = apply(200, 100);
    EXPECT_NEAR(tl.x, -1, 1e-6f);
    EXPECT_NEAR(tl.y, 1, 1e-6f);
    EXPECT_NEAR(br.x, 1, 1e-6f);
    EXPECT_NEAR(br.y, -1, 1e-6f);
    EXPECT_NEAR(mid.x, 0, 1e-6f);
    EXPECT_NEAR(mid.y, 0, 1e-6f);
    // A z scale of -1 and w of 1, so the perspective divide leaves x and y as they are.
    EXPECT_EQ(m[10], -1.0f);
    EXPECT_EQ(m[15], 1.0f);
}

TEST(Projection, SurfaceBoundsReplaceTheWindowOnlyWhenNotEmpty) {
    // Saves the shared window size so it can be restored at the end, because State and Gl outlive
    // this test.
    const float oldW = State.screenWidth, oldH = State.screenHeight;
    State.screenWidth = 640;
    State.screenHeight = 480;
    float l, r, t, b;

    Gl.ActiveCustomSurface = true;
    Gl.ActiveCustomSurfaceBounds = {20, 30, 100, 0};  // zero height: fall back to the window
    CurrentProjectionBounds(l, r, t, b);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 640);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(b, 480);

    // The bounds are x, y, width, height: right = 20 + 100 and bottom = 30 + 40.
    Gl.ActiveCustomSurfaceBounds = {20, 30, 100, 40};
    CurrentProjectionBounds(l, r, t, b);
    EXPECT_EQ(l, 20);
    EXPECT_EQ(r, 120);
    EXPECT_EQ(t, 30);
    EXPECT_EQ(b, 70);

    Gl.ActiveCustomSurface = false;
    Gl.ActiveCustomSurfaceBounds = {};
    State.screenWidth = oldW;
    State.screenHeight = oldH;
}

// ---- polygons ----

float TriangleArea(const Point2& a, const Point2& b, const Point2& c) {
    // Half the cross product: its sign gives the winding, and its size the area.
    return 0.5f * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

// Exact equality: the expected vertices are the input points themselves, in output order.
void ExpectPoints(const std::vector<Point2>& got, const std::vector<Point2>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].x, want[i].x) << "vertex " << i;
        EXPECT_EQ(got[i].y, want[i].y) << "vertex " << i;
    }
}

TEST(Triangulate, SquareGivesTheFirstEarThenTheRemainder) {
    std::vector<Point2> tris;
    TriangulatePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, tris);
    // The first ear is vertex 0 with its neighbours, (0,10), (0,0), (10,0); the remaining three
    // points form the second triangle.
    ExpectPoints(tris, {{0, 10}, {0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}});
}

TEST(Triangulate, BothOrientationsCoverThePolygonOnce) {
    const std::vector<std::vector<Point2>> polygons = {
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
        {{0, 10}, {10, 10}, {10, 0}, {0, 0}},
        // A concave L and the check box's tick, each in both orientations.
        {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}},
        {{0, 20}, {10, 20}, {10, 10}, {20, 10}, {20, 0}, {0, 0}},
        {{2, 9}, {5, 12}, {12, 4}, {13, 5}, {5, 14}, {1, 10}},
        {{1, 10}, {5, 14}, {13, 5}, {12, 4}, {5, 12}, {2, 9}},
    };
    for (const auto& poly : polygons) {
        // Shoelace sum, signed by the polygon's orientation.
        float area = 0;
        for (size_t i = 0; i < poly.size(); ++i) {
            const Point2& a = poly[i];
            const Point2& b = poly[(i + 1) % poly.size()];
            area += 0.5f * (a.x * b.y - b.x * a.y);
        }
        std::vector<Point2> tris;
        TriangulatePolygon(poly, tris);
        // n points give n - 2 triangles of 3 vertices each; the six-point L gives 4 triangles and
        // 12 vertices.
        ASSERT_EQ(tris.size(), (poly.size() - 2) * 3);
        float sum = 0;
        for (size_t i = 0; i < tris.size(); i += 3) {
            const float t = TriangleArea(tris[i], tris[i + 1], tris[i + 2]);
            // Every ear keeps the polygon's orientation: none folds over.
            EXPECT_GE(t * area, 0.0f);
            sum += t;
        }
        // With every triangle sharing the polygon's sign, summing to its area means no overlap and
        // no gap.
        EXPECT_NEAR(sum, area, 1e-3f);
    }
}

TEST(Triangulate, CollinearPointsFallBackToAFan) {
    std::vector<Point2> tris;
    const std::vector<Point2> line = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    TriangulatePolygon(line, tris);
    // Collinear points have no ear; the fan from point 0 gives (0, 1, 2) and (0, 2, 3).
    ExpectPoints(tris, {line[0], line[1], line[2], line[0], line[2], line[3]});
}

TEST(Triangulate, TrianglesPassThroughAndFewerPointsGiveNothing) {
    // Pre-filled to show the output is replaced, not appended to.
    std::vector<Point2> tris = {{9, 9}};
    TriangulatePolygon({{0, 0}, {5, 0}, {0, 5}}, tris);
    ExpectPoints(tris, {{0, 0}, {5, 0}, {0, 5}});
    // Two points make no triangle and leave the output empty.
    TriangulatePolygon({{0, 0}, {5, 0}}, tris);
    EXPECT_TRUE(tris.empty());
}

TEST(PolygonUv, NormalisesToTheBoundsAndZeroesThinAxes) {
    // Empty input gives zero-width bounds.
    EXPECT_EQ(PolygonBounds({}).width, 0.0f);
    const std::vector<Point2> pts = {{10, 20}, {30, 20}, {10, 60}};
    const RectFrame b = PolygonBounds(pts);
    ExpectRect(b, 10, 20, 20, 40);
    std::vector<float> data;
    // Four floats per point: x, y, then u and v as the position within the bounds; (30, 20) gives
    // u = (30 - 10) / 20 = 1 and v = 0.
    PolygonVertexData(pts, b, data);
    const std::vector<float> want = {10, 20, 0, 0, 30, 20, 1, 0, 10, 60, 0, 1};
    ASSERT_EQ(data.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_FLOAT_EQ(data[i], want[i]) << i;

    // All points on one x: the width is <= 1e-4, every u is 0.
    const std::vector<Point2> vertical = {{5, 0}, {5.00005f, 10}, {5, 20}};
    PolygonVertexData(vertical, PolygonBounds(vertical), data);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(data[i * 4 + 2], 0.0f);
        // v still runs over the height: y / 20, with the bounds starting at y = 0.
        EXPECT_FLOAT_EQ(data[i * 4 + 3], vertical[i].y / 20.0f);
    }
}

// ---- offscreen surface sizes ----

TEST(SurfacePixelSize, SupersamplesSmallSurfacesMore) {
    struct Case {
        float w, h, dpiX, dpiY;
        int wantW, wantH;
    } cases[] = {
        {300, 200, 1, 1, 600, 400},     // area 60000: 2x
        {600, 400, 1, 1, 900, 600},     // 240000: 1.5x
        {1000, 600, 1, 1, 1000, 600},   // 600000: 1x
        {450, 400, 1, 1, 675, 600},     // exactly 180000 is already 1.5x
        {1040, 500, 1, 1, 1040, 500},   // exactly 520000 is already 1x
        {300, 200, 1.5f, 2, 900, 800},  // dpi multiplies in
        {10.2f, 3.1f, 1, 1, 21, 7},     // rounded up
        {300, 200, 0, -1, 1, 1},        // degenerate dpi still gives a pixel
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        // The factor is 2 below an area of 180000, 1.5 below 520000 and 1 from there. It is chosen
        // on the unscaled area, multiplied by the dpi and rounded up. For example, 10.2 x 3.1 at
        // 2x is 20.4 x 6.2, which gives 21 x 7.
        SurfacePixelSize(c.w, c.h, c.dpiX, c.dpiY, w, h);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h;
    }
}

// ---- blur capture rectangle ----

TEST(BlurCaptureRect, SnapsOutwardsAndClampsToTheFramebuffer) {
    PixelRect px;
    // glY counts from the framebuffer's bottom: 240 - (20 + 50) = 170.
    ASSERT_TRUE(BlurCaptureRect({10, 20, 100, 50}, 1, 1, 320, 240, px));
    EXPECT_EQ(px.left, 10);
    EXPECT_EQ(px.top, 20);
    EXPECT_EQ(px.width, 100);
    EXPECT_EQ(px.height, 50);
    EXPECT_EQ(px.glY, 240 - 70);

    // Half-pixel bounds grow to whole pixels, so they never equal the cache.
    ASSERT_TRUE(BlurCaptureRect({10.5f, 20, 100, 50}, 1, 1, 320, 240, px));
    EXPECT_EQ(px.left, 10);
    EXPECT_EQ(px.width, 101);

    // Device pixels at dpi 2.
    ASSERT_TRUE(BlurCaptureRect({10, 20, 100, 50}, 2, 2, 640, 480, px));
    EXPECT_EQ(px.left, 20);
    EXPECT_EQ(px.width, 200);
    EXPECT_EQ(px.glY, 480 - 140);

    // Reaching beyond the edges: clamped.
    ASSERT_TRUE(BlurCaptureRect({-30, 200, 100, 100}, 1, 1, 320, 240, px));
    EXPECT_EQ(px.left, 0);
    EXPECT_EQ(px.width, 70);
    EXPECT_EQ(px.top, 200);
    EXPECT_EQ(px.height, 40);
    EXPECT_EQ(px.glY, 0);

    // Entirely off screen: nothing to capture.
    EXPECT_FALSE(BlurCaptureRect({10, -80, 50, 50}, 1, 1, 320, 240, px));
    EXPECT_FALSE(BlurCaptureRect({400, 20, 50, 50}, 1, 1, 320, 240, px));
    EXPECT_FALSE(BlurCaptureRect({10, 300, 50, 50}, 1, 1, 320, 240, px));
}

}  // namespace
}  // namespace KAVRYN
