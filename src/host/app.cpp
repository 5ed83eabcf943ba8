// RunDslApp: start-up, the paced frame loop and shutdown.
//
// The loop draws only when something asks for it. Each iteration composes
// (re-declares the user interface) when a repaint was requested, a repaint
// timer runs or the pointer moved; draws when the renderer says a repaint is
// due; clears the per-frame input; then sleeps until the next event (fps 0)
// or at most until the frame budget is used up (fps >= 1).
#include "host/app.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <memory>

#include "context/ui_context.h"
#include "host/composition_pass.h"
#include "host/default_fonts.h"
#include "host/display_metrics.h"
#include "host/input_callbacks.h"
#include "host/platform.h"
#include "host/glfw_platform_services.h"
#include "host/window_setup.h"
#include "input/state.h"
#include "renderer/renderer.h"

namespace KAVRYN {

namespace {

constexpr float kMaxDeltaTime = 0.05f;
// How long a node that wants continuous updates keeps frames coming after
// the pass that asked.
constexpr float kContinuousRefreshSeconds = 0.18f;
constexpr int kMinimumGlVersion = 33;  // 3.3 core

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
    State.clearFrameInput();
    State.mouseDown = false;
    State.rightMouseDown = false;
    std::fill(std::begin(State.keys), std::end(State.keys), false);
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

void WaitForEvents(double frameBudget, double iterationStart, bool drewFrame) {
    if (frameBudget > 0.0) {
        const double remaining = frameBudget - (glfwGetTime() - iterationStart);
        if (remaining > 0.0) {
            glfwWaitEventsTimeout(remaining);
        } else {
            glfwPollEvents();
        }
    } else if (drewFrame || State.repaintTimer > 0.0f) {
        glfwPollEvents();  // the swap interval of 1 paces the loop
    } else {
        glfwWaitEvents();  // idle: sleep until something happens
    }
}

void RunFrameLoop(GLFWwindow* window, UIContext& context, const std::string& pageId, const ComposeFunction& compose,
                  double frameBudget) {
    double previous = glfwGetTime();
    while (!glfwWindowShouldClose(window)) {
        const double now = glfwGetTime();
        State.deltaTime = std::min(static_cast<float>(now - previous), kMaxDeltaTime);

        const bool repaint = ComposeAndRender(context, pageId, compose);
        if (repaint) glfwSwapBuffers(window);
        // Before new events are collected, so each event is seen by exactly
        // one composition pass.
        State.clearFrameInput();
        WaitForEvents(frameBudget, now, repaint);
        previous = now;
    }
}

void ReleaseWindow(GLFWwindow* window) {
    InstallPlatformServices(nullptr);
    ActiveDslWindowState().window = nullptr;
    glfwDestroyWindow(window);
    glfwTerminate();
}

void ShutDown(GLFWwindow* window) {
    Renderer::Shutdown();  // needs the context still current
    ReleaseWindow(window);
}

}  // namespace

// One composition pass. A node may ask during update() for the interface to
// be declared again (its callback changed application state); that second
// declaration runs without another update, so a node that always asks cannot
// keep the loop composing forever.
void RunCompositionPass(UIContext& context, const std::string& pageId, const ComposeFunction& compose) {
    Declare(context, pageId, compose);
    context.update();
    if (context.wantsContinuousUpdate()) context.requestVisualRefresh(kContinuousRefreshSeconds);
    if (context.consumeRecomposeRequest()) Declare(context, pageId, compose);
}

bool CompositionWanted() { return State.needsRepaint || State.repaintTimer > 0.0f || State.mouseMoved; }

bool ComposeAndRender(UIContext& context, const std::string& pageId, const ComposeFunction& compose) {
    bool composed = false;
    if (CompositionWanted()) {
        RunCompositionPass(context, pageId, compose);
        composed = true;
    }
    const bool repaint = Renderer::ShouldRepaint();
    // A frame is never drawn from a stale declaration.
    if (repaint && !composed) RunCompositionPass(context, pageId, compose);
    if (repaint) context.render();
    return repaint;
}

DslWindowState& ActiveDslWindowState() {
    static DslWindowState state;
    return state;
}

int RunDslApp(const DslAppConfig& config, const ComposeFunction& compose) {
    if (!compose) return -1;
    // State, the renderer and the window record are process-wide: a second
    // application started from inside the first would tear down its window.
    if (ActiveDslWindowState().window || ActiveDslWindowState().offscreen) return -1;
    WindowMetrics metrics;

    if (!glfwInit()) return -1;
    ApplyWindowHints();
    GLFWwindow* window = glfwCreateWindow(config.width, config.height, config.title.c_str(), nullptr, nullptr);
    if (!window) {
        glfwTerminate();
        return -1;
    }
    ApplyDefaultWindowIcon(window, "docs/icon.svg");
    ApplyNativeWindowTitleBarTheme(window, config.darkTitleBar);
    ActiveDslWindowState().window = window;
    if (CurrentTheme && CurrentTheme->background.a >= 0.999f) glfwSetWindowOpacity(window, 1.0f);

    glfwMakeContextCurrent(window);
    InstallPlatformServices(&GlfwPlatformServices::Instance());
    const double frameBudget = config.fps >= 1 ? 1.0 / static_cast<double>(config.fps) : 0.0;
    glfwSwapInterval(config.fps >= 1 ? 0 : 1);
    glfwSetWindowUserPointer(window, &metrics);
    if (!LoadGlFunctions()) {
        ReleaseWindow(window);
        return -1;
    }

    ForgetHeldInput();
    ReadWindowMetrics(window, metrics);
    InstallCallbacks(window, metrics);
    SetUpGlState();
    Renderer::Init();
    RegisterDefaultFonts();
    glfwShowWindow(window);
    ApplyNativeWindowTitleBarTheme(window, config.darkTitleBar);  // again, now that the window is on screen

    auto context = std::make_unique<UIContext>();
    const std::string pageId = config.pageId.empty() ? "app" : config.pageId;
    // A new window is always drawn once, also when an earlier run in this
    // process consumed the initial repaint request.
    Renderer::RequestRepaint(0.0f);

    try {
        RunFrameLoop(window, *context, pageId, compose, frameBudget);
    } catch (...) {
        // A C++ compose function may throw; the window must not outlive the run.
        ShutDown(window);
        throw;
    }
    ShutDown(window);
    return 0;
}

}  // namespace KAVRYN
