// Host benchmarks: what an idle window costs, and the fixed overhead of a
// composition pass and of a drawn loop iteration.
//
// Run under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" build/<dir>/bench_host_bench
// Process CPU time includes every thread (the GL driver's too). Drawn frames
// are counted as buffer swaps: this program defines glfwSwapBuffers itself,
// which the host's call binds to ahead of libglfw's, and forwards to GLFW's.
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "context/ui_context.h"
#include "host/app.h"
#include "host/loop_scheduler.h"
#include "host/composition_pass.h"
#include "input/state.h"
#include "renderer/renderer.h"

using namespace KAVRYN;
using Clock = std::chrono::steady_clock;

namespace {
std::atomic<int> SwappedFrames{0};
}  // namespace

extern "C" void glfwSwapBuffers(GLFWwindow* window) {
    using SwapFn = void (*)(GLFWwindow*);
    static const auto glfwSwap = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "glfwSwapBuffers"));
    SwappedFrames.fetch_add(1, std::memory_order_relaxed);
    glfwSwap(window);
}

namespace {

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct LoopFigures {
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;
    int passes = 0;
    int frames = 0;
};

// Runs an application for `seconds` after a short settling time and measures
// the process CPU time and the composition passes in that span. `animate`
// keeps a repaint timer running, as an animating widget would.
LoopFigures MeasureLoop(int fps, bool animate, double seconds) {
    std::atomic<int> passes{0};
    LoopFigures figures;
    std::thread observer([&] {
        while (passes.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const int passesBefore = passes;
        const int framesBefore = SwappedFrames;
        const double cpuBefore = ProcessCpuSeconds();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        figures.cpuSeconds = ProcessCpuSeconds() - cpuBefore;
        figures.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        figures.passes = passes - passesBefore;
        figures.frames = SwappedFrames - framesBefore;
        glfwSetWindowShouldClose(ActiveDslWindowState().window, GLFW_TRUE);
        ActiveLoopScheduler().wake();
    });
    DslAppConfig config;
    config.fps = fps;
    RunDslApp(config, [&](UIContext&, const RectFrame&) {
        ++passes;
        if (animate) State.requests.framesFor(0.5f);
    });
    observer.join();
    return figures;
}

void ReportLoop(const char* name, const LoopFigures& f) {
    std::printf("%-34s %8.1f ms CPU/s %9.1f passes/s %9.1f frames/s\n", name, 1000.0 * f.cpuSeconds / f.wallSeconds,
                f.passes / f.wallSeconds, f.frames / f.wallSeconds);
}

// The host's composition pass with an empty compose function, on a context
// that declares nothing: the fixed cost per pass before any widget.
void MeasureEmptyPass() {
    UIContext context;
    const std::string pageId = "app";
    const ComposeFunction compose = [](UIContext&, const RectFrame&) {};
    constexpr int kWarmup = 10000;
    constexpr int kPasses = 1000000;
    for (int i = 0; i < kWarmup; ++i) RunCompositionPass(context, pageId, compose);
    const auto start = Clock::now();
    for (int i = 0; i < kPasses; ++i) RunCompositionPass(context, pageId, compose);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%-34s %8.1f ns/pass\n", "empty composition pass", 1e9 * seconds / kPasses);
    State.requests.clear();
}

}  // namespace

int main() {
    // Keep one display connection open across runs, so an X server that
    // resets when its last client leaves stays up between measurements.
    using OpenFn = void* (*)(const char*);
    if (auto open = reinterpret_cast<OpenFn>(dlsym(RTLD_DEFAULT, "XOpenDisplay"))) open(nullptr);

    MeasureEmptyPass();
    {
        // The long idle span: totals, not rates, so a single stray frame shows.
        constexpr double kIdleSeconds = 10.0;
        const LoopFigures idle = MeasureLoop(0, false, kIdleSeconds);
        std::printf("idle window, %.1f s, pointer still: %.3f s CPU (%.2f %%), %d compositions, %d frames drawn\n",
                    idle.wallSeconds, idle.cpuSeconds, 100.0 * idle.cpuSeconds / idle.wallSeconds, idle.passes,
                    idle.frames);
    }
    constexpr double kSeconds = 2.0;
    ReportLoop("idle, fps 0 (waits for events)", MeasureLoop(0, false, kSeconds));
    ReportLoop("idle, fps 60 (wakes every 16.7 ms)", MeasureLoop(60, false, kSeconds));
    ReportLoop("animating, fps 60", MeasureLoop(60, true, kSeconds));
    ReportLoop("animating, fps 0 (swap interval 1)", MeasureLoop(0, true, kSeconds));
    return 0;
}
