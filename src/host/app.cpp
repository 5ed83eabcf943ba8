// RunApp: start-up, the frame loop and shutdown.
#include "host/app.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <memory>

#include "context/ui_context.h"
#include "host/buffer_age.h"
#include "host/composition_pass.h"
#include "host/default_fonts.h"
#include "host/event_wait.h"
#include "host/frame_loop.h"
#include "host/glfw_platform_services.h"
#include "host/input_callbacks.h"
#include "host/loop_environment.h"
#include "host/loop_scheduler.h"
#include "host/platform.h"
#include "host/window_setup.h"
#include "input/input_queue.h"
#include "input/state.h"
#include "renderer/renderer.h"

namespace KAVRYN {

namespace {

// How long a node that wants continuous updates keeps frames coming after
// the pass that asked.
constexpr float kContinuousRefreshSeconds = 0.18f;
constexpr int kMinimumGlVersion = 33;  // 3.3 core
// Without a monitor to ask: a size every OpenGL 3.3 driver can render to
// (and well below the X protocol's 32767).
constexpr int kLargestWindowSideWithoutScreen = 16384;
constexpr double kDefaultRefreshRate = 60.0;

}  // namespace

void ApplyWindowHints() {
    glfwWindowHint(GLFW_SAMPLES, 0);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 16);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);  // rounded clips of scroll areas
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    // Shown only once the fonts are loaded, so the first visible frame is complete.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
}

// libepoxy resolves entry points lazily from the current context; what can
// fail is the context itself not offering OpenGL 3.3.
bool LoadGlFunctions() { return epoxy_gl_version() >= kMinimumGlVersion; }

// A new window knows of no held key or button, whatever an earlier run in
// this process left behind (a key still held when its window closed never
// reports its release).
void ForgetHeldInput() {
    PendingInput().clear();
    State.clearFrameInput();
    State.mouseDown = false;
    State.rightMouseDown = false;
    std::fill(std::begin(State.keys), std::end(State.keys), false);
    State.requests.forgetPasses();
}

namespace {

void ReadWindowMetrics(GLFWwindow* window, WindowMetrics& metrics) {
    glfwGetFramebufferSize(window, &metrics.fbWidth, &metrics.fbHeight);
    glViewport(0, 0, metrics.fbWidth, metrics.fbHeight);
    glfwGetWindowSize(window, &metrics.windowWidth, &metrics.windowHeight);
    glfwGetWindowContentScale(window, &metrics.contentScaleX, &metrics.contentScaleY);
    ApplyDisplayMetrics(metrics, State);
}

void InstallCallbacks(GLFWwindow* window, const WindowMetrics& metrics) {
    InstallMetricsCallbacks(window);
    // The first frame already knows where the pointer is.
    double x = 0.0;
    double y = 0.0;
    glfwGetCursorPos(window, &x, &y);
    StoreCursorPosition(metrics, x, y, State);
    InstallInputCallbacks(window);
}

// Frames of a window go to the screen.
class WindowOutput final : public FrameOutput {
public:
    explicit WindowOutput(GLFWwindow* window) : window_(window) {}
    void present() override { glfwSwapBuffers(window_); }
    int backBufferAge() const override { return BackBufferAge(window_); }
    bool closeRequested() const override { return glfwWindowShouldClose(window_); }
    void refuseClose() override { glfwSetWindowShouldClose(window_, GLFW_FALSE); }

private:
    GLFWwindow* window_;
};

}  // namespace

void SetUpGlState() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_MULTISAMPLE);
}

namespace {

RectFrame ScreenFrame() { return RectFrame{0.0f, 0.0f, State.screenWidth, State.screenHeight}; }

void Declare(UIContext& context, const std::string& pageId, const ComposeFunction& compose) {
    context.begin(pageId);
    compose(context, ScreenFrame());
    context.end();
}

const GLFWvidmode* PrimaryVideoMode() {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    return monitor ? glfwGetVideoMode(monitor) : nullptr;
}

// AppConfig.fps when set, else the monitor's refresh rate.
double FramePeriod(int fps, const GLFWvidmode* mode) {
    if (fps >= 1) return 1.0 / static_cast<double>(fps);
    const double rate = mode && mode->refreshRate > 0 ? mode->refreshRate : kDefaultRefreshRate;
    return 1.0 / rate;
}

GLFWwindow* CreateWindow(const DslAppConfig& config, const GLFWvidmode* mode) {
    ApplyWindowHints();
    const int width = ClampWindowSide(config.width, mode ? mode->width : 0);
    const int height = ClampWindowSide(config.height, mode ? mode->height : 0);
    return glfwCreateWindow(width, height, config.title.c_str(), nullptr, nullptr);
}

void ReleaseWindow(AppWindow& app, bool displayLost) {
    InstallPlatformServices(nullptr);
    ActiveDslWindowState().window = nullptr;
    if (!displayLost) {
        glfwDestroyWindow(app.window);
        glfwTerminate();
    }
    app.window = nullptr;
}

bool StartRendering(const DslAppConfig& config, AppWindow& app) {
    GLFWwindow* window = app.window;
    glfwMakeContextCurrent(window);
    InstallPlatformServices(&GlfwPlatformServices::Instance());
    // With fps set the loop paces alone; otherwise vsync may pace too, and
    // the loop's own pacing only matters where it does not.
    glfwSwapInterval(config.fps >= 1 ? 0 : 1);
    glfwSetWindowUserPointer(window, &app.metrics);
    if (!LoadGlFunctions()) return false;

    ForgetHeldInput();
    ReadWindowMetrics(window, app.metrics);
    InstallCallbacks(window, app.metrics);
    SetUpGlState();
    Renderer::Init();
    RegisterDefaultFonts();
    glfwShowWindow(window);
    ApplyNativeWindowTitleBarTheme(window, config.darkTitleBar);  // again, now that the window is on screen
    // A new window is always drawn once.
    State.requests.frameNow();
    return true;
}

int ExitCode(RunEnd end, const LoopScheduler& scheduler) {
    switch (end) {
        case RunEnd::Closed:
            return 0;
        case RunEnd::Stopped:
            return scheduler.stopCode();
        default:
            return -1;
    }
}

// The end of a run whatever ended it: nothing more can be handed to the loop,
// then the window goes.
void FinishRun(AppWindow& app, EventWaiter& waiter, LoopEnvironment& environment, bool displayLost) {
    environment.setSignalWakeDescriptor(-1);
    // Destroyed here, where the embedding language's lock is held.
    ActiveLoopScheduler().close().clear();
    waiter.close();
    CloseAppWindow(app, displayLost);
}

}  // namespace

// One composition pass. A node may ask during update() for the interface to
// be declared again (its callback changed application state); that second
// declaration runs without another update, so a node that always asks cannot
// keep the loop composing forever.
void RunCompositionPass(UIContext& context, const std::string& pageId, const ComposeFunction& compose) {
    Declare(context, pageId, compose);
    context.update();
    if (context.wantsContinuousUpdate()) State.requests.framesFor(kContinuousRefreshSeconds);
    if (context.consumeRecomposeRequest()) Declare(context, pageId, compose);
}

DslWindowState& ActiveDslWindowState() {
    static DslWindowState state;
    return state;
}

void MakeActiveWindowOpaque() {
    if (GLFWwindow* window = ActiveDslWindowState().window) glfwSetWindowOpacity(window, 1.0f);
}

int LargestWindowSide(int screenSide) { return screenSide > 0 ? screenSide : kLargestWindowSideWithoutScreen; }

int ClampWindowSide(int requested, int screenSide) { return std::clamp(requested, 1, LargestWindowSide(screenSide)); }

bool OpenAppWindow(const DslAppConfig& config, AppWindow& app) {
    // State, the renderer and the window record are process-wide: a second
    // application started from inside the first would tear down its window.
    // After a lost display GLFW still holds the dead connection.
    if (ActiveDslWindowState().window || ActiveDslWindowState().offscreen || DisplayLost()) return false;
    if (!glfwInit()) return false;
    WatchDisplayConnection();
    const GLFWvidmode* mode = PrimaryVideoMode();
    app.framePeriod = FramePeriod(config.fps, mode);
    app.window = CreateWindow(config, mode);
    if (!app.window) {
        glfwTerminate();
        return false;
    }
    ApplyDefaultWindowIcon(app.window, "docs/icon.svg");
    ApplyNativeWindowTitleBarTheme(app.window, config.darkTitleBar);
    ActiveDslWindowState().window = app.window;
    if (CurrentTheme && CurrentTheme->background.a >= 0.999f) glfwSetWindowOpacity(app.window, 1.0f);
    if (!StartRendering(config, app)) {
        ReleaseWindow(app, false);
        return false;
    }
    return true;
}

void CloseAppWindow(AppWindow& app, bool displayLost) {
    if (!app.window) return;
    if (!displayLost) Renderer::Shutdown();  // needs the context still current
    ReleaseWindow(app, displayLost);
}

RunOutcome RunApp(const DslAppConfig& config, const ComposeFunction& compose, LoopEnvironment& environment) {
    if (!compose) return {};
    AppWindow app;
    if (!OpenAppWindow(config, app)) return {};
    EventWaiter waiter;
    waiter.open();
    LoopScheduler& scheduler = ActiveLoopScheduler();
    scheduler.open([&waiter] { waiter.wake(); });
    environment.setSignalWakeDescriptor(waiter.wakeDescriptor());

    auto context = std::make_unique<UIContext>();
    const std::string pageId = config.pageId.empty() ? "app" : config.pageId;
    WindowOutput output(app.window);
    FrameLoop loop(output, *context, pageId, compose, app.framePeriod, scheduler, environment);
    loop.setCloseRules(config.close);
    RunEnd end = RunEnd::None;
    try {
        end = loop.run(waiter);
        loop.finish(end);
    } catch (...) {
        // A C++ compose function may throw; the window must not outlive the run.
        FinishRun(app, waiter, environment, DisplayLost());
        throw;
    }
    const int code = ExitCode(end, scheduler);
    FinishRun(app, waiter, environment, end == RunEnd::DisplayLost);
    return RunOutcome{end, code};
}

int RunDslApp(const DslAppConfig& config, const ComposeFunction& compose) {
    LoopEnvironment plain;
    return RunApp(config, compose, plain).code;
}

}  // namespace KAVRYN
