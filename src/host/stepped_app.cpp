/*
 * Drives the application one step at a time for a caller, in place of the frame loop. open picks
 * an offscreen context unless the environment forces a hidden GLFW window, loads OpenGL, installs
 * the in-memory clipboard, resets held input and the renderer, creates the UI context and requests
 * a repaint. close undoes this, releasing the renderer while the context still exists. Each step
 * advances the frame clock by the given seconds, composes, renders into the current framebuffer
 * without swapping, and clears the per-frame input only when a pass composed. Synthetic input is
 * recorded before the next step, and readPixels returns the picture with the top row first.
 */
#include "host/stepped_app.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <cstring>

#include "context/ui_context.h"
#include "host/frame_loop.h"
#include "host/default_fonts.h"
#include "host/input_callbacks.h"
#include "host/offscreen_context.h"
#include "host/window_setup.h"
#include "input/platform_services.h"
#include "input/state.h"
#include "renderer/renderer.h"
#include "renderer/utf8.h"

namespace KAVRYN {

namespace {

// Frame time that type() advances the clock by for each character: one frame at 60 Hz.
constexpr float kTypingFrameSeconds = 1.0f / 60.0f;

// True only when KAVRYN_TESTING_BACKEND is exactly "window"; any other value, or no variable,
// keeps the offscreen attempt.
bool HiddenWindowForced() {
    const char* backend = std::getenv("KAVRYN_TESTING_BACKEND");
    return backend != nullptr && std::strcmp(backend, "window") == 0;
}

// An application counts as running while the process-wide state holds a window or the offscreen
// flag; close clears both.
bool ApplicationRunning() {
    const DslWindowState& running = ActiveDslWindowState();
    return running.window != nullptr || running.offscreen;
}

}  // namespace

SteppedApp::SteppedApp() : clipboard_(std::make_unique<MemoryClipboard>()) {}

SteppedApp::~SteppedApp() { close(); }

// The offscreen error text is discarded, so an offscreen failure falls through to the hidden
// window. Offscreen uses the requested size for both framebuffer and window (scale 1). The window
// path reads back the real sizes and content scale, which can differ: an 800x600 window at scale 2
// has a 1600x1200 framebuffer.
bool SteppedApp::openContext(const DslAppConfig& config, std::string& error) {
    if (!HiddenWindowForced()) {
        std::string offscreenError;
        offscreen_ = OffscreenContext::Create(config.width, config.height, offscreenError);
        if (offscreen_) {
            ActiveDslWindowState().offscreen = true;
            applySize(config.width, config.height, config.width, config.height);
            return true;
        }
    }
    if (!glfwInit()) {
        error = "no offscreen OpenGL context and no display for a hidden window";
        return false;
    }
    ApplyWindowHints();
    window_ = glfwCreateWindow(config.width, config.height, config.title.c_str(), nullptr, nullptr);
    if (!window_) {
        // A failed window leaves GLFW terminated, so nothing stays initialized for the next
        // attempt.
        glfwTerminate();
        error = "the hidden window could not be created";
        return false;
    }
    ActiveDslWindowState().window = window_;
    // The context must be current before applySize, which calls glViewport.
    glfwMakeContextCurrent(window_);
    glfwGetWindowContentScale(window_, &metrics_.contentScaleX, &metrics_.contentScaleY);
    int fbWidth = 0, fbHeight = 0, windowWidth = 0, windowHeight = 0;
    glfwGetFramebufferSize(window_, &fbWidth, &fbHeight);
    glfwGetWindowSize(window_, &windowWidth, &windowHeight);
    applySize(fbWidth, fbHeight, windowWidth, windowHeight);
    return true;
}

// The first three checks run before any context exists, so a refusal leaves nothing to release. A
// failure after openContext calls close() instead. RequestRepaint(0) leaves the first picture to
// the first step; open itself renders nothing.
bool SteppedApp::open(const DslAppConfig& config, const ComposeFunction& compose, std::string& error) {
    if (open_ || !compose) {
        error = open_ ? "already open" : "no compose function";
        return false;
    }
    if (ApplicationRunning()) {
        error = "another application is running in this process";
        return false;
    }
    if (config.width < 1 || config.height < 1) {
        error = "the window size must be positive";
        return false;
    }
    if (!openContext(config, error)) return false;
    if (!LoadGlFunctions()) {
        error = "the OpenGL context does not offer version 3.3";
        close();
        return false;
    }
    open_ = true;
    closeRequested_ = false;
    InstallPlatformServices(clipboard_.get());
    ForgetHeldInput();
    // -1,-1 puts the pointer off the surface; mouseMoved is reset so that storing this position
    // does not count as a move in the first step.
    StoreCursorPosition(metrics_, -1.0, -1.0, State);  // outside until the first move
    State.mouseMoved = false;
    SetUpGlState();
    Renderer::Init();
    RegisterDefaultFonts();
    context_ = std::make_unique<UIContext>();
    pageId_ = config.pageId.empty() ? "app" : config.pageId;
    compose_ = compose;
    closeRules_ = config.close;
    Renderer::RequestRepaint(0.0f);
    return true;
}

// The order matters. The renderer goes first, while the GL context still exists. The UI context
// and close rules go before the window state is cleared. The clipboard services are removed only
// if ours are still installed, so another installed service stays. A second call finds every
// member already empty and does nothing.
void SteppedApp::close() {
    if (context_ || open_) Renderer::Shutdown();  // needs the context still current
    // The nodes may hold callables of the caller's language; they go while
    // the application still counts as running.
    context_.reset();
    closeRules_ = CloseRules{};  // may hold a callable of the caller's language too
    open_ = false;
    if (InstalledPlatformServices() == clipboard_.get()) InstallPlatformServices(nullptr);
    if (offscreen_) {
        offscreen_.reset();
        ActiveDslWindowState().offscreen = false;
    }
    if (window_) {
        ActiveDslWindowState().window = nullptr;
        glfwDestroyWindow(window_);
        glfwTerminate();
        window_ = nullptr;
    }
}

// Stores both sizes, sets the viewport to the whole framebuffer and recomputes the display metrics
// in State; a current context is required.
void SteppedApp::applySize(int fbWidth, int fbHeight, int windowWidth, int windowHeight) {
    metrics_.fbWidth = fbWidth;
    metrics_.fbHeight = fbHeight;
    metrics_.windowWidth = windowWidth;
    metrics_.windowHeight = windowHeight;
    glViewport(0, 0, fbWidth, fbHeight);
    ApplyDisplayMetrics(metrics_, State);
}

// Requires a successful open, since context_ is dereferenced. Input recorded before a step that
// did not compose stays for the next one. Escape closes only when the close rules allow Escape,
// and then still goes through requestClose's confirmation.
bool SteppedApp::step(float seconds) {
    AdvanceFrameClock(seconds);
    const FramePlan plan = ComposeForFrame(*context_, pageId_, compose_, false);
    // The picture stays in the back buffer for readPixels: nothing is shown,
    // so nothing is swapped.
    if (plan.draw) context_->render();
    if (plan.composed) State.clearFrameInput();
    if (context_->takeEscapeClose() && closeRules_.escapeCloses) requestClose();
    return plan.draw;
}

// The flag only ever turns on: a refusal from confirmed() never clears an earlier accepted
// request.
bool SteppedApp::requestClose() {
    if (closeRules_.confirmed()) closeRequested_ = true;
    return closeRequested_;
}

bool SteppedApp::wantsFrames() { return CompositionWanted(); }

// Returns 0 when nothing wants frames at the start. With maxSteps 3: idle after two steps gives 2;
// idle only after the third gives 3; still wanting after three gives -1.
int SteppedApp::settle(float seconds, int maxSteps) {
    for (int steps = 0; steps < maxSteps; ++steps) {
        if (!wantsFrames()) return steps;
        step(seconds);
    }
    return wantsFrames() ? -1 : maxSteps;
}

void SteppedApp::move(float x, float y) {
    // Logical pixels are screen coordinates for StoreCursorPosition.
    StoreCursorPosition(metrics_, x, y, State);
}

// Modifiers go down first, in listed order, then the key, then its character if it has one;
// releaseKeys lifts them in the opposite order.
void SteppedApp::pressKeys(const KeyChord& chord) {
    for (int modifier : chord.modifiers) RecordKey(modifier, GLFW_PRESS);
    RecordKey(chord.key, GLFW_PRESS);
    if (chord.character != 0) RecordCharacter(chord.character);
}

void SteppedApp::releaseKeys(const KeyChord& chord) {
    RecordKey(chord.key, GLFW_RELEASE);
    for (auto modifier = chord.modifiers.rbegin(); modifier != chord.modifiers.rend(); ++modifier) {
        RecordKey(*modifier, GLFW_RELEASE);
    }
}

// Each code point is followed by its own step, so "ab" takes two steps and advances the clock by
// 2/60 s.
void SteppedApp::type(const std::string& utf8) {
    for (unsigned int codepoint : DecodeUtf8(utf8)) {
        RecordCharacter(codepoint);
        step(kTypingFrameSeconds);
    }
}

// On refusal the old size stays. The window path polls events so the new size takes effect, then
// reads back the framebuffer size but stores the requested window size. InvalidateAll makes the
// renderer redraw everything at the new size.
bool SteppedApp::resize(int width, int height) {
    if (width < 1 || height < 1) return false;
    if (offscreen_) {
        if (!offscreen_->resize(width, height)) return false;
        applySize(width, height, width, height);
    } else {
        glfwSetWindowSize(window_, width, height);
        glfwPollEvents();  // the server confirms the size; a hidden window gets no input
        int fbWidth = 0, fbHeight = 0;
        glfwGetFramebufferSize(window_, &fbWidth, &fbHeight);
        applySize(fbWidth, fbHeight, width, height);
    }
    Renderer::InvalidateAll();
    return true;
}

// Pack alignment 1 keeps each row exactly width*4 bytes. glReadPixels returns rows bottom first,
// so output row r is copied from row height-1-r: with height 3, row 0 comes from row 2.
Pixels SteppedApp::readPixels() const {
    Pixels pixels;
    pixels.width = metrics_.fbWidth;
    pixels.height = metrics_.fbHeight;
    const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 4;
    std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(pixels.height));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pixels.width, pixels.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    pixels.rgba.resize(bottomUp.size());
    for (int row = 0; row < pixels.height; ++row) {
        std::memcpy(pixels.rgba.data() + rowBytes * static_cast<std::size_t>(row),
                    bottomUp.data() + rowBytes * static_cast<std::size_t>(pixels.height - 1 - row), rowBytes);
    }
    return pixels;
}

// Returns the in-memory text itself, so the caller can seed or inspect what the application reads
// and writes through the clipboard.
std::string& SteppedApp::clipboard() { return clipboard_->text; }

}  // namespace KAVRYN
