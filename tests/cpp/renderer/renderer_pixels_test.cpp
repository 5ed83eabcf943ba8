// Pixels drawn by the renderer on a real OpenGL 3.3 core context, compared
// with values computed on the CPU from the same geometry at pixel centres.
// Tolerances are in 8-bit levels: the framebuffer quantises every result.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "input/state.h"
#include "renderer/renderer.h"
#include "renderer/renderer_internal.h"
#include "support/gl_call_counter.h"
#include "support/gl_context.h"

namespace KAVRYN {
namespace {

// The window size in device pixels. SetUp gives the renderer the same screen and framebuffer size
// at a DPI scale of 1, so test coordinates, renderer coordinates and glReadPixels coordinates all
// name the same pixel grid.
constexpr int kW = 240;
constexpr int kH = 180;
// One step of an 8-bit channel. Every tolerance below is a multiple of it, because readback values
// are bytes divided by 255.
constexpr double kLevel = 1.0 / 255.0;

// A colour without alpha. Every expectation is the final opaque pixel after blending, so no alpha
// channel is needed.
struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Drops the alpha channel; callers apply alpha themselves through Mix.
Rgb ToRgb(const Color& c) { return {c.r, c.g, c.b}; }
// An unweighted channel mean, used only to compare pixels with each other, never with a perceptual
// standard.
double Luma(const Rgb& c) { return (c.r + c.g + c.b) / 3.0; }
// The largest single-channel difference. Every tolerance check compares this value against a
// number of kLevel steps.
double MaxDiff(const Rgb& a, const Rgb& b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

// The window's pixels, rows from the top.
struct Image {
    // RGBA bytes exactly as glReadPixels returns them, with the bottom row first, 4 bytes per
    // pixel.
    std::vector<unsigned char> px;
    // Flips y so that y = 0 is the top row: y = 0 reads stored row kH - 1 = 179. Alpha is ignored.
    // There is no bounds check, so x must be in [0, kW) and y in [0, kH).
    Rgb at(int x, int y) const {
        const unsigned char* p = &px[(static_cast<size_t>(kH - 1 - y) * kW + x) * 4];
        return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
    }
};

// glFinish makes the read wait for every queued draw. A pack alignment of 1 lays the rows out
// tightly, matching the index arithmetic in at(). The read covers the whole window.
Image ReadWindow() {
    glFinish();
    Image img;
    img.px.resize(static_cast<size_t>(kW) * kH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, img.px.data());
    return img;
}

// Largest channel difference between the image and `expected` over every
// pixel for which `expected` returns true, with where it happened.
struct Comparison {
    // With nothing compared, or every pixel exact, maxError stays 0 and x, y stay -1. That is why
    // the macro also checks the count.
    double maxError = 0;
    int x = -1, y = -1, compared = 0;
};

// Visits every pixel in row-major order from the top. The callback fills in the wanted colour and
// returns false to skip a pixel. Because the test uses a strict greater-than, the first pixel to
// reach the maximum error is the one reported.
Comparison Compare(const Image& img, const std::function<bool(int, int, Rgb&)>& expected) {
    Comparison c;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            Rgb want;
            if (!expected(x, y, want)) continue;
            ++c.compared;
            const double e = MaxDiff(img.at(x, y), want);
            if (e > c.maxError) {
                c.maxError = e;
                c.x = x;
                c.y = y;
            }
        }
    }
    return c;
}

// The compared > 0 check stops a filter that rejects every pixel from passing vacuously. The
// comparison expression is evaluated once, and the do-while wrapper lets the macro stand as a
// single statement.
#define EXPECT_PIXELS_WITHIN(cmp, tolerance)                                                        \
    do {                                                                                            \
        const Comparison c_ = (cmp);                                                                \
        EXPECT_GT(c_.compared, 0);                                                                  \
        EXPECT_LE(c_.maxError, (tolerance)) << "worst pixel at (" << c_.x << ", " << c_.y << ")"; \
    } while (0)

// ---- the shape maths, evaluated on the CPU ----

double Smoothstep(double e0, double e1, double x) {
    // The Hermite ramp: 0 at or below e0, 1 at or above e1, and 0.5 at the midpoint. For example,
    // Smoothstep(-1, 1, 0) = 0.5. e0 and e1 must differ.
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Signed distance from (px, py) to a box centred at the origin with half-extents hx, hy and corner
// radius r; the distance is negative inside. Example at the centre of a 100 x 60 box with r = 10:
// qx = -40 and qy = -20, so the distance is 0 + (-20) - 10 = -30, which is 30 px inside the
// nearest edge.
double BoxSdf(double px, double py, double hx, double hy, double r) {
    const double qx = std::fabs(px) - hx + r, qy = std::fabs(py) - hy + r;
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}

// A rectangle as the test sees it: box-local position of a screen point
// (undoing rotate(scale(local)) about the centre), coverage and shadow.
struct CpuRect {
    // x, y is the top-left corner and w, h the size, before any transform. tx, ty, sx, sy and
    // degrees take the same values as the transform set on the RectStyle in the rotated-box test.
    double x, y, w, h, r;
    double tx = 0, ty = 0, sx = 1, sy = 1, degrees = 0;

    // The centre includes the translation, so scaling and rotation pivot about the moved centre.
    double cx() const { return x + w / 2 + tx; }
    double cy() const { return y + h / 2 + ty; }
    // Inverts the transform: it rotates the offset from the centre by minus the angle, then
    // divides by the scale. Screen y points down, so a positive angle turns clockwise. Example
    // with no rotation and sx = 2: a point 20 px right of the centre gives lx = 10.
    void local(double px, double py, double& lx, double& ly) const {
        const double t = degrees * 3.14159265358979 / 180.0, c = std::cos(t), s = std::sin(t);
        const double dx = px - cx(), dy = py - cy();
        lx = (c * dx + s * dy) / sx;
        ly = (-s * dx + c * dy) / sy;
    }
    // The distance is measured in unscaled box units, because local() has already divided by the
    // scale.
    double sdf(double px, double py) const {
        double lx, ly;
        local(px, py, lx, ly);
        return BoxSdf(lx, ly, w / 2, h / 2, r);
    }
    // The anti-aliasing ramp is 2 px wide, centred on the outline. A distance of 0 gives 0.5
    // coverage, -1 or less gives full coverage, and +1 or more gives none.
    double coverage(double px, double py) const { return 1.0 - Smoothstep(-1, 1, sdf(px, py)); }
    // Fragments exist only inside the quad: the axis-aligned box around the
    // transformed corners (without shadow), so the outer half of the
    // anti-aliased edge is cut where the quad touches the shape.
    bool inQuad(double px, double py) const {
        // Maps each of the four scaled corners forward with the rotation that local() undoes. The
        // shadow is left out here, so the box is the fill quad only.
        const double t = degrees * 3.14159265358979 / 180.0, c = std::cos(t), s = std::sin(t);
        // Sentinels that the first corner replaces.
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (double lx : {-w / 2 * sx, w / 2 * sx}) {
            for (double ly : {-h / 2 * sy, h / 2 * sy}) {
                minX = std::min(minX, cx() + lx * c - ly * s);
                maxX = std::max(maxX, cx() + lx * c - ly * s);
                minY = std::min(minY, cy() + lx * s + ly * c);
                maxY = std::max(maxY, cy() + lx * s + ly * c);
            }
        }
        // Inclusive on every side, so a pixel centre lying exactly on the quad edge counts as
        // inside.
        return px >= minX && px <= maxX && py >= minY && py <= maxY;
    }
};

// Every other RectStyle field keeps its default; only the colour and the corner radius are set.
RectStyle Solid(const Color& c, float rounding) {
    RectStyle s;
    s.color = c;
    s.rounding = rounding;
    return s;
}

// The default clear colour for StartFrame. Most expectations blend towards it where coverage is
// partial or zero.
const Color kBackground{0.1f, 0.1f, 0.2f, 1.0f};

// One window for the suite; every test runs between its own Init and
// Shutdown, so the suite also exercises many renderer lifetimes in one
// process.
class RendererPixels : public ::testing::Test {
protected:
    // Shared by every test in the suite and destroyed only once at the end. Tests must leave no GL
    // state behind that a later test would read.
    static void SetUpTestSuite() { window_ = new Testing::HiddenGlWindow(kW, kH); }
    // Runs after the suite's last test; the pointer is reset so no later code sees a deleted
    // window.
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    // If the ASSERT fails, SetUp returns before Init, so initialised_ stays false and TearDown
    // skips Shutdown. State is written before Init so that Init sees the window size and a DPI of
    // 1; tests that change State are reset here for the next test.
    void SetUp() override {
        ASSERT_TRUE(window_ && window_->ok()) << "an OpenGL 3.3 context is needed (run under xvfb-run)";
        State.screenWidth = State.framebufferWidth = static_cast<float>(kW);
        State.screenHeight = State.framebufferHeight = static_cast<float>(kH);
        State.dpiScaleX = State.dpiScaleY = 1.0f;
        Renderer::Init();
        initialised_ = true;
    }
    // Shutdown runs only for a renderer that Init actually started.
    void TearDown() override {
        if (initialised_) Renderer::Shutdown();
    }
    // CompositeLayers clears the window to the background and leaves no program bound. BeginFrame
    // then binds the text program, as the frame tests below check. Each test calls this before
    // drawing a frame.
    static void StartFrame(const Color& background = kBackground) {
        Renderer::CompositeLayers(background);
        Renderer::BeginFrame();
    }
    // High-contrast backdrop: 4 px black and white vertical stripes.
    static void DrawStripes() {
        // The frame starts black. Each 8 px period then gets a white scissored clear over its
        // first 4 columns, so columns 0–3 are white and 4–7 black. Over whole periods the mean
        // luma is 0.5 and the variance 0.25.
        StartFrame(Color{0, 0, 0, 1});
        glEnable(GL_SCISSOR_TEST);
        glClearColor(1, 1, 1, 1);
        for (int x = 0; x < kW; x += 8) {
            glScissor(x, 0, 4, kH);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // The scissor test is turned off again so that the last stripe's rectangle does not stay
        // enabled for whatever draws next.
        glDisable(GL_SCISSOR_TEST);
    }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static Testing::HiddenGlWindow* window_;
    // Set only once Init has run in SetUp.
    bool initialised_ = false;
};

// The static member's definition; it holds no window until the suite starts.
Testing::HiddenGlWindow* RendererPixels::window_ = nullptr;

// ---- rectangles ----

TEST_F(RendererPixels, RoundedRectangleFillAndAntiAliasedEdge) {
    // An opaque fill, so the expected pixel depends only on the coverage.
    const Color fill{0.9f, 0.3f, 0.2f, 1.0f};
    StartFrame();
    // A rounding of 16 gives corners large enough to produce many partial-coverage pixels.
    Renderer::DrawRect(30, 25, 120, 70, Solid(fill, 16));
    const Image img = ReadWindow();

    // The same geometry as the draw, with no transform.
    const CpuRect rect{30, 25, 120, 70, 16};
    int partial = 0;
    EXPECT_PIXELS_WITHIN(Compare(img,
                                 [&](int x, int y, Rgb& want) {
                                     // Coverage is sampled at the pixel centre, as the rasteriser
                                     // does.
                                     const double px = x + 0.5, py = y + 0.5;
                                     // Outside the quad no fragment exists, so coverage is 0 even
                                     // where the smooth edge would still be above 0.
                                     const double a = rect.inQuad(px, py) ? rect.coverage(px, py) : 0.0;
                                     // Counts pixels whose coverage is clearly between empty and
                                     // full. The lambda runs once per pixel, so each pixel counts
                                     // at most once.
                                     if (a > 0.05 && a < 0.95) ++partial;
                                     // The fill is opaque, so the result is the background with
                                     // the fill blended over it at the coverage.
                                     want = Mix(ToRgb(kBackground), ToRgb(fill), a);
                                     return true;
                                 }),
                         2.5 * kLevel);
    // If the edges were hard, almost no pixel would land in the 5–95 % band.
    EXPECT_GT(partial, 100) << "the rounded corners and edges are anti-aliased";
}

TEST_F(RendererPixels, SquareCornersAndSubPixelRoundingStayOpaque) {
    const Color fill{0.2f, 0.8f, 0.4f, 1.0f};
    // A rounding of 0, and one of 0.5 that is below a pixel, must both leave the interior fully
    // opaque.
    for (float rounding : {0.0f, 0.5f}) {
        StartFrame();
        Renderer::DrawRect(40, 40, 100, 60, Solid(fill, rounding));
        const Image img = ReadWindow();
        // (90, 70) is the box centre; (45, 45) lies 5 px in from the top-left corner, where a
        // wrong corner radius would show first.
        EXPECT_LE(MaxDiff(img.at(90, 70), ToRgb(fill)), kLevel) << "rounding " << rounding;
        EXPECT_LE(MaxDiff(img.at(45, 45), ToRgb(fill)), kLevel) << "rounding " << rounding;
    }
}

TEST_F(RendererPixels, GradientCornersBlendBilinearlyAndScaleByColourAlpha) {
    RectStyle style;
    // The white colour's alpha of 0.5 scales the gradient: every expected pixel is the gradient
    // colour blended at half over the background.
    style.color = Color{1, 1, 1, 0.5f};
    style.gradient.enabled = true;
    style.gradient.topLeft = {1, 0, 0, 1};
    style.gradient.topRight = {0, 1, 0, 1};
    style.gradient.bottomLeft = {0, 0, 1, 1};
    style.gradient.bottomRight = {1, 1, 1, 1};
    StartFrame();
    Renderer::DrawRect(20, 20, 160, 100, style);
    const Image img = ReadWindow();

    // Turns a gradient corner colour into an Rgb, dropping its alpha of 1.
    auto corner = [](const Color& c) { return ToRgb(c); };
    EXPECT_PIXELS_WITHIN(Compare(img,
                                 [&](int x, int y, Rgb& want) {
                                     // Interior only: the edge ring is checked by the fill test.
                                     if (x < 22 || x > 177 || y < 22 || y > 117) return false;
                                     // The pixel centre normalised across the box. For example, x
                                     // = 22 gives u = 2.5 / 160 ≈ 0.016.
                                     const double u = (x + 0.5 - 20) / 160, v = (y + 0.5 - 20) / 100;
                                     // Bilinear interpolation: the top and bottom edges are each
                                     // interpolated along u, then the two results are mixed along
                                     // v.
                                     const Rgb top = Mix(corner(style.gradient.topLeft), corner(style.gradient.topRight), u);
                                     const Rgb bottom =
                                         Mix(corner(style.gradient.bottomLeft), corner(style.gradient.bottomRight), u);
                                     // Half alpha comes from the colour, not from the gradient
                                     // corners.
                                     want = Mix(ToRgb(kBackground), Mix(top, bottom, v), 0.5);
                                     return true;
                                 }),
                         2.5 * kLevel);
    // The corners themselves, named: red, green, blue and white at half alpha.
    EXPECT_GT(img.at(22, 22).r, 0.5);
    // At the green corner, the green channel is 0.5 × 1 + 0.5 × 0.1 = 0.55. The red corner above
    // gives the same 0.55 in red. The blue corner gives 0.5 + 0.5 × 0.2 = 0.6 in blue, and the
    // white corner has a luma of about 0.57.
    EXPECT_GT(img.at(177, 22).g, 0.5);
    EXPECT_GT(img.at(22, 117).b, 0.5);
    EXPECT_GT(Luma(img.at(177, 117)), 0.5);
}

TEST_F(RendererPixels, ShadowFallsOutsideTheBoxOnlyWhenBlurred) {
    const Color fill{0.95f, 0.95f, 0.95f, 1.0f};
    const Color bg{0.8f, 0.85f, 0.9f, 1.0f};
    // The shadow's alpha of 0.6 scales the shadow shape; its colour is black, so it only darkens.
    const Color shadow{0.0f, 0.0f, 0.0f, 0.6f};
    RectStyle style = Solid(fill, 10);
    style.shadowBlur = 8;
    style.shadowOffsetY = 6;
    style.shadowColor = shadow;
    StartFrame(bg);
    Renderer::DrawRect(60, 40, 100, 60, style);
    const Image img = ReadWindow();

    const CpuRect box{60, 40, 100, 60, 10};
    // The renderer's own quad, including the shadow's reach. Pixels outside it must show the
    // untouched background.
    const RectFrame quad = Renderer::MeasureRectBounds(60, 40, 100, 60, style);
    EXPECT_PIXELS_WITHIN(Compare(img,
                                 [&](int x, int y, Rgb& want) {
                                     const double px = x + 0.5, py = y + 0.5;
                                     if (px < quad.x || px > quad.x + quad.width || py < quad.y ||
                                         py > quad.y + quad.height) {
                                         want = ToRgb(bg);
                                         return true;
                                     }
                                     const double a = box.coverage(px, py);
                                     // The shadow is the same rounded box moved down by
                                     // shadowOffsetY: centre (110, 76), half-extents 50 x 30,
                                     // radius 10.
                                     const double sd = BoxSdf(px - 110, py - 70 - 6, 50, 30, 10);
                                     // The blur spreads the shadow edge over ±shadowBlur px, so 8
                                     // here. The result is then scaled by the shadow alpha.
                                     const double sa = (1 - Smoothstep(-8, 8, sd)) * shadow.a;
                                     Rgb rgb = ToRgb(fill);
                                     double outA = a;
                                     // The shape is composited over its shadow: out alpha = a + sa
                                     // × (1 − a). The colour is the premultiplied fill divided by
                                     // out alpha, because the black shadow adds no colour. The
                                     // 0.001 floor prevents a division by zero where both alphas
                                     // are near 0.
                                     if (sa > 0 && a < 1) {
                                         outA = a + sa * (1 - a);
                                         const Rgb premul{fill.r * a, fill.g * a, fill.b * a};
                                         rgb = {premul.r / std::max(0.001, outA), premul.g / std::max(0.001, outA),
                                                premul.b / std::max(0.001, outA)};
                                     }
                                     // For example, with a = 0 and sa = 0.3, out alpha is 0.3 and
                                     // rgb is 0, so the result is 70 % of the background.
                                     want = Mix(ToRgb(bg), rgb, outA);
                                     return true;
                                 }),
                         2.5 * kLevel);
    // At the pixel centre (110.5, 103.5), the box coverage is 0 (3.5 px below it). The shadow
    // distance is -2.5, so Smoothstep gives about 0.27 and sa ≈ 0.73 × 0.6 ≈ 0.44. The luma falls
    // from 0.85 to about 0.48.
    EXPECT_LT(Luma(img.at(110, 103)), Luma(ToRgb(bg)) - 0.1) << "shadow below the box";

    // With a blur of 0 the same offset shadow must draw nothing, even though its colour and offset
    // stay set.
    style.shadowBlur = 0;
    StartFrame(bg);
    Renderer::DrawRect(60, 40, 100, 60, style);
    const Image plain = ReadWindow();
    EXPECT_LE(MaxDiff(plain.at(110, 103), ToRgb(bg)), kLevel) << "no shadow without blur";
    // Row 96 is 4 px inside the box's bottom edge at 100, so it shows the pure fill.
    EXPECT_LE(MaxDiff(plain.at(110, 96), ToRgb(fill)), kLevel);
}

TEST_F(RendererPixels, RotatedScaledBoxTurnsItsGradientAndStaysInsideItsBounds) {
    RectStyle style;
    style.rounding = 6;
    style.gradient.enabled = true;
    style.gradient.topLeft = style.gradient.bottomLeft = {1, 0, 0, 1};
    style.gradient.topRight = style.gradient.bottomRight = {0, 0, 1, 1};
    // The values are translation (10, -5), scale 1.2 x 0.8 and a rotation of 30 degrees, mirrored
    // by the CpuRect below.
    style.transform = {10, -5, 1.2f, 0.8f, 30};
    StartFrame();
    Renderer::DrawRect(60, 70, 100, 40, style);
    const Image img = ReadWindow();

    // The centre becomes (60 + 50 + 10, 70 + 20 − 5) = (120, 85).
    const CpuRect box{60, 70, 100, 40, 6, 10, -5, 1.2, 0.8, 30};
    EXPECT_PIXELS_WITHIN(Compare(img,
                                 [&](int x, int y, Rgb& want) {
                                     const double px = x + 0.5, py = y + 0.5;
                                     double lx, ly;
                                     box.local(px, py, lx, ly);
                                     // The gradient runs along the box's own x axis, so u comes
                                     // from the local x. It is clamped because the anti-aliased
                                     // fringe reaches past ±50.
                                     const double u = std::clamp(lx / 100 + 0.5, 0.0, 1.0);
                                     const double a = box.inQuad(px, py) ? box.coverage(px, py) : 0.0;
                                     // Red on the left and blue on the right, blended over the
                                     // background by the coverage. The rotated edge is allowed 3
                                     // levels.
                                     want = Mix(ToRgb(kBackground), Mix({1, 0, 0}, {0, 0, 1}, u), a);
                                     return true;
                                 }),
                         3.0 * kLevel);
    // Positive rotation turns clockwise on screen: the red end rises to the left.
    const double cx = 120, cy = 85, t = 30 * 3.14159265358979 / 180;
    // The sample point is 45 screen px from the centre along the rotated x axis, at pixel (81,
    // 62). local() turns it into lx = −45 / 1.2 = −37.5 and ly = 0, so u = 0.125: red ≈ 0.875 and
    // blue ≈ 0.125.
    const Rgb redEnd = img.at(static_cast<int>(cx - 45 * std::cos(t)), static_cast<int>(cy - 45 * std::sin(t)));
    EXPECT_GT(redEnd.r, 0.7);
    EXPECT_LT(redEnd.b, 0.3);
}

// ---- backdrop blur and its cache ----

struct Stats {
    // Luma statistics over a block of pixels.
    double mean = 0, variance = 0;
};

// Covers the half-open block [x0, x1) × [y0, y1), which must not be empty. It gives the population
// variance as E[l²] − E[l]². Over stripes this is 0.5 − 0.25 = 0.25.
Stats LumaStats(const Image& img, int x0, int y0, int x1, int y1) {
    double sum = 0, sq = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const double l = Luma(img.at(x, y));
            sum += l;
            sq += l * l;
            ++n;
        }
    }
    Stats s;
    s.mean = sum / n;
    s.variance = sq / n - s.mean * s.mean;
    return s;
}

RectStyle BlurredPanel() {
    RectStyle style;
    // The rounding keeps the panel's corners off the measured block in the blur tests. blurAmount
    // sets how strongly the backdrop is blurred.
    style.color = Color{1, 1, 1, 0};  // clear fill: the blurred backdrop shows as is
    style.rounding = 12;
    style.blurAmount = 0.15f;
    return style;
}

TEST_F(RendererPixels, BlurLowersLocalVarianceAndKeepsTheMean) {
    DrawStripes();
    // The block 60..180 x 50..130 spans exactly 15 stripe periods and stays at least 20 px inside
    // the 40..200 x 30..150 panel, away from its edge.
    const Stats before = LumaStats(ReadWindow(), 60, 50, 180, 130);
    // The blur reads the backdrop as captured here, so the stripes must already be drawn.
    Renderer::CaptureBackdrop();
    Renderer::DrawRect(40, 30, 160, 120, BlurredPanel());
    const Stats after = LumaStats(ReadWindow(), 60, 50, 180, 130);

    EXPECT_NEAR(before.mean, 0.5, 0.01);
    EXPECT_GT(before.variance, 0.2);
    // At least a tenfold drop: the stripes must be smeared, not merely dimmed.
    EXPECT_LT(after.variance, before.variance * 0.1);
    // Blurring redistributes light without adding any, so the mean may move only a little.
    EXPECT_NEAR(after.mean, before.mean, 0.03);
}

TEST_F(RendererPixels, BlurCacheReplayGivesTheSamePixelsAsTheLiveDraw) {
    RectStyle style = BlurredPanel();
    // A translucent tint and a shadow make the replay reproduce more than the blurred backdrop
    // alone.
    style.color = Color{0.2f, 0.4f, 0.8f, 0.3f};
    style.shadowBlur = 6;
    style.shadowOffsetY = 4;
    style.shadowColor = Color{0, 0, 0, 0.5f};

    DrawStripes();
    Renderer::CaptureBackdrop();
    Renderer::DrawRect(40, 30, 160, 110, style);
    // The live draw goes through the general shape program and leaves a valid blur cache behind.
    EXPECT_EQ(Gl.CurrentActiveProgram, Gl.ShaderProgram) << "first draw is live";
    ASSERT_TRUE(Gl.BlurCacheValid);
    const Image live = ReadWindow();

    DrawStripes();
    Renderer::CaptureBackdrop();  // not pending: keeps the first copy
    Renderer::DrawRect(40, 30, 160, 110, style);
    // The same rectangle, style and backdrop are now drawn with the cache program.
    EXPECT_EQ(Gl.CurrentActiveProgram, Gl.CachedBlurProgram) << "second draw is a replay";
    const Image replay = ReadWindow();

    // The replay must match the live draw to within one level everywhere, shadow included.
    EXPECT_PIXELS_WITHIN(Compare(replay,
                                 [&](int x, int y, Rgb& want) {
                                     want = live.at(x, y);
                                     return true;
                                 }),
                         kLevel);
    // And the replayed area really holds the blurred panel, not stripes.
    EXPECT_LT(LumaStats(replay, 60, 50, 180, 120).variance, 0.02);
}

TEST_F(RendererPixels, BlurCacheIsReplayedOnlyForTheSameRectangleStyleAndBackdrop) {
    // Each case names a change made between two identical draws, and says whether the second draw
    // may replay the cache.
    struct Case {
        const char* what;
        std::function<void(RectStyle&, float&)> change;
        bool replay;
    } cases[] = {
        {"unchanged", [](RectStyle&, float&) {}, true},
        {"content layer invalidated", [](RectStyle&, float&) { Renderer::InvalidateLayer(RenderLayer::Content); },
         true},
        {"colour within 1e-4", [](RectStyle& s, float&) { s.color.r += 5e-5f; }, true},
        {"backdrop layer invalidated", [](RectStyle&, float&) { Renderer::InvalidateLayer(RenderLayer::Backdrop); },
         false},
        {"everything invalidated", [](RectStyle&, float&) { Renderer::InvalidateAll(); }, false},
        {"gradient flag only", [](RectStyle& s, float&) { s.gradient.enabled = true; }, false},
        {"shadow colour", [](RectStyle& s, float&) { s.shadowColor.a = 0.2f; }, false},
        {"rotation", [](RectStyle& s, float&) { s.transform.rotation = 1; }, false},
        {"moved by a whole pixel", [](RectStyle&, float& x) { x += 1; }, false},
        {"half-pixel position", [](RectStyle&, float& x) { x += 0.5f; }, false},
    };
    // Each case draws once to fill the cache and applies its change. It then redraws the stripes,
    // captures again and draws, and the program bound last shows which path was taken.
    for (const Case& c : cases) {
        RectStyle style = BlurredPanel();
        float x = 40;
        DrawStripes();
        Renderer::CaptureBackdrop();
        Renderer::DrawRect(x, 30, 160, 110, style);  // live, fills the cache
        // Changes to the layers or to the style happen after the first draw, so they act on the
        // cache that draw left behind.
        c.change(style, x);
        DrawStripes();
        Renderer::CaptureBackdrop();
        Renderer::DrawRect(x, 30, 160, 110, style);
        // A replay leaves the cache program bound; a live draw leaves the general program bound.
        EXPECT_EQ(Gl.CurrentActiveProgram, c.replay ? Gl.CachedBlurProgram : Gl.ShaderProgram) << c.what;
    }

    // A half-pixel rectangle never matches its own capture.
    for (int i = 0; i < 3; ++i) {
        // No new frame or capture happens between these draws; each of the three must still go
        // live.
        Renderer::DrawRect(40.5f, 30, 160, 110, BlurredPanel());
        EXPECT_EQ(Gl.CurrentActiveProgram, Gl.ShaderProgram) << "draw " << i;
    }
}

TEST_F(RendererPixels, BlurInsideAnOffscreenSurfaceIsNeverCached) {
    // A new frame with a captured backdrop but no blurred draw yet, so the cache starts out
    // invalid.
    StartFrame();
    Renderer::CaptureBackdrop();
    ASSERT_FALSE(Gl.BlurCacheValid);
    // The true argument forces the surface to be painted, so the blurred rectangle really is drawn
    // offscreen.
    Renderer::DrawCachedSurface("blurred", {40, 30, 100, 80}, true,
                                [] { Renderer::DrawRect(40, 30, 100, 80, BlurredPanel()); });
    EXPECT_FALSE(Gl.BlurCacheValid);
}

// ---- polygons ----

bool InsidePolygon(const std::vector<Point2>& poly, double x, double y) {
    // An even-odd crossing test along a ray towards +x; j trails i and starts at the last vertex,
    // which closes the polygon. The y test only passes when a.y and b.y differ, so the division
    // never meets a zero denominator.
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point2 &a = poly[i], &b = poly[j];
        // Pixel centres sit at .5 while every vertex here has integer coordinates, so no centre
        // lies exactly on a vertex's y.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

TEST_F(RendererPixels, ConcavePolygonFillsExactlyItsInterior) {
    const Color fill{0.9f, 0.8f, 0.1f, 1.0f};
    // A stroke width of 0 with a transparent stroke colour, so only the fill is drawn.
    const Color none{0, 0, 0, 0};
    const std::vector<std::vector<Point2>> shapes = {
        {{30, 20}, {150, 20}, {150, 60}, {70, 60}, {70, 150}, {30, 150}},  // L
        {{30, 150}, {70, 150}, {70, 60}, {150, 60}, {150, 20}, {30, 20}},  // the same L, clockwise
        {{20, 90}, {60, 130}, {200, 20}, {215, 35}, {60, 165}, {5, 105}},  // a tick
    };
    // A one-level tolerance: polygon fills have no anti-aliased edge, and each pixel is decided by
    // its centre alone.
    for (const auto& poly : shapes) {
        StartFrame();
        Renderer::DrawPolygon(poly, fill, 0.0f, none);
        const Image img = ReadWindow();
        EXPECT_PIXELS_WITHIN(Compare(img,
                                     [&](int x, int y, Rgb& want) {
                                         want = InsidePolygon(poly, x + 0.5, y + 0.5) ? ToRgb(fill) : ToRgb(kBackground);
                                         return true;
                                     }),
                             kLevel);
    }
}

TEST_F(RendererPixels, PolygonGradientFollowsItsBoundingBox) {
    RectGradient gradient;
    gradient.enabled = true;
    gradient.topLeft = {1, 0, 0, 1};
    gradient.topRight = {0, 1, 0, 1};
    gradient.bottomLeft = {0, 0, 1, 1};
    gradient.bottomRight = {1, 1, 0, 1};
    StartFrame();
    // The colour's alpha does not scale a polygon gradient.
    Renderer::DrawPolygon({{20, 20}, {220, 20}, {220, 160}, {20, 160}}, Color{1, 1, 1, 0.1f}, gradient, 0,
                          Color{0, 0, 0, 0});
    const Image img = ReadWindow();
    EXPECT_PIXELS_WITHIN(Compare(img,
                                 [&](int x, int y, Rgb& want) {
                                     // Only pixels inside the square are compared.
                                     if (x < 20 || x >= 220 || y < 20 || y >= 160) return false;
                                     // u spans the 200 px width and v the 140 px height; the
                                     // result is opaque, with no background mixed in.
                                     const double u = (x + 0.5 - 20) / 200, v = (y + 0.5 - 20) / 140;
                                     want = Mix(Mix({1, 0, 0}, {0, 1, 0}, u), Mix({0, 0, 1}, {1, 1, 0}, u), v);
                                     return true;
                                 }),
                         2.0 * kLevel);
}

TEST_F(RendererPixels, DegeneratePolygonsCoverNothing) {
    StartFrame();
    // Four collinear points enclose no area, and two points make only a segment; the frame must
    // stay pure background.
    Renderer::DrawPolygon({{10, 10}, {50, 50}, {90, 90}, {130, 130}}, Color{1, 1, 1, 1}, 0, Color{0, 0, 0, 0});
    Renderer::DrawPolygon({{10, 10}, {200, 10}}, Color{1, 1, 1, 1}, 0, Color{0, 0, 0, 0});
    const Image img = ReadWindow();
    EXPECT_PIXELS_WITHIN(Compare(img,
                                 [&](int, int, Rgb& want) {
                                     want = ToRgb(kBackground);
                                     return true;
                                 }),
                         kLevel);
}

TEST_F(RendererPixels, PolygonBufferGrowsForLargePolygonsAndNeverShrinks) {
    // After Init the buffer holds 48 bytes: one triangle's 3 vertices of 4 floats each.
    EXPECT_EQ(Gl.PolygonVBOCapacity, 48);
    std::vector<Point2> circle;
    // A 64-sided polygon with radius 60 around (120, 90).
    for (int i = 0; i < 64; ++i) {
        const float t = static_cast<float>(i) / 64 * 6.2831853f;
        circle.push_back({120 + 60 * std::cos(t), 90 + 60 * std::sin(t)});
    }
    const Color fill{0.3f, 0.9f, 0.6f, 1};
    StartFrame();
    Renderer::DrawPolygon(circle, fill, 0, Color{0, 0, 0, 0});
    // Triangulating 64 vertices gives 64 − 2 = 62 triangles of 3 vertices and 4 floats each, which
    // is 2976 bytes with 4-byte floats.
    EXPECT_EQ(Gl.PolygonVBOCapacity, 62 * 3 * 4 * static_cast<std::int64_t>(sizeof(float)));
    const Image img = ReadWindow();
    EXPECT_LE(MaxDiff(img.at(120, 90), ToRgb(fill)), kLevel);
    // (175, 90) is 55 px from the centre, inside the radius of 60; (185, 90) at 65 px is outside.
    EXPECT_LE(MaxDiff(img.at(175, 90), ToRgb(fill)), kLevel);
    EXPECT_LE(MaxDiff(img.at(185, 90), ToRgb(kBackground)), kLevel);

    // A single triangle fits in the grown buffer, so the capacity stays at its largest value.
    Renderer::DrawPolygon({{0, 0}, {10, 0}, {0, 10}}, fill, 0, Color{0, 0, 0, 0});
    EXPECT_EQ(Gl.PolygonVBOCapacity, 62 * 3 * 4 * static_cast<std::int64_t>(sizeof(float)));
}

TEST_F(RendererPixels, PolygonOutlineNeedsAVisibleStrokeColour) {
    // Half-pixel coordinates put the top edge along the centres of row 40, so a 1 px line fills
    // that row exactly.
    const std::vector<Point2> square = {{40.5f, 40.5f}, {160.5f, 40.5f}, {160.5f, 120.5f}, {40.5f, 120.5f}};
    const Color clearFill{0, 0, 0, 0};
    const Color red{1, 0, 0, 1};
    StartFrame();
    Renderer::DrawPolygon(square, clearFill, 0.5f, red);
    const Image stroked = ReadWindow();
    // A stroke width of 0.5 is still drawn at least 1 px wide.
    EXPECT_LE(MaxDiff(stroked.at(100, 40), ToRgb(red)), kLevel) << "a thin stroke still draws a 1 px line";
    // The fill is transparent, so the interior shows the background.
    EXPECT_LE(MaxDiff(stroked.at(100, 80), ToRgb(kBackground)), kLevel);

    StartFrame();
    // A wide stroke whose colour has zero alpha must leave no trace.
    Renderer::DrawPolygon(square, clearFill, 3.0f, Color{1, 0, 0, 0});
    EXPECT_LE(MaxDiff(ReadWindow().at(100, 40), ToRgb(kBackground)), kLevel) << "transparent stroke: no outline";
}

// ---- cached surfaces ----

// A surface keeps what the window shows of its node (240 x 180 here),
// supersampled by that part's area; non-finite bounds make no surface.
TEST_F(RendererPixels, SurfacesAreSupersampledAndKeepOnlyWhatTheWindowShows) {
    const float inf = INFINITY, nan = NAN;
    struct Case {
        // Cases are given in logical pixels. The window is 240 x 180 at a DPI of 1, and surfaces
        // are supersampled 2x.
        RectFrame bounds;
        int pixelW, pixelH;  // 0: no surface
    } cases[] = {
        {{10, 10, 100, 60}, 200, 120},       // inside: 2x
        {{0, 0, 300, 200}, 480, 360},        // the window's 240 x 180, 2x
        {{-50, -20, 1e8f, 1e8f}, 480, 360},  // huge: still the window only
        {{100, 100, 12000, 12000}, 280, 160},
        {{300, 10, 50, 50}, 0, 0},           // entirely outside
        {{10, 10, nan, 50}, 0, 0},
        {{inf, 10, 50, 50}, 0, 0},
        {{10, 10, 50, inf}, 0, 0},
    };
    StartFrame();
    for (const Case& c : cases) {
        int paintedW = 0, paintedH = 0;
        // The paint callback records the size of the surface it is being drawn into, which must
        // equal the stored size.
        Renderer::DrawCachedSurface("sized", c.bounds, true, [&] {
            paintedW = Gl.ActiveCustomSurfaceWidth;
            paintedH = Gl.ActiveCustomSurfaceHeight;
        });
        const auto found = CachedSurfaces.find("sized");
        // Streaming the width identifies the failing case; a missing entry counts as size 0.
        EXPECT_EQ(found == CachedSurfaces.end() ? 0 : found->second.pixelWidth, c.pixelW) << c.bounds.width;
        EXPECT_EQ(found == CachedSurfaces.end() ? 0 : found->second.pixelHeight, c.pixelH) << c.bounds.width;
        EXPECT_EQ(paintedW, c.pixelW);
        EXPECT_EQ(paintedH, c.pixelH);
        // Each case is released so the next one starts with no entry under the key.
        Renderer::ReleaseCachedSurface("sized");
    }
    // Once every paint has returned, the window is the render target again.
    EXPECT_FALSE(Gl.ActiveCustomSurface) << "the window is the target again";
}

// Every texel of `img` equal to the same texel of `want`, within `tolerance`.
Comparison SameAs(const Image& img, const Image& want) {
    // Compares every pixel; the tolerance comes from the macro wrapped around the call.
    return Compare(img, [&](int x, int y, Rgb& expected) {
        expected = want.at(x, y);
        return true;
    });
}

// A node as big as the window or far bigger draws what of it the window
// shows, from a surface no bigger than that part; with a texture limit
// below the part, the surface shrinks to the limit and still covers it.
TEST_F(RendererPixels, HugeSurfacesDrawTheirVisiblePart) {
    const Color fill{0.8f, 0.3f, 0.1f, 1};
    struct Case {
        RectFrame bounds;
        int maxTexture;  // 0: the driver's
    } cases[] = {
        {{-50, -20, 1e8f, 1e8f}, 0},
        {{100, 100, 12000, 12000}, 0},
        {{20, 30, 200, 120}, 64},
    };
    // The real limit is saved so the last case's override can be undone after the loop.
    const int driverLimit = Gl.MaxTextureSize;
    for (const Case& c : cases) {
        // Lowering the limit below the visible part forces the surface to shrink: 200 x 120 at 2x
        // would need 400 x 240 texels, but only 64 are allowed.
        Gl.MaxTextureSize = c.maxTexture ? c.maxTexture : driverLimit;
        StartFrame();
        Renderer::DrawCachedSurface("huge", c.bounds, true, [&] {
            // The node fills its bounds completely, so inside them every pixel should show the
            // fill.
            Renderer::DrawRect(c.bounds.x, c.bounds.y, c.bounds.width, c.bounds.height, Solid(fill, 0));
        });
        const CachedSurface& surface = CachedSurfaces["huge"];
        // No surface may exceed twice the window or the texture limit, however large the node is.
        EXPECT_LE(surface.pixelWidth, std::min(2 * kW, Gl.MaxTextureSize));
        EXPECT_LE(surface.pixelHeight, std::min(2 * kH, Gl.MaxTextureSize));
        // Inside the node by more than a pixel: the fill; outside: the background.
        EXPECT_PIXELS_WITHIN(Compare(ReadWindow(),
                                     [&](int x, int y, Rgb& want) {
                                         const float px = x + 0.5f, py = y + 0.5f;
                                         // The distance to the nearer vertical edge, negative
                                         // outside the bounds; dy does the same vertically.
                                         const float dx = std::min(px - c.bounds.x, c.bounds.x + c.bounds.width - px);
                                         const float dy = std::min(py - c.bounds.y, c.bounds.y + c.bounds.height - py);
                                         // A downscaled surface blurs its edges over a texel.
                                         const float edge = c.maxTexture ? 5.0f : 1.5f;
                                         // Pixels close to an edge are skipped, because a
                                         // resampled edge spreads over them.
                                         if (std::fabs(dx) < edge || std::fabs(dy) < edge) return false;
                                         want = ToRgb(dx > 0 && dy > 0 ? fill : kBackground);
                                         return true;
                                     }),
                             kLevel);
        Renderer::ReleaseCachedSurface("huge");
    }
    // The limit is restored so later tests see the driver's own value.
    Gl.MaxTextureSize = driverLimit;
}

// NaN or infinite geometry draws nothing, blurred or not, and leaves no surface.
TEST_F(RendererPixels, NonFiniteGeometryDrawsNothing) {
    const float nan = NAN, inf = INFINITY;
    RectStyle blurred = Solid(Color{1, 1, 1, 0.5f}, 4);
    blurred.blurAmount = 0.1f;
    StartFrame();
    // NaN in position or size, and an infinite width. Each goes through a blurred draw, a plain
    // draw and a cached surface.
    for (const RectFrame& r : {RectFrame{nan, 10, 50, 50}, RectFrame{10, 10, nan, nan}, RectFrame{10, 10, inf, 50}}) {
        // A capture per iteration gives each blurred draw a backdrop to read.
        Renderer::CaptureBackdrop();
        Renderer::DrawRect(r.x, r.y, r.width, r.height, blurred);
        Renderer::DrawRect(r.x, r.y, r.width, r.height, Solid(Color{1, 0, 0, 1}, 0));
        Renderer::DrawCachedSurface("odd", r, true, [&] {
            Renderer::DrawRect(r.x, r.y, r.width, r.height, blurred);
        });
    }
    // Not one of the three non-finite frames may create an entry.
    EXPECT_TRUE(CachedSurfaces.find("odd") == CachedSurfaces.end());
    EXPECT_PIXELS_WITHIN(Compare(ReadWindow(),
                                 [](int, int, Rgb& want) {
                                     want = ToRgb(kBackground);
                                     return true;
                                 }),
                         kLevel / 2);  // the background's own rounding to 8 bits
}

// A run of translucent, overlapping surfaces composited together shows the
// same pixels as the same surfaces composited one call each: the small ones
// share a page and go out in one draw call with one bind, a surface too big
// for a page splits the run, and a freed place serves a new surface.
// A plain box is drawn as a flat interior and the shape shader over the ring
// around it, out to the reach of its shadow; a gradient of one colour takes
// the shader over the whole box and must give the same picture.
TEST_F(RendererPixels, FlatInteriorAndShadowReachMatchTheGeneralShader) {
    struct Case {
        const char* what;
        float x, y, width, height, rounding, dpi;
        Color fill;
        float shadowBlur, shadowOffsetY;
    };
    const Case cases[] = {
        {"opaque square box", 20, 30, 160, 90, 0, 1, {0.9f, 0.3f, 0.2f, 1}, 0, 0},
        {"translucent rounded box", 20.3f, 30.6f, 150.2f, 80.7f, 14, 1, {0.2f, 0.6f, 0.9f, 0.55f}, 0, 0},
        {"sub-pixel rounding", 21, 31, 120, 60, 0.4f, 1, {0.3f, 0.8f, 0.3f, 1}, 0, 0},
        {"shadowed card", 40, 30, 120, 70, 10, 1, {0.95f, 0.95f, 0.95f, 1}, 9, 5},
        {"translucent shadowed card", 40.5f, 30.25f, 120, 70, 6, 1, {0.7f, 0.2f, 0.6f, 0.4f}, 12, -4},
        {"fractional device pixels", 20.2f, 30.1f, 100.5f, 60.3f, 8, 1.5f, {0.1f, 0.4f, 0.8f, 0.8f}, 6, 3},
        {"box thinner than its corners", 50, 50, 30, 12, 10, 1, {0.8f, 0.8f, 0.1f, 1}, 0, 0},
    };
    // Each case sets its own DPI. The logical screen shrinks to match, so the device framebuffer
    // stays 240 x 180; SetUp restores these values for the next test.
    for (const Case& c : cases) {
        State.dpiScaleX = State.dpiScaleY = c.dpi;
        State.screenWidth = kW / c.dpi;
        State.screenHeight = kH / c.dpi;
        RectStyle plain = Solid(c.fill, c.rounding);
        plain.shadowBlur = c.shadowBlur;
        plain.shadowOffsetY = c.shadowOffsetY;
        plain.shadowColor = Color{0.05f, 0.0f, 0.1f, 0.5f};
        // A gradient whose four corners share one colour takes the shape shader over the whole
        // box. Its corner alpha of 1, combined with the colour's own alpha, gives the same picture
        // as the plain fill.
        RectStyle general = plain;
        general.gradient.enabled = true;
        general.gradient.topLeft = general.gradient.topRight = Color{c.fill.r, c.fill.g, c.fill.b, 1};
        general.gradient.bottomLeft = general.gradient.bottomRight = general.gradient.topLeft;

        // The striped backdrop makes any coverage difference between the two paths visible at
        // once.
        DrawStripes();
        Renderer::DrawRect(c.x, c.y, c.width, c.height, general);
        const Image expected = ReadWindow();
        DrawStripes();
        Renderer::DrawRect(c.x, c.y, c.width, c.height, plain);
        // Names the case in any failure message from the check below.
        SCOPED_TRACE(c.what);
        EXPECT_PIXELS_WITHIN(SameAs(ReadWindow(), expected), kLevel);
    }
}

// A surface too big for a page keeps its own texture from frame to frame; a
// smaller size that still fits is painted in place, with the picture a new
// texture of that size gives.
TEST_F(RendererPixels, BigSurfaceKeepsItsTextureAndIsRepaintedInPlace) {
    // At a DPI of 1 the visible area becomes 800 x 600, so the 300 x 200 surface (600 x 400
    // texels) is not clipped to the window.
    State.screenWidth = 800;
    State.screenHeight = 600;
    int paints = 0;
    // Each call returns a paint function that counts its calls by reference and draws the panel at
    // the given width.
    const auto panel = [&](float width) {
        return [&paints, width] {
            ++paints;
            Renderer::DrawRect(10, 10, width, 200, Solid(Color{0.9f, 0.4f, 0.1f, 0.8f}, 12));
        };
    };
    StartFrame();
    Renderer::DrawCachedSurface("big", {10, 10, 300, 200}, false, panel(300));
    // A page of -1 means the surface has a texture of its own.
    ASSERT_EQ(CachedSurfaces["big"].slot.page, -1) << "too big for a page";
    ASSERT_EQ(paints, 1);

    // Counts the GL calls made from here on.
    Testing::GlCallCounter calls;
    StartFrame();
    Renderer::DrawCachedSurface("big", {10, 10, 300, 200}, false, panel(300));
    EXPECT_EQ(paints, 1) << "unchanged: composited";
    // An unchanged surface is only composited, with no texture upload.
    EXPECT_EQ(calls.texImages, 0);

    StartFrame();
    // The narrower width changes the bounds, so the surface is repainted, but the existing texture
    // is large enough to hold it.
    Renderer::DrawCachedSurface("big", {10, 10, 280, 200}, false, panel(280));
    EXPECT_EQ(paints, 2) << "resized: painted again";
    EXPECT_EQ(calls.texImages, 0) << "in the texture it has";
    const Image inPlace = ReadWindow();

    // Released and drawn again, the surface gets a new texture. Its pixels must equal the in-place
    // repaint exactly.
    Renderer::ReleaseCachedSurface("big");
    StartFrame();
    Renderer::DrawCachedSurface("big", {10, 10, 280, 200}, false, panel(280));
    EXPECT_PIXELS_WITHIN(SameAs(ReadWindow(), inPlace), 0.0);
    Renderer::ReleaseCachedSurface("big");
    // The default screen size is restored for the rest of the test.
    State.screenWidth = kW;
    State.screenHeight = kH;
}

TEST_F(RendererPixels, SurfaceRunsCompositeInBatchesWithTheSamePixels) {
    constexpr int kSurfaces = 40;
    std::vector<std::string> keys;
    std::vector<Renderer::CachedSurfaceDraw> run;
    for (int i = 0; i < kSurfaces; ++i) keys.push_back("card" + std::to_string(i));
    // An 8 x 5 grid with a pitch of 26 x 30 for 40 x 34 boxes, so neighbours overlap. Each colour
    // has alpha 0.6, so the drawing order shows in the result.
    for (int i = 0; i < kSurfaces; ++i) {
        const RectFrame box{static_cast<float>((i % 8) * 26 + 4), static_cast<float>((i / 8) * 30 + 6), 40, 34};
        const Color colour{0.2f + 0.02f * i, 0.9f - 0.02f * i, 0.5f, 0.6f};
        // Each item holds a pointer to its key. keys was filled before any pointer was taken, so
        // the pointers stay valid while keys does not grow.
        run.push_back({&keys[i], box, false, [box, colour] {
                           Renderer::DrawRect(box.x, box.y, box.width, box.height, Solid(colour, 6));
                       }});
    }
    StartFrame();
    // The single calls paint every surface, so the batch below only composites.
    for (const auto& item : run) Renderer::DrawCachedSurface(*item.key, item.bounds, false, item.draw);
    const Image single = ReadWindow();

    StartFrame();
    // Created after StartFrame, so only the batch's calls are counted.
    Testing::GlCallCounter calls;
    Renderer::DrawCachedSurfaces(run);
    EXPECT_EQ(calls.drawCalls, 1) << "one page";
    EXPECT_EQ(calls.textureBinds, 1);
    EXPECT_EQ(calls.surfacesPainted(), 0u) << "the surfaces were painted by the single calls";
    // All 40 surfaces fit on one shared page, which is why one draw call and one bind are enough.
    EXPECT_EQ(SurfacePageCount(), 1u);
    // The batch must give the very same bytes as the single calls.
    EXPECT_PIXELS_WITHIN(SameAs(ReadWindow(), single), 0.0);

    // A surface larger than a page allows has a texture of its own (a
    // window of 800 x 600 logical pixels shows all its 600 x 400 texels).
    State.screenWidth = 800;
    State.screenHeight = 600;
    const std::string big = "big";
    // Inserted at index 20 with a forced paint, so it is painted in this frame and splits the run
    // into two halves.
    run.insert(run.begin() + 20, {&big, RectFrame{0, 0, 300, 200}, true, [] {
                                      Renderer::DrawRect(0, 0, 300, 200, Solid(Color{0.1f, 0.2f, 0.9f, 0.3f}, 0));
                                  }});
    StartFrame();
    calls.reset();
    Renderer::DrawCachedSurfaces(run);
    EXPECT_EQ(CachedSurfaces[big].slot.page, -1);
    EXPECT_EQ(calls.surfacesPainted(), 1u);
    // Each existing comment lists what makes up the count of 8.
    EXPECT_EQ(calls.drawCalls, 8)
        << "its paint (the ring's four quads, the interior), then 20 from the page, the big one, 20 from the page";
    State.screenWidth = kW;
    State.screenHeight = kH;
    // The big surface is removed from the run and released, and the screen size restored, so the
    // last part uses the page alone.
    run.erase(run.begin() + 20);
    Renderer::ReleaseCachedSurface(big);

    // A released surface's place is painted anew by the next one there.
    Renderer::ReleaseCachedSurface(keys[0]);
    StartFrame();
    Renderer::DrawCachedSurfaces(run);
    const Image again = ReadWindow();
    StartFrame();
    for (const auto& item : run) Renderer::DrawCachedSurface(*item.key, item.bounds, false, item.draw);
    // The batch that repainted the freed place is compared with single calls drawn afterwards.
    EXPECT_PIXELS_WITHIN(SameAs(again, ReadWindow()), 0.0);
}

TEST_F(RendererPixels, MovedSurfaceShowsTheSamePictureWithoutRepainting) {
    RectStyle style = Solid(Color{0.9f, 0.5f, 0.1f, 1}, 10);
    style.shadowBlur = 5;
    style.shadowOffsetY = 3;
    style.shadowColor = Color{0, 0, 0, 0.5f};
    // The bounds include the shadow's reach, so the surface keeps the whole picture.
    const RectFrame bounds = Renderer::MeasureRectBounds(30, 30, 80, 50, style);
    int paints = 0;
    auto paint = [&] {
        ++paints;
        Renderer::DrawRect(30, 30, 80, 50, style);
    };

    StartFrame();
    Renderer::DrawCachedSurface("card", bounds, false, paint);
    const Image first = ReadWindow();
    ASSERT_EQ(paints, 1);

    // A whole-pixel move, so the moved picture should match the first one pixel for pixel.
    const int dx = 90, dy = 40;
    RectFrame moved = bounds;
    moved.x += dx;
    moved.y += dy;
    StartFrame();
    Renderer::DrawCachedSurface("card", moved, false, paint);
    const Image second = ReadWindow();
    EXPECT_EQ(paints, 1) << "a move alone does not repaint";

    EXPECT_PIXELS_WITHIN(Compare(second,
                                 [&](int x, int y, Rgb& want) {
                                     // Only the moved bounds are compared, where the shifted copy
                                     // of the first frame is expected.
                                     if (x < dx || y < dy) return false;
                                     if (x > bounds.x + bounds.width + dx || y > bounds.y + bounds.height + dy)
                                         return false;
                                     want = first.at(x - dx, y - dy);
                                     return true;
                                 }),
                         kLevel);
    // (70, 55) lies inside the old box (30..110 x 30..80) but well away from the moved one, which
    // starts near x = 120.
    EXPECT_LE(MaxDiff(second.at(70, 55), ToRgb(kBackground)), kLevel) << "nothing left at the old place";

    StartFrame();
    // The true argument repaints even though the bounds match the cached surface.
    Renderer::DrawCachedSurface("card", moved, true, paint);
    EXPECT_EQ(paints, 2) << "forced repaint";
}

// A palette switch changes colours that nodes read while painting; every
// surface must then be painted again, once, with what the paint draws now.
TEST_F(RendererPixels, SurfacesMarkedStaleArePaintedAgainOnce) {
    // The paint captures fill by reference, so a later change to it reaches the next paint.
    Color fill{0.9f, 0.5f, 0.1f, 1};
    int paints = 0;
    auto paint = [&] {
        ++paints;
        Renderer::DrawRect(20, 20, 60, 40, Solid(fill, 6));
    };
    const RectFrame bounds{20, 20, 60, 40};
    StartFrame();
    Renderer::DrawCachedSurface("themed", bounds, false, paint);
    Renderer::DrawCachedSurface("other", {100, 20, 60, 40}, false, paint);
    ASSERT_EQ(paints, 2);

    fill = Color{0.1f, 0.3f, 0.9f, 1};
    // Marks every surface stale; neither is painted until it is drawn.
    Renderer::RepaintAllCachedSurfaces();
    StartFrame();
    Renderer::DrawCachedSurface("themed", bounds, false, paint);
    Renderer::DrawCachedSurface("other", {100, 20, 60, 40}, false, paint);
    // Each surface is painted exactly once more: 2 + 2.
    EXPECT_EQ(paints, 4);
    // (50, 40) lies inside the "themed" surface at 20..80 x 20..60.
    EXPECT_LE(MaxDiff(ReadWindow().at(50, 40), ToRgb(fill)), kLevel) << "the new colour is shown";

    StartFrame();
    Renderer::DrawCachedSurface("themed", bounds, false, paint);
    EXPECT_EQ(paints, 4) << "painted again only once";
}

TEST_F(RendererPixels, SurfaceCompositesLikeALiveDrawEvenWhenTranslucent) {
    RectStyle style = Solid(Color{0.2f, 0.7f, 0.3f, 0.5f}, 12);
    style.shadowBlur = 6;
    style.shadowOffsetY = 4;
    style.shadowColor = Color{0, 0, 0, 0.4f};
    const Color bg{0.9f, 0.9f, 0.85f, 1};

    // The live reference draw: translucent fill and shadow over a light background.
    StartFrame(bg);
    Renderer::DrawRect(50, 40, 120, 80, style);
    const Image live = ReadWindow();

    StartFrame(bg);
    // Measured bounds include the shadow, so the surface holds everything the live draw produced.
    Renderer::DrawCachedSurface("translucent", Renderer::MeasureRectBounds(50, 40, 120, 80, style), false,
                                [&] { Renderer::DrawRect(50, 40, 120, 80, style); });
    const Image cached = ReadWindow();

    // Away from the box edge, where supersampling cannot change the result.
    const CpuRect box{50, 40, 120, 80, 12};
    EXPECT_PIXELS_WITHIN(Compare(cached,
                                 [&](int x, int y, Rgb& want) {
                                     // Pixels within 2 px of the outline are skipped; elsewhere a
                                     // 4-level tolerance absorbs the surface's resampling.
                                     if (std::fabs(box.sdf(x + 0.5, y + 0.5)) < 2.0) return false;
                                     want = live.at(x, y);
                                     return true;
                                 }),
                         4.0 * kLevel);
}

TEST_F(RendererPixels, ResizedSurfaceIsRepaintedInTheSameCall) {
    Color current{1, 0, 0, 1};
    int paints = 0;
    auto paint = [&] {
        ++paints;
        // The paint draws a rectangle 200 px wide, which is wider than any bounds used here, so
        // the surface bounds decide what shows.
        Renderer::DrawRect(20, 20, 200, 40, Solid(current, 0));
    };
    StartFrame();
    Renderer::DrawCachedSurface("grow", {20, 20, 60, 40}, false, paint);
    // Same bounds in the same frame: the cached picture is reused without painting.
    Renderer::DrawCachedSurface("grow", {20, 20, 60, 40}, false, paint);
    EXPECT_EQ(paints, 1);

    current = Color{0, 0, 1, 1};
    StartFrame();
    // Wider bounds force a repaint during this call, and that repaint reads the new blue.
    Renderer::DrawCachedSurface("grow", {20, 20, 100, 40}, false, paint);
    EXPECT_EQ(paints, 2);
    // 100 x 40 logical pixels at 2x supersampling.
    EXPECT_EQ(CachedSurfaces["grow"].pixelWidth, 200);
    EXPECT_EQ(CachedSurfaces["grow"].pixelHeight, 80);
    const Image img = ReadWindow();
    EXPECT_LE(MaxDiff(img.at(50, 40), ToRgb(current)), kLevel);
    // (110, 40) lies in the part added by the wider bounds, which end at x = 120.
    EXPECT_LE(MaxDiff(img.at(110, 40), ToRgb(current)), kLevel) << "the grown part";
    EXPECT_LE(MaxDiff(img.at(130, 40), ToRgb(kBackground)), kLevel) << "clipped to the bounds";
}

TEST_F(RendererPixels, SurfaceDrawnInsideAnotherLandsInItWhetherRepaintedOrNot) {
    const Color red{0.9f, 0.1f, 0.1f, 1};
    int innerPaints = 0;
    auto inner = [&] {
        // The inner surface sits in the top-left 30 x 30 of the outer one's 60 x 60 bounds.
        Renderer::DrawCachedSurface("inner", {150, 100, 30, 30}, false, [&] {
            ++innerPaints;
            Renderer::DrawRect(150, 100, 30, 30, Solid(red, 0));
        });
    };
    // The outer surface is repainted every frame; the inner one only once.
    for (int frame = 0; frame < 2; ++frame) {
        StartFrame();
        // The true argument makes the outer paint run every frame, and with it the inner
        // DrawCachedSurface call.
        Renderer::DrawCachedSurface("outer", {150, 100, 60, 60}, true, inner);
        const Image img = ReadWindow();
        EXPECT_EQ(innerPaints, 1) << "frame " << frame;
        // (165, 115) is inside the inner square; (195, 145) is inside the outer bounds only, which
        // the outer paint leaves empty.
        EXPECT_LE(MaxDiff(img.at(165, 115), ToRgb(red)), kLevel) << "frame " << frame;
        EXPECT_LE(MaxDiff(img.at(195, 145), ToRgb(kBackground)), kLevel) << "frame " << frame;
        // Nothing of the inner surface may reach the window outside the outer one.
        EXPECT_PIXELS_WITHIN(Compare(img,
                                     [&](int x, int y, Rgb& want) {
                                         // Everything outside the outer bounds is compared.
                                         if (x >= 150 && x < 210 && y >= 100 && y < 160) return false;
                                         want = ToRgb(kBackground);
                                         return true;
                                     }),
                             kLevel);
    }
    // Nesting must leave the window as the render target.
    EXPECT_FALSE(Gl.ActiveCustomSurface);
}

TEST_F(RendererPixels, SurfaceCallsAreIgnoredForEmptyInputAndReleaseFreesTheEntry) {
    int paints = 0;
    StartFrame();
    // Zero width, negative height and an empty paint function must all be ignored without creating
    // an entry.
    Renderer::DrawCachedSurface("empty", {10, 10, 0, 20}, true, [&] { ++paints; });
    Renderer::DrawCachedSurface("empty", {10, 10, 20, -1}, true, [&] { ++paints; });
    Renderer::DrawCachedSurface("empty", {10, 10, 20, 20}, true, std::function<void()>{});
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(CachedSurfaces.count("empty"), 0u);

    // The first paint of a new key: paints becomes 1.
    Renderer::DrawCachedSurface("gone", {10, 10, 20, 20}, false, [&] { ++paints; });
    ASSERT_EQ(CachedSurfaces.count("gone"), 1u);
    const SurfaceSlot slot = CachedSurfaces["gone"].slot;
    ASSERT_GE(slot.page, 0) << "small surfaces share pages";
    Renderer::ReleaseCachedSurface("gone");
    // Releasing a key that was never used must do nothing.
    Renderer::ReleaseCachedSurface("never-there");
    EXPECT_EQ(CachedSurfaces.count("gone"), 0u);
    // A new surface under the same key is painted again, in the freed place.
    Renderer::DrawCachedSurface("gone", {10, 10, 20, 20}, false, [&] { ++paints; });
    EXPECT_EQ(paints, 2);
    // The same key drawn again after release paints afresh (paints becomes 2) and lands at the
    // freed position.
    EXPECT_EQ(CachedSurfaces["gone"].slot.x, slot.x);
    EXPECT_EQ(CachedSurfaces["gone"].slot.y, slot.y);

    // Surfaces painted inside another have textures of their own, deleted with them.
    Renderer::DrawCachedSurface("outer", {20, 20, 80, 60}, true, [&] {
        Renderer::DrawCachedSurface("inner", {30, 30, 20, 20}, true, [&] { ++paints; });
    });
    ASSERT_EQ(CachedSurfaces.count("inner"), 1u);
    EXPECT_EQ(CachedSurfaces["inner"].slot.page, -1);
    // The inner surface's texture name, kept so its deletion can be checked after release.
    const GLuint texture = CachedSurfaces["inner"].texture;
    EXPECT_TRUE(glIsTexture(texture));
    Renderer::ReleaseCachedSurface("inner");
    // glIsTexture returns false for a name that has been deleted.
    EXPECT_FALSE(glIsTexture(texture));
}

// ---- frame set-up and lifetime ----

TEST_F(RendererPixels, CompositeLayersClearsTheWholeWindowAfterAScissor) {
    // A leftover 10 x 10 scissor; the clear below must ignore it and cover the whole window.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 10, 10);
    const Color green{0.1f, 0.7f, 0.2f, 1};
    Renderer::CompositeLayers(green);
    EXPECT_PIXELS_WITHIN(Compare(ReadWindow(),
                                 [&](int, int, Rgb& want) {
                                     want = ToRgb(green);
                                     return true;
                                 }),
                         kLevel);
    // Compositing leaves no program bound.
    EXPECT_EQ(Gl.CurrentActiveProgram, 0u);
}

TEST_F(RendererPixels, BeginFrameLeavesTheTextProgramBound) {
    StartFrame();
    EXPECT_NE(Gl.TextShaderProgram, 0u);
    EXPECT_EQ(Gl.CurrentActiveProgram, Gl.TextShaderProgram);
    GLint bound = 0;
    // The renderer's own record and the GL's current program must agree.
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), Gl.TextShaderProgram);
}

// A misspelt or dropped uniform name would leave its setting silently unused.
TEST_F(RendererPixels, InitFindsEveryUniformTheProgramsDeclare) {
    // glGetUniformLocation gives -1 for a name the program does not have, so each slot must be 0
    // or more.
    for (int i = 0; i < Uniform::Count; ++i) EXPECT_GE(Gl.loc[i], 0) << "uniform slot " << i;
}

TEST_F(RendererPixels, SecondInitAfterShutdownDrawsLikeTheFirst) {
    // The scene combines a blurred panel over a captured backdrop, a plain rounded rectangle and a
    // cached surface.
    auto drawScene = [] {
        DrawStripes();
        Renderer::CaptureBackdrop();
        Renderer::DrawRect(40, 30, 160, 110, BlurredPanel());
        Renderer::DrawRect(10, 150, 60, 20, Solid(Color{0.9f, 0.2f, 0.2f, 1}, 4));
        Renderer::DrawCachedSurface("chip", {100, 150, 40, 20}, false,
                                    [] { Renderer::DrawRect(100, 150, 40, 20, Solid(Color{0.2f, 0.9f, 0.2f, 1}, 4)); });
    };
    drawScene();
    const Image first = ReadWindow();

    // Shutdown is called here by hand; TearDown shuts down the second instance after the re-Init
    // below.
    Renderer::Shutdown();
    // Every handle, size, capacity and uniform location returns to its value from before Init, the
    // backdrop tracking restarts as pending at version 1, and the surface map is emptied.
    EXPECT_EQ(Gl.ShaderProgram, 0u);
    EXPECT_EQ(Gl.TextShaderProgram, 0u);
    EXPECT_EQ(Gl.BgTexture, 0u);
    EXPECT_EQ(Gl.BgTextureW, 0);
    EXPECT_EQ(Gl.CachedBlurTexture, 0u);
    EXPECT_EQ(Gl.CachedBlurTextureW, 0);
    EXPECT_EQ(Gl.PolygonVBOCapacity, 0);
    for (int i = 0; i < Uniform::Count; ++i) EXPECT_EQ(Gl.loc[i], -1) << "uniform slot " << i;
    EXPECT_EQ(Gl.BackdropVersion, 1);
    EXPECT_TRUE(Gl.BackdropCapturePending);
    EXPECT_FALSE(Gl.BlurCacheValid);
    EXPECT_TRUE(CachedSurfaces.empty());
    EXPECT_EQ(Gl.CurrentActiveProgram, 0u);

    // A fresh Init must rebuild everything the shutdown cleared.
    Renderer::Init();
    drawScene();
    const Image second = ReadWindow();
    // The second lifetime must draw the same scene to within one level.
    EXPECT_PIXELS_WITHIN(Compare(second,
                                 [&](int x, int y, Rgb& want) {
                                     want = first.at(x, y);
                                     return true;
                                 }),
                         kLevel);
}

}  // namespace
}  // namespace KAVRYN
