// An application driven step by step by its caller: the testing kit's
// engine. It runs the window's FrameLoop against an offscreen surface and the
// scheduler's manual clock: input goes into the same ordered queue the window
// callbacks fill, timers fall due on the virtual clock, time advances only by
// the step given, and the picture can be read back, so the same input gives
// the same pixels.
//
// The context is offscreen (surfaceless EGL, no window system needed) when
// the platform offers one, otherwise a hidden window on the current display.
// Setting KAVRYN_TESTING_BACKEND=window forces the hidden window.
// Coordinates are logical pixels, origin top-left; the offscreen context has
// a scale of 1, so logical and device pixels coincide there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/app.h"
#include "host/display_metrics.h"
#include "host/frame_loop.h"
#include "host/hidden_window.h"
#include "host/key_chord.h"
#include "input/platform_services.h"

namespace KAVRYN {

class LoopEnvironment;
class OffscreenContext;

struct Pixels {
    int width = 0;   // device pixels
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows top first, 4 bytes per pixel
};

class SteppedApp {
public:
    SteppedApp();
    ~SteppedApp();
    SteppedApp(const SteppedApp&) = delete;
    SteppedApp& operator=(const SteppedApp&) = delete;

    // Opens the context and the scheduler (on its manual clock) and asks for
    // a first frame. False with a reason when no context could be made or
    // another application is running. `environment` must outlive the app.
    bool open(const DslAppConfig& config, const ComposeFunction& compose, LoopEnvironment& environment,
              std::string& error);
    // Releases the renderer and the context; safe to call twice.
    void close();
    bool isOpen() const { return open_; }
    const char* backend() const { return offscreen_ ? "egl" : "window"; }

    // One loop iteration whose frame time is `seconds`: the virtual clock
    // advances, due tasks run, then the frame. Returns whether a frame was
    // drawn. After the run ended (a stop request, an exception waiting in the
    // environment) a step does nothing.
    bool step(float seconds);
    // Why the run ended (RunEnd::None while it goes on) and its exit code.
    RunEnd end() const { return end_; }
    int exitCode() const;
    // Whether the next step would compose or draw (input, a repaint request,
    // a running repaint timer).
    static bool wantsFrames();
    // Steps until nothing wants frames, the app stopped or a step ended with
    // an exception waiting in the environment; returns the number of steps,
    // or -1 when it still wanted frames after `maxSteps`.
    int settle(float seconds, int maxSteps);

    // ---- synthetic input, recorded for the next step ----
    void move(float x, float y);
    void pressKeys(const KeyChord& chord);    // the chord goes down
    void releaseKeys(const KeyChord& chord);  // and up, in reverse order
    // Types the text: one step per character when `perStep`, otherwise the
    // characters are only queued for the next step.
    void type(const std::string& utf8, bool perStep);
    // Returns false when the size is not positive or the context refuses it.
    bool resize(int width, int height);

    Pixels readPixels() const;
    UIContext& context() { return *context_; }
    // The user asked to close (Escape, or requestClose) and the close rules
    // let it go ahead: a real window would close now.
    bool closeRequested() const { return end_ == RunEnd::Closed; }
    // What the window's close button does: asks the close rules; returns
    // closeRequested().
    bool requestClose();
    std::string& clipboard();

private:
    bool openContext(const DslAppConfig& config, std::string& error);
    void applySize(int fbWidth, int fbHeight, int windowWidth, int windowHeight);
    // Keeps how the loop ended: a stop or a close ends the app for good.
    void latch(RunEnd end);

    class Output;

    bool open_ = false;
    RunEnd end_ = RunEnd::None;       // latched: a stopped app stays stopped
    RunEnd lastStep_ = RunEnd::None;
    std::unique_ptr<OffscreenContext> offscreen_;
    HiddenWindow hiddenWindow_;
    WindowMetrics metrics_;
    std::unique_ptr<UIContext> context_;
    std::unique_ptr<MemoryClipboard> clipboard_;
    std::unique_ptr<Output> output_;
    std::unique_ptr<FrameLoop> loop_;
};

}  // namespace KAVRYN
