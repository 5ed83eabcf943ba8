// Renderer benchmarks: rectangle throughput, cached surfaces against live
// drawing, backdrop blur live and replayed, polygon triangulation.
//
// Run under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" build/<dir>/bench_renderer_bench
// GL figures include glFinish, so they are what the driver (llvmpipe on a
// machine without a GPU) really costs. Each figure is the median of 5 rounds.
// Draw calls and texture binds are counted by support/gl_call_counter.h,
// which points libepoxy's entry points at counters while a frame is drawn.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "input/state.h"
#include "renderer/geometry.h"
#include "renderer/renderer.h"
#include "renderer/renderer_internal.h"
#include "support/gl_call_counter.h"
#include "support/gl_context.h"

using namespace KAVRYN;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kRounds = 5;

// Median seconds of one call of `body`, `iterations` calls per round.
double Median(int iterations, const std::function<void()>& body, bool gl = true) {
    std::vector<double> rounds;
    for (int r = 0; r < kRounds; ++r) {
        // Waiting for the GL queue before starting the clock keeps work queued by earlier code out
        // of this round. Passing gl = false skips both waits for code that uses only the CPU.
        if (gl) glFinish();
        const auto start = Clock::now();
        for (int i = 0; i < iterations; ++i) body();
        // Without this wait the clock would stop once the commands were queued, not once they had
        // run.
        if (gl) glFinish();
        rounds.push_back(std::chrono::duration<double>(Clock::now() - start).count() / iterations);
    }
    std::sort(rounds.begin(), rounds.end());
    // Index size / 2 is 2 for five rounds: the median, so one slow round cannot move the figure.
    return rounds[rounds.size() / 2];
}

// Every timed frame body calls this first, so each iteration pays for starting a whole frame, not
// only for its draw calls.
void StartFrame() {
    Renderer::CompositeLayers(Color{0.12f, 0.12f, 0.14f, 1});
    Renderer::BeginFrame();
}

// Variant 1 adds a shadow with blur 8 pushed down 4 px, and variant 2 sets a gradient with four
// corners. Any other value, 0 included, gives the plain blue card with rounding 8.
RectStyle Card(int variant) {
    RectStyle s;
    s.color = Color{0.25f, 0.5f, 0.8f, 1};
    s.rounding = 8;
    if (variant == 1) {
        s.shadowBlur = 8;
        s.shadowOffsetY = 4;
        s.shadowColor = Color{0, 0, 0, 0.4f};
    } else if (variant == 2) {
        s.gradient.enabled = true;
        s.gradient.topLeft = {1, 0, 0, 1};
        s.gradient.topRight = {0, 1, 0, 1};
        s.gradient.bottomLeft = {0, 0, 1, 1};
        s.gradient.bottomRight = {1, 1, 1, 1};
    }
    return s;
}

void RectThroughput() {
    std::printf("\nDrawRect, 120 x 40 px rounded rectangles, 1000 per frame\n");
    const char* names[] = {"plain", "with shadow (blur 8)", "with gradient"};
    for (int variant = 0; variant < 3; ++variant) {
        const RectStyle style = Card(variant);
        // Three frames per round, each with 1000 rectangles. The per-frame median divided by 1000
        // gives the cost of one rectangle: a 2 ms frame prints as 2 us.
        const double frame = Median(3, [&] {
            StartFrame();
            for (int i = 0; i < 1000; ++i) {
                // x = (i*37) % 1140 + 10 stays in 10..1149, so the 120 px wide card ends by 1269,
                // inside the 1280 px window. y likewise stays in 10..749, ending by 789. For
                // example, i = 40 gives x = 1480 % 1140 + 10 = 350.
                Renderer::DrawRect(static_cast<float>((i * 37) % (kWidth - 140)) + 10,
                                   static_cast<float>((i * 53) % (kHeight - 60)) + 10, 120, 40, style);
            }
        });
        std::printf("  %-22s %8.2f us per rectangle\n", names[variant], frame / 1000 * 1e6);
    }
}

// A node as the widgets draw it: a card with a shadow and an inner bar.
void DrawNode(float x, float y) {
    Renderer::DrawRect(x, y, 90, 50, Card(1));
    // The 70 x 8 bar at (+10, +30) lies inside the 90 x 50 card, so the card's bounds also cover
    // the bar.
    Renderer::DrawRect(x + 10, y + 30, 70, 8, Color{1, 1, 1, 0.8f}, 4, 0, 0, 0, 0, Color{0, 0, 0, 0});
}

void CachedSurfacesAgainstLive() {
    std::printf("\nFrame of N nodes (card with shadow + bar): cached surfaces composited vs drawn live\n");
    for (int n : {10, 50, 100}) {
        // Nine nodes per row, on a 110 px by 65 px grid. For n = 100 the last node, i = 99, sits
        // in column 0, row 11, at y = 735, and ends at 785 inside the 800 px window.
        auto position = [](int i, float& x, float& y) {
            x = static_cast<float>((i % 9) * 110 + 20);
            y = static_cast<float>((i / 9) * 65 + 20);
        };
        const double live = Median(5, [&] {
            StartFrame();
            for (int i = 0; i < n; ++i) {
                float x, y;
                position(i, x, y);
                DrawNode(x, y);
            }
        });
        auto frame = [&](bool dirty) {
            StartFrame();
            for (int i = 0; i < n; ++i) {
                float x, y;
                position(i, x, y);
                // The bounds are measured with the shadowed card style, so the cached surface can
                // also hold the shadow, not only the card.
                const RectFrame bounds = Renderer::MeasureRectBounds(x, y, 90, 50, Card(1));
                Renderer::DrawCachedSurface("node" + std::to_string(i), bounds, dirty, [x, y] { DrawNode(x, y); });
            }
        };
        // This untimed pass gives every key its surface first, so the "cached" figure never
        // includes the first creation of a surface.
        frame(true);
        const double cached = Median(5, [&] { frame(false); });
        const double repaint = Median(5, [&] { frame(true); });
        std::printf("  N = %3d  live %7.2f ms   cached %7.2f ms   all dirty %7.2f ms\n", n, live * 1e3,
                    cached * 1e3, repaint * 1e3);
        // Keys repeat across the values of n (node0..node9 appear in all three). Releasing them
        // keeps the surfaces of one n out of the next.
        for (int i = 0; i < n; ++i) Renderer::ReleaseCachedSurface("node" + std::to_string(i));
    }
}

void BlurCost() {
    std::printf("\nBackdrop blur (blurAmount 0.05 and 0.15): live draw + capture vs cache replay\n");
    const float sizes[][2] = {{100, 100}, {300, 200}, {600, 400}};
    for (float amount : {0.05f, 0.15f}) {
        for (const auto& size : sizes) {
            RectStyle style;
            style.color = Color{1, 1, 1, 0.2f};
            style.rounding = 12;
            style.blurAmount = amount;
            StartFrame();
            // Forty white stripes, 12 px wide and 25 px apart, run the full window height and give
            // the blur a backdrop with detail. That backdrop is then captured.
            for (int i = 0; i < 40; ++i) Renderer::DrawRect(i * 25.0f, 0, 12, kHeight, Color{1, 1, 1, 1}, 0, 0, 0, 0, 0, Color{});
            Renderer::CaptureBackdrop();
            const double live = Median(5, [&] {
                // Marking the blur cache invalid before every timed draw makes each iteration blur
                // again instead of replaying.
                Gl.BlurCacheValid = false;
                Renderer::DrawRect(100, 100, size[0], size[1], style);
            });
            // One untimed draw with the cache left valid fills it, so every replay iteration below
            // finds it ready.
            Renderer::DrawRect(100, 100, size[0], size[1], style);
            // 20 calls per round, against 5 for the live draw, because a replay costs much less
            // per call.
            const double replay = Median(20, [&] { Renderer::DrawRect(100, 100, size[0], size[1], style); });
            std::printf("  amount %.2f  %4.0f x %-4.0f  live %8.3f ms   replay %7.3f ms\n", amount, size[0], size[1],
                        live * 1e3, replay * 1e3);
        }
    }
    Renderer::InvalidateAll();
}

// ---- 500 shadowed cards, live and from cached surfaces, with texture binds ----

struct CallCounts {
    // The draw calls and texture binds counted during one frame.
    int draws, binds;
};

// Draw calls and texture binds made by one call of `frame`.
CallCounts CountCalls(const std::function<void()>& frame) {
    // The counter only counts while it exists. Waiting inside its scope keeps the whole frame's
    // calls within that lifetime.
    Testing::GlCallCounter calls;
    frame();
    glFinish();
    return {calls.drawCalls, calls.textureBinds};
}

void FiveHundredCards() {
    // 25 columns on a 50 px pitch and 20 rows on a 38 px pitch. The last card starts at (1212,
    // 734) and ends at (1252, 758), inside 1280 x 800.
    constexpr int kCards = 500;
    constexpr int kColumns = 25;
    constexpr float kCardWidth = 40, kCardHeight = 24;
    std::printf("\n%d rounded rectangles with shadows (%.0f x %.0f, blur 8) per frame, %d x %d\n", kCards, kCardWidth,
                kCardHeight, kWidth, kHeight);
    const RectStyle style = Card(1);
    std::vector<std::string> keys;
    std::vector<RectFrame> boxes;
    for (int i = 0; i < kCards; ++i) {
        keys.push_back("card" + std::to_string(i));
        boxes.push_back({static_cast<float>(i % kColumns) * 50 + 12, static_cast<float>(i / kColumns) * 38 + 12,
                         kCardWidth, kCardHeight});
    }
    auto live = [&] {
        StartFrame();
        for (const RectFrame& b : boxes) Renderer::DrawRect(b.x, b.y, b.width, b.height, style);
    };
    auto cached = [&](bool dirty) {
        StartFrame();
        for (int i = 0; i < kCards; ++i) {
            const RectFrame& b = boxes[i];
            const RectFrame bounds = Renderer::MeasureRectBounds(b.x, b.y, b.width, b.height, style);
            // The lambda holds references to `b` and `style`. `boxes` is not resized after it is
            // filled, so these references stay valid in every frame.
            Renderer::DrawCachedSurface(keys[i], bounds, dirty,
                                        [&b, &style] { Renderer::DrawRect(b.x, b.y, b.width, b.height, style); });
        }
    };
    // This untimed frame comes first, so the timed rounds do not include first-use costs.
    live();
    const double liveMs = Median(5, live) * 1e3;
    const CallCounts liveCalls = CountCalls(live);
    // Gives each key its surface before the clean frames are timed and counted.
    cached(true);
    const double cachedMs = Median(5, [&] { cached(false); }) * 1e3;
    const CallCounts cachedCalls = CountCalls([&] { cached(false); });
    const double dirtyMs = Median(5, [&] { cached(true); }) * 1e3;
    const CallCounts dirtyCalls = CountCalls([&] { cached(true); });
    auto row = [](const char* name, double ms, const CallCounts& calls) {
        std::printf("  %-27s %8.2f ms/frame   %5d draw calls, %5d texture binds/frame\n", name, ms, calls.draws,
                    calls.binds);
    };
    row("drawn live", liveMs, liveCalls);
    row("from cached surfaces", cachedMs, cachedCalls);
    row("cached surfaces, all dirty", dirtyMs, dirtyCalls);
    // For example, 20 ms live against 4 ms cached prints 5.00 x.
    std::printf("  live / cached               %8.2f x\n", liveMs / cachedMs);
    for (const std::string& key : keys) Renderer::ReleaseCachedSurface(key);
}

// 100 lines of 40 glyphs (14 px DejaVu Sans from a 72 px distance field):
// the first frame, which makes every glyph, and later frames.
void TextHeavyFrame() {
    constexpr int kLines = 100;
    const char* const font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // If the font cannot be registered, this section prints a note and returns. The other sections
    // still run.
    if (!Renderer::RegisterFontSource(font, 72.0f, true)) {
        std::printf("\n4,000-glyph frame: %s missing, skipped\n", font);
        return;
    }
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) {
        std::string line;
        // Each character is '!' plus an offset from 0 to 93, so it stays in printable ASCII. The
        // loop stops at 40 characters, giving 100 x 40 = 4000 glyphs in all.
        for (int k = 0; line.size() < 40; ++k) line += static_cast<char>('!' + (i * 7 + k * 13) % 94);
        lines.push_back(line);
    }
    auto frame = [&] {
        StartFrame();
        for (int i = 0; i < kLines; ++i) {
            Renderer::DrawTextStr(lines[i], static_cast<float>(10 + (i % 3) * 420), static_cast<float>(20 + (i / 3) * 23),
                                  Color{1, 1, 1, 1}, 14.0f / 24.0f, 0, 0, 0, false);
        }
    };
    // The first frame is timed once by hand. Median would repeat it, and the later runs would find
    // the glyphs already made.
    glFinish();
    const auto start = Clock::now();
    frame();
    glFinish();
    const double first = std::chrono::duration<double>(Clock::now() - start).count();
    const double warm = Median(5, frame);
    const CallCounts calls = CountCalls(frame);
    std::printf("\n%d glyphs in %d DrawTextStr calls per frame\n", kLines * 40, kLines);
    std::printf("  first frame (makes the glyphs)  %8.2f ms\n", first * 1e3);
    std::printf("  later frames                    %8.2f ms/frame   %5d draw calls, %5d texture binds/frame\n",
                warm * 1e3, calls.draws, calls.binds);
}

void BlurredPanel() {
    constexpr float kPanelWidth = 400, kPanelHeight = 300;
    std::printf("\nOne blurred panel %.0f x %.0f (blurAmount 0.10) over a striped backdrop\n", kPanelWidth,
                kPanelHeight);
    RectStyle style;
    style.color = Color{1, 1, 1, 0.2f};
    style.rounding = 12;
    style.blurAmount = 0.10f;
    StartFrame();
    // kWidth / 25 = 51 stripes, so the backdrop covers the whole window width.
    for (int i = 0; i < kWidth / 25; ++i)
        Renderer::DrawRect(i * 25.0f, 0, 12, kHeight, Color{1, 1, 1, 1}, 0, 0, 0, 0, 0, Color{});
    Renderer::CaptureBackdrop();
    const double live = Median(5, [&] {
        Gl.BlurCacheValid = false;
        Renderer::DrawRect(200, 150, kPanelWidth, kPanelHeight, style);
    });
    // This untimed draw fills the blur cache, so the replay rounds never blur again.
    Renderer::DrawRect(200, 150, kPanelWidth, kPanelHeight, style);
    const double replay = Median(20, [&] { Renderer::DrawRect(200, 150, kPanelWidth, kPanelHeight, style); });
    std::printf("  live (blur + capture)       %8.3f ms\n", live * 1e3);
    std::printf("  replayed from the cache     %8.3f ms\n", replay * 1e3);
    std::printf("  live / replay               %8.1f x\n", live / replay);
    Renderer::InvalidateAll();
}

// Concave star: every other vertex pulled in, so most candidates need the
// full containment test.
std::vector<Point2> Star(int n) {
    // Even-numbered vertices lie on radius 100 and odd-numbered ones on radius 40, at angles i/n
    // of a full turn. For n = 6 that gives three outer and three inner points, alternating.
    std::vector<Point2> p;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / n * 6.2831853f;
        const float r = (i % 2) ? 40.0f : 100.0f;
        p.push_back({300 + r * std::cos(t), 300 + r * std::sin(t)});
    }
    return p;
}

std::vector<Point2> Circle(int n) {
    std::vector<Point2> p;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / n * 6.2831853f;
        p.push_back({300 + 100 * std::cos(t), 300 + 100 * std::sin(t)});
    }
    return p;
}

void Triangulation() {
    std::printf("\nEar clipping (CPU only) and DrawPolygon (triangulate + upload + draw)\n");
    std::vector<Point2> out;
    for (int n : {6, 16, 64, 256}) {
        const auto convex = Circle(n), star = Star(n);
        // 5000 calls per round for n = 6 and 16, 200 for n = 64, and 5 for n = 256, since the cost
        // grows with n.
        const int reps = n >= 256 ? 5 : n >= 64 ? 200 : 5000;
        // The timing runs on the CPU only, so there is no GL wait. `out` is reused across calls,
        // so the figures come from repeated use of one vector.
        const double tConvex = Median(reps, [&] { TriangulatePolygon(convex, out); }, false);
        const double tStar = Median(reps, [&] { TriangulatePolygon(star, out); }, false);
        StartFrame();
        // The count of draws is capped at 200, so the 5000-round sizes do not make thousands of GL
        // draws per round.
        const double draw = Median(reps > 200 ? 200 : reps, [&] {
            Renderer::DrawPolygon(star, Color{0.9f, 0.7f, 0.2f, 1}, 1.0f, Color{0, 0, 0, 1});
        });
        std::printf("  N = %3d  convex %10.2f us   star %10.2f us   DrawPolygon(star) %10.2f us\n", n,
                    tConvex * 1e6, tStar * 1e6, draw * 1e6);
    }
}

}  // namespace

int main() {
    // The renderer needs a current OpenGL 3.3 context before Init. Without one the program exits
    // with status 1.
    Testing::HiddenGlWindow window(kWidth, kHeight);
    if (!window.ok()) {
        std::fprintf(stderr, "no OpenGL 3.3 context (run under xvfb-run)\n");
        return 1;
    }
    Renderer::Init();
    std::printf("renderer benchmarks, %d x %d window, renderer %s\n", kWidth, kHeight,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // Each section leaves its cached surfaces released or the renderer invalidated before the next
    // one starts. Shutdown then comes last, after all GL work.
    TextHeavyFrame();
    FiveHundredCards();
    BlurredPanel();
    RectThroughput();
    CachedSurfacesAgainstLive();
    BlurCost();
    Triangulation();
    Renderer::Shutdown();
    return 0;
}
