// Scroll areas and pictures: frame time and compositions while the wheel
// scrolls a 10,000-row list that declares only its visible rows and a
// 200-row list that declares all of them; the first frame of a card showing
// a 1024 x 1024 PNG, and the memory a cached picture holds.
//
// Run under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" build/<dir>/bench_scroll_image_bench
// Frames are timed from the composition pass to glFinish, on the calling
// thread, as the host loop runs them (a wheel notch every 8 frames at 60 fps).
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "context/ui_context.h"
#include "host/composition_pass.h"
#include "input/state.h"
#include "renderer/images.h"
#include "renderer/renderer.h"
#include "support/gl_context.h"
#include "widgets/image_view.h"
#include "widgets/label.h"
#include "widgets/panel.h"
#include "widgets/scroll_area.h"

using namespace KAVRYN;
using Clock = std::chrono::steady_clock;

namespace {

constexpr RectFrame kArea{40, 40, 400, 520};
constexpr float kRowHeight = 28.0f;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Draws as the frame loop does, using up the frame request as it starts.
void DrawFrame(UIContext& context) {
    State.requests.frameDrawn(State.deltaTime);
    context.render();
}

// The scroll area with `count` rows; only the visible ones when `virtualised`.
void DeclareList(UIContext& ctx, int count, bool virtualised, int& declaredRows) {
    ScrollAreaNode& area = ctx.acquire<ScrollAreaNode>("list");
    ScrollAreaNode::Builder(&ctx, area).position(kArea.x, kArea.y).size(kArea.width, kArea.height).rounding(12).build();
    UIContext::LayoutState* content = ctx.beginScrollContent(area, area.scroll);
    int first = 0, last = count;
    if (virtualised) ctx.visibleRange(kRowHeight, count, first, last);
    declaredRows = last - first;
    for (int i = first; i < last; ++i) {
        const std::string id = "row" + std::to_string(i);
        LabelNode::Builder(&ctx, ctx.acquire<LabelNode>(id)).text("Row " + std::to_string(i)).fontSize(16).size(380, kRowHeight).build();
    }
    ctx.endScrollContent(content);
}

struct ScrollFigures {
    double meanMs = 0, p95Ms = 0, maxMs = 0;
    double compositionsPerFrame = 0;
    double composeMs = 0;  // of the frame time: composition passes (declare, layout, update)
    int drawnFrames = 0;
    int rowsPerComposition = 0;
};

ScrollFigures MeasureScrolling(int count, bool virtualised) {
    UIContext context;
    int compositions = 0, rows = 0;
    const ComposeFunction compose = [&](UIContext& ctx, const RectFrame&) {
        ++compositions;
        DeclareList(ctx, count, virtualised, rows);
    };
    State.mouseX = kArea.x + 100;
    State.mouseY = kArea.y + 200;
    State.deltaTime = 1.0f / 60.0f;
    // Settle: first layout and every surface painted once.
    for (int i = 0; i < 3; ++i) {
        State.requests.frameNow();
        RunCompositionPass(context, "bench", compose);
        if (Renderer::ShouldRepaint()) DrawFrame(context);
    }
    glFinish();

    constexpr int kFrames = 240;
    std::vector<double> times;
    double composeMs = 0;
    compositions = 0;
    ScrollFigures figures;
    for (int frame = 0; frame < kFrames; ++frame) {
        State.clearFrameInput();
        State.mouseX = kArea.x + 100;
        State.mouseY = kArea.y + 200;
        State.deltaTime = 1.0f / 60.0f;
        if (frame % 8 == 0) {
            State.scrollDeltaY = -1.0f;
            State.requests.frameNow();
        }
        const auto start = Clock::now();
        if (State.requests.frameWanted()) RunCompositionPass(context, "bench", compose);
        const auto composed = Clock::now();
        if (Renderer::ShouldRepaint()) {
            DrawFrame(context);
            ++figures.drawnFrames;
        }
        glFinish();
        times.push_back(Ms(Clock::now() - start));
        composeMs += Ms(composed - start);
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times) sum += t;
    figures.meanMs = sum / kFrames;
    figures.p95Ms = times[static_cast<std::size_t>(kFrames * 95 / 100)];
    figures.maxMs = times.back();
    figures.compositionsPerFrame = static_cast<double>(compositions) / kFrames;
    figures.rowsPerComposition = rows;
    figures.composeMs = composeMs / kFrames;
    return figures;
}

void ReportScrolling(const char* name, int count, bool virtualised) {
    const ScrollFigures f = MeasureScrolling(count, virtualised);
    std::printf("%-38s frame mean %6.2f ms (compositions %.2f ms), p95 %6.2f ms, max %6.2f ms; %.2f compositions "
                "and %d drawn frames per frame / 240; %d rows declared per composition\n",
                name, f.meanMs, f.composeMs, f.p95Ms, f.maxMs, f.compositionsPerFrame, f.drawnFrames,
                f.rowsPerComposition);
}

// A 1024 x 1024 PNG of noise-free gradients (what a photo-sized asset costs to decode).
std::string WritePng(const std::filesystem::path& folder) {
    constexpr int kSide = 1024;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * kSide + x) * 4];
            p[0] = static_cast<unsigned char>(x / 4);
            p[1] = static_cast<unsigned char>(y / 4);
            p[2] = static_cast<unsigned char>((x ^ y) & 0xff);
            p[3] = 255;
        }
    }
    const std::string path = (folder / "picture.png").string();
    stbi_write_png(path.c_str(), kSide, kSide, 4, pixels.data(), kSide * 4);
    return path;
}

void ReportImageCard() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kavryn_image_bench";
    std::filesystem::create_directories(folder);
    const std::string path = WritePng(folder);
    UIContext context;
    const ComposeFunction compose = [&](UIContext& ctx, const RectFrame&) {
        PanelBuilder(&ctx, ctx.acquire<PanelNode>("card")).position(40, 40).size(360, 420).rounding(16).build();
        ImageViewNode::Builder(&ctx, ctx.acquire<ImageViewNode>("picture"))
            .position(60, 60)
            .size(320, 320)
            .rounding(16)
            .fit(ImageFit::Cover)
            .path(path)
            .build();
    };
    const std::size_t bytesBefore = Renderer::ImageCacheBytes();
    double times[3] = {};
    for (double& t : times) {
        State.requests.frameNow();
        const auto start = Clock::now();
        RunCompositionPass(context, "bench", compose);
        if (Renderer::ShouldRepaint()) DrawFrame(context);
        glFinish();
        t = Ms(Clock::now() - start);
        Renderer::InvalidateAll();
        Renderer::RepaintAllCachedSurfaces();
    }
    std::printf("image card, 1024x1024 PNG: first frame %.1f ms (decode, upload, mipmaps), next frames %.1f / %.1f ms "
                "(surfaces repainted)\n",
                times[0], times[1], times[2]);
    std::printf("memory per cached 1024x1024 picture: %.2f MiB of texture (RGBA8 with mipmaps)\n",
                static_cast<double>(Renderer::ImageCacheBytes() - bytesBefore) / (1024.0 * 1024.0));
    std::filesystem::remove_all(folder);
}

}  // namespace

int main() {
    Testing::HiddenGlWindow window(800, 600);
    if (!window.ok()) {
        std::fprintf(stderr, "no OpenGL 3.3 context (run under Xvfb)\n");
        return 1;
    }
    Renderer::Init();
    Renderer::SetBackBufferAge(1);  // the hidden window is never swapped: it keeps every frame
    Renderer::RegisterFontSource("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 72.0f, true);
    ReportScrolling("wheel, 10,000 rows (visible declared)", 10000, true);
    ReportScrolling("wheel, 200 rows (all declared)", 200, false);
    ReportImageCard();
    Renderer::Shutdown();
    return 0;
}
