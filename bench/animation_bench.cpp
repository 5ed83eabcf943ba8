// Frames of a screen of ~100 widgets through the whole UIContext cycle
// (begin, declarations, end, update, render, glFinish) at a deltaTime of
// 1/60 s:
// - a progress bar whose value is set anew in every frame: wall and CPU time
//   per frame (CPU of the whole process, so llvmpipe's rasteriser threads
//   count), draw calls and texture binds per frame;
// - a hover animation: frames per second, and how many cached surfaces each
//   frame repaints.
//
//   animation_bench [cycles] [window-width]   (defaults 20 and 1280; 16:9 window)
//
// The pointer enters one button, stays until the button stops animating,
// leaves, stays out until it settles again; that is one cycle. Only the
// frames in which the button animates are timed.
//
// GL calls are counted by support/gl_call_counter.h: painting a node's cached
// surface clears the surface's framebuffer, compositing an unchanged one
// does not.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "context/ui_context.h"
#include "input/state.h"
#include "renderer/renderer.h"
#include "support/gl_call_counter.h"
#include "support/gl_context.h"
#include "widgets/button.h"
#include "widgets/checkbox.h"
#include "widgets/label.h"
#include "widgets/panel.h"
#include "widgets/progress_bar.h"
#include "widgets/segmented_control.h"
#include "widgets/slider.h"
#include "widgets/switch.h"

using namespace KAVRYN;
using Clock = std::chrono::steady_clock;

namespace {

const char* const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Testing::GlCallCounter* Calls = nullptr;  // set once the first frames are drawn

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// ---- the interface: 10 rows of 10 widgets of every kind, all by absolute position ----
constexpr int kColumns = 10, kRows = 10;
constexpr float kCellWidth = 124.0f, kCellHeight = 60.0f;

float CellX(int index) { return 10.0f + (index % kColumns) * kCellWidth; }
float CellY(int index) { return 10.0f + (index / kColumns) * kCellHeight; }

// Widget kind by index; kHoveredIndex must be a button.
int KindOf(int index) { return index % 8; }
constexpr int kButton = 4;
constexpr int kHoveredIndex = 44;  // a button, in the middle of the screen

// Value of the progress bars; the progress scenario changes the first one's.
float ProgressValue = 0.6f;
constexpr int kProgressIndex = 6;

void Declare(UIContext& context) {
    context.begin("bench");
    for (int i = 0; i < kColumns * kRows; ++i) {
        const std::string id = "w" + std::to_string(i);
        const float x = CellX(i), y = CellY(i);
        switch (KindOf(i)) {
            case 0: {
                PanelBuilder b(&context, context.acquire<PanelNode>(id));
                b.position(x, y).size(110, 44).rounding(8).border(1, Color{1, 1, 1, 0.3f}).build();
                break;
            }
            case 1: {
                LabelNode::Builder b(&context, context.acquire<LabelNode>(id));
                b.position(x, y).text("Label " + std::to_string(i)).fontSize(16).build();
                break;
            }
            case 2: {
                SliderNode::Builder b(&context, context.acquire<SliderNode>(id));
                b.position(x, y).size(110, 20).value(0.4f).build();
                break;
            }
            case 3: {
                SwitchNode::Builder b(&context, context.acquire<SwitchNode>(id));
                b.position(x, y).checked(i % 2 == 0).label("Wi-Fi").build();
                break;
            }
            case kButton: {
                ButtonNode::Builder b(&context, context.acquire<ButtonNode>(id));
                b.position(x, y).size(110, 40).text("Button").build();
                break;
            }
            case 5: {
                CheckboxNode::Builder b(&context, context.acquire<CheckboxNode>(id));
                b.position(x, y).checked(true).text("Keep").build();
                break;
            }
            case 6: {
                ProgressBarNode::Builder b(&context, context.acquire<ProgressBarNode>(id));
                b.position(x, y).size(110, 12).value(i == kProgressIndex ? ProgressValue : 0.6f).build();
                break;
            }
            default: {
                SegmentedControlNode::Builder b(&context, context.acquire<SegmentedControlNode>(id));
                b.position(x, y).size(110, 32).items({"D", "W", "M"}).selected(1).build();
                break;
            }
        }
    }
    context.end();
}

struct FrameResult {
    double seconds;
    double cpuSeconds;
    std::size_t repainted;
    bool animating;
    int drawCalls, textureBinds;
};

// One frame of the host's cycle, with the pointer at (x, y).
FrameResult Frame(UIContext& context, float x, float y) {
    if (Calls) Calls->reset();
    const double cpuStart = ProcessCpuSeconds();
    const auto start = Clock::now();
    State.mouseMoved = x != State.mouseX || y != State.mouseY;
    State.mouseX = x;
    State.mouseY = y;
    Declare(context);
    context.update();
    const bool animating = context.wantsContinuousUpdate();
    context.render();
    glFinish();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpuSeconds = ProcessCpuSeconds() - cpuStart;
    State.clearFrameInput();
    if (!Calls) return {seconds, cpuSeconds, 0, animating, 0, 0};
    return {seconds, cpuSeconds, Calls->surfacesPainted(), animating, Calls->drawCalls, Calls->textureBinds};
}

template <class T>
T Median(std::vector<T> values) {
    if (values.empty()) return T{};
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

template <class T>
T Min(const std::vector<T>& values) {
    return values.empty() ? T{} : *std::min_element(values.begin(), values.end());
}

// The progress bar's value set anew in each of `frames` frames, the pointer
// away from every widget; with `whole`, every frame repaints the whole
// window (as after a resize or a theme change).
void ProgressFrames(UIContext& context, int frames, float x, float y, bool whole) {
    std::vector<double> wall, cpu;
    std::vector<int> draws, binds;
    std::vector<std::size_t> repaints;
    for (int i = 0; i < frames; ++i) {
        ProgressValue = 0.5f + 0.4f * std::sin(static_cast<float>(i) * 0.1f);
        if (whole) Renderer::InvalidateAll();
        const FrameResult frame = Frame(context, x, y);
        wall.push_back(frame.seconds);
        cpu.push_back(frame.cpuSeconds);
        draws.push_back(frame.drawCalls);
        binds.push_back(frame.textureBinds);
        repaints.push_back(frame.repainted);
    }
    ProgressValue = 0.6f;
    std::printf("progress bar set every frame%s: %d frames\n", whole ? ", whole window repainted" : "", frames);
    std::printf("  CPU per frame (process): min %.2f ms, median %.2f ms\n", Min(cpu) * 1e3, Median(cpu) * 1e3);
    std::printf("  wall per frame:          min %.2f ms, median %.2f ms\n", Min(wall) * 1e3, Median(wall) * 1e3);
    std::printf("  per frame (median): %d draw calls, %d texture binds, %zu surfaces repainted\n", Median(draws),
                Median(binds), Median(repaints));
}

}  // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int side = argc > 2 ? std::atoi(argv[2]) : 1280;
    Testing::HiddenGlWindow window(side, side * 9 / 16);
    if (!window.ok()) {
        std::fprintf(stderr, "no OpenGL 3.3 context (run under xvfb-run)\n");
        return 1;
    }
    static_assert(kHoveredIndex % 8 == kButton, "the hovered widget must be a button");
    Renderer::Init();
    Renderer::SetBackBufferAge(1);  // the hidden window is never swapped: it keeps every frame
    Renderer::RegisterFontSource(DejaVuSans, 72.0f, true);
    State.deltaTime = 1.0f / 60.0f;

    UIContext context;
    const float awayX = State.screenWidth - 5.0f, awayY = State.screenHeight - 5.0f;  // over no widget
    const float overX = CellX(kHoveredIndex) + 55.0f, overY = CellY(kHoveredIndex) + 20.0f;

    // First frames paint every surface and load the glyphs.
    for (int i = 0; i < 30; ++i) Frame(context, awayX, awayY);
    Testing::GlCallCounter counter;
    Calls = &counter;
    const FrameResult quiet = Frame(context, awayX, awayY);
    std::vector<double> quietSeconds;
    for (int i = 0; i < 60; ++i) quietSeconds.push_back(Frame(context, awayX, awayY).seconds);

    // The pointer keeps moving by a pixel while it is in or out of the button,
    // as a hand does; every frame is then a pointer frame.
    std::vector<double> animSeconds;
    std::vector<std::size_t> repaints;
    double animTotal = 0.0;
    std::size_t idleRepaints = 0;
    int framesPerTransition = 0, transitions = 0;
    auto transition = [&](float x, float y, bool jitter, bool record) {
        int frames = 0;
        for (int n = 0; n < 600; ++n) {
            const float dx = jitter ? static_cast<float>(n % 2) : 0.0f;
            const FrameResult frame = Frame(context, x + dx, y);
            if (frame.repainted == 0 && !frame.animating) break;
            ++frames;
            if (!record) continue;
            animSeconds.push_back(frame.seconds);
            repaints.push_back(frame.repainted);
            animTotal += frame.seconds;
        }
        return frames;
    };
    for (int cycle = 0; cycle < cycles; ++cycle) {
        for (const bool over : {true, false}) {
            const float x = over ? overX : awayX, y = over ? overY : awayY;
            const int frames = transition(x, y, true, true);
            if (cycle == 0 && over) framesPerTransition = frames;
            ++transitions;
            // Settled: a still frame paints nothing.
            idleRepaints += Frame(context, x, y).repainted;
        }
    }

    // The pointer rests on the button until it settles, then leaves in one move.
    transition(overX, overY, true, false);
    for (int i = 0; i < 5; ++i) Frame(context, overX, overY);
    const int leaveAfterRest = transition(awayX, awayY, false, false);
    transition(awayX, awayY, true, false);

    std::size_t minRepaint = *std::min_element(repaints.begin(), repaints.end());
    std::size_t maxRepaint = *std::max_element(repaints.begin(), repaints.end());
    double meanRepaint = 0.0;
    for (std::size_t r : repaints) meanRepaint += static_cast<double>(r);
    meanRepaint /= static_cast<double>(repaints.size());

    std::printf("animation bench: %zu nodes, window %dx%d, deltaTime 1/60 s, %d hover cycles\n",
                context.nodeCount(), window.width(), window.height(), cycles);
    std::printf("frames per hover transition (enter): %d\n", framesPerTransition);
    std::printf("animating frames: %zu in %d transitions\n", animSeconds.size(), transitions);
    std::printf("  frame time: median %.2f ms  (%.1f frames/s), mean %.2f ms (%.1f frames/s)\n",
                Median(animSeconds) * 1e3, 1.0 / Median(animSeconds), animTotal / animSeconds.size() * 1e3,
                animSeconds.size() / animTotal);
    std::printf("  surfaces repainted per frame: min %zu, mean %.2f, max %zu\n", minRepaint, meanRepaint, maxRepaint);
    std::printf("settled frames: %zu repaints over %d frames after each transition\n", idleRepaints, transitions);
    std::printf("leaving after the pointer rested on the button: %d animating frames (one move, then still)\n",
                leaveAfterRest);
    std::printf("quiet frame (pointer away, nothing animates): median %.2f ms (%.1f frames/s), %zu repaints, "
                "%d draw calls, %d texture binds\n",
                Median(quietSeconds) * 1e3, 1.0 / Median(quietSeconds), quiet.repainted, quiet.drawCalls,
                quiet.textureBinds);

    ProgressFrames(context, 300, awayX, awayY, false);
    ProgressFrames(context, 100, awayX, awayY, true);

    Calls = nullptr;
    Renderer::Shutdown();
    return 0;
}
