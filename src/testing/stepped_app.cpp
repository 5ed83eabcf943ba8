/*
 * Drives the framework's FrameLoop one caller-chosen step at a time, against an offscreen EGL
 * context or a hidden window. Open refuses while another application runs, then makes the context,
 * loads GL, installs an in-memory clipboard, starts the renderer, fonts and UI context, puts the
 * scheduler on its manual clock and asks for a first frame. Synthetic input is recorded into the
 * shared input queue and consumed by the next step. A stop or close is latched, so later steps do
 * nothing.
 */
#include "testing/stepped_app.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>

#include "context/ui_context.h"
#include "host/default_fonts.h"
#include "host/input_callbacks.h"
#include "host/loop_scheduler.h"
#include "host/window_setup.h"
#include "input/input_queue.h"
#include "input/platform_services.h"
#include "input/state.h"
#include "renderer/renderer.h"
#include "renderer/utf8.h"
#include "testing/offscreen_context.h"

namespace KAVRYN {

namespace {

constexpr float kTypingFrameSeconds = 1.0f / 60.0f;

bool HiddenWindowForced() {
    const char* backend = std::getenv("KAVRYN_TESTING_BACKEND");
    // Only the exact value "window" forces the hidden window; any other value, or none, lets the
    // offscreen context be tried first.
    return backend != nullptr && std::strcmp(backend, "window") == 0;
}

bool ApplicationRunning() {
    const DslWindowState& running = ActiveDslWindowState();
    // A real window or an offscreen context in the shared window state counts as a running
    // application.
    return running.window != nullptr || running.offscreen;
}

}  // namespace

// The picture stays in the back buffer for readPixels: nothing is shown, so
// nothing is swapped, and no window manager can ask to close.
class SteppedApp::Output final : public FrameOutput {
public:
    void present() override {}
    int backBufferAge() const override { return 1; }  // never swapped: it keeps every frame
    // Set by requestClose and cleared again through refuseClose.
    bool closeRequested() const override { return asked; }
    void refuseClose() override { asked = false; }

    bool asked = false;  // requestClose: the stand-in for the window's close button
};

SteppedApp::SteppedApp() : clipboard_(std::make_unique<MemoryClipboard>()) {}

SteppedApp::~SteppedApp() { close(); }

// Offscreen, the framebuffer and window sizes are both the configured size, so the scale is 1; the
// hidden window reports its own sizes instead.
bool SteppedApp::openContext(const DslAppConfig& config, std::string& error) {
    if (!HiddenWindowForced()) {
        std::string offscreenError;
        // An offscreen failure is not reported: its reason is dropped and the hidden window is
        // tried.
        offscreen_ = OffscreenContext::Create(config.width, config.height, offscreenError);
        if (offscreen_) {
            ActiveDslWindowState().offscreen = true;
            applySize(config.width, config.height, config.width, config.height);
            return true;
        }
    }
    if (!hiddenWindow_.open(config, error)) return false;
    hiddenWindow_.readMetrics(metrics_);
    applySize(metrics_.fbWidth, metrics_.fbHeight, metrics_.windowWidth, metrics_.windowHeight);
    return true;
}

bool SteppedApp::open(const DslAppConfig& config, const ComposeFunction& compose, LoopEnvironment& environment,
                      std::string& error) {
    // Checked before anything is created, so a refused open leaves the app untouched.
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
    // A failed GL load tears the context down through close, which skips Renderer::Shutdown here
    // because open_ and context_ are still unset.
    if (!LoadGlFunctions()) {
        error = "the OpenGL context does not offer version 3.3";
        close();
        return false;
    }
    open_ = true;
    end_ = RunEnd::None;
    InstallPlatformServices(clipboard_.get());
    ForgetHeldInput();
    StoreCursorPosition(metrics_, -1.0, -1.0, State);  // outside until the first move
    State.mouseMoved = false;
    SetUpGlState();
    Renderer::Init();
    RegisterDefaultFonts();
    context_ = std::make_unique<UIContext>();
    LoopScheduler& scheduler = ActiveLoopScheduler();
    scheduler.useManualClock(true);
    scheduler.open([] {});  // the caller steps: nothing to wake
    output_ = std::make_unique<Output>();
    loop_ = std::make_unique<FrameLoop>(*output_, *context_, config.pageId.empty() ? "app" : config.pageId, compose,
                                        0.0, scheduler, environment);
    loop_->setCloseRules(config.close);
    // Asks for the first frame, so the first step composes even without input.
    State.requests.frameNow();
    return true;
}

void SteppedApp::close() {
    // Only when something was opened, so closing an app that never opened leaves the renderer
    // alone.
    if (context_ || open_) Renderer::Shutdown();  // needs the context still current
    // The nodes and tasks may hold callables of the caller's language; they
    // go here, where the caller's lock is held, while the application still
    // counts as running.
    if (loop_) {
        LoopScheduler& scheduler = ActiveLoopScheduler();
        scheduler.close().clear();
        scheduler.useManualClock(false);
    }
    loop_.reset();
    output_.reset();
    context_.reset();
    PendingInput().clear();
    open_ = false;
    // Uninstalls the clipboard only while it is still this app's, so services installed since stay
    // in place.
    if (InstalledPlatformServices() == clipboard_.get()) InstallPlatformServices(nullptr);
    if (offscreen_) {
        offscreen_.reset();
        ActiveDslWindowState().offscreen = false;
    }
    hiddenWindow_.close();
}

void SteppedApp::applySize(int fbWidth, int fbHeight, int windowWidth, int windowHeight) {
    metrics_.fbWidth = fbWidth;
    metrics_.fbHeight = fbHeight;
    metrics_.windowWidth = windowWidth;
    metrics_.windowHeight = windowHeight;
    glViewport(0, 0, fbWidth, fbHeight);
    ApplyDisplayMetrics(metrics_, State);
}

bool SteppedApp::step(float seconds) {
    // A latched stop or close turns every later step into a no-op that returns false.
    if (end_ != RunEnd::None) return false;
    latch(loop_->step(seconds));
    return loop_->drewLastStep();
}

int SteppedApp::exitCode() const {
    switch (end_) {
        case RunEnd::Stopped:
            // A stop gives the code of the scheduler's stop request, a close gives 0, and a run
            // still going gives -1.
            return ActiveLoopScheduler().stopCode();
        case RunEnd::Closed:
            return 0;
        default:
            return -1;
    }
}

bool SteppedApp::requestClose() {
    // Once the run has ended nothing is asked again; the call only reports whether that end was a
    // close.
    if (end_ != RunEnd::None) return closeRequested();
    output_->asked = true;
    // endReason is asked at once, so the close rules decide within this call rather than at the
    // next step.
    latch(loop_->endReason());
    return closeRequested();
}

void SteppedApp::latch(RunEnd end) {
    lastStep_ = end;
    // An exception waiting in the environment is the caller's to raise; the
    // application goes on after it.
    if (end == RunEnd::Interrupted || end == RunEnd::None) return;
    end_ = end;
    // Reached only while end_ was still None, so finish runs once per run.
    loop_->finish(end_);
}

bool SteppedApp::wantsFrames() { return CompositionWanted(); }

int SteppedApp::settle(float seconds, int maxSteps) {
    for (int steps = 0; steps < maxSteps; ++steps) {
        if (!wantsFrames() || end_ != RunEnd::None) return steps;
        step(seconds);
        // An interrupted step counts as taken, and the caller raises the waiting exception before
        // going on.
        if (lastStep_ == RunEnd::Interrupted) return steps + 1;
    }
    // e.g. maxSteps 10 with the tenth step settling returns 10; if frames are still wanted it
    // returns -1.
    return wantsFrames() && end_ == RunEnd::None ? -1 : maxSteps;
}

void SteppedApp::move(float x, float y) { RecordPointer(LogicalCursorPosition(metrics_, x, y, State)); }

void SteppedApp::pressKeys(const KeyChord& chord) {
    // Modifiers go down before the key and the character after it, e.g. Ctrl, then A, then 'a'
    // when the chord carries that character.
    for (int modifier : chord.modifiers) RecordKey(modifier, static_cast<int>(KeyAction::Press));
    RecordKey(chord.key, static_cast<int>(KeyAction::Press));
    if (chord.character != 0) RecordCharacter(chord.character);
}

void SteppedApp::releaseKeys(const KeyChord& chord) {
    RecordKey(chord.key, static_cast<int>(KeyAction::Release));
    // Modifiers are released after the key, in the reverse of their pressing order.
    for (auto modifier = chord.modifiers.rbegin(); modifier != chord.modifiers.rend(); ++modifier) {
        RecordKey(*modifier, static_cast<int>(KeyAction::Release));
    }
}

void SteppedApp::type(const std::string& utf8, bool perStep) {
    for (unsigned int codepoint : DecodeUtf8(utf8)) {
        RecordCharacter(codepoint);
        if (perStep) step(kTypingFrameSeconds);
    }
}

bool SteppedApp::resize(int width, int height) {
    if (width < 1 || height < 1) return false;
    // The pbuffer takes exactly the requested size at scale 1, while the hidden window's
    // framebuffer size is read back after it resizes.
    if (offscreen_) {
        if (!offscreen_->resize(width, height)) return false;
        applySize(width, height, width, height);
    } else {
        hiddenWindow_.resize(width, height);
        hiddenWindow_.readMetrics(metrics_);
        applySize(metrics_.fbWidth, metrics_.fbHeight, width, height);
    }
    Renderer::InvalidateAll();
    return true;
}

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
    // GL returns the bottom row first, so rows are copied in reverse, e.g. with height 3 output
    // row 0 takes GL row 2.
    for (int row = 0; row < pixels.height; ++row) {
        std::memcpy(pixels.rgba.data() + rowBytes * static_cast<std::size_t>(row),
                    bottomUp.data() + rowBytes * static_cast<std::size_t>(pixels.height - 1 - row), rowBytes);
    }
    return pixels;
}

// Returns the in-memory clipboard text by reference, so tests can read what the app copied and set
// what it will paste.
std::string& SteppedApp::clipboard() { return clipboard_->text; }

}  // namespace KAVRYN
