// An application driven step by step by its caller instead of by the frame
// loop: the testing kit's engine. Input is recorded into the same frame state
// the window callbacks fill, time advances only by the step given, and the
// picture can be read back, so the same input gives the same pixels.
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
#include "host/key_chord.h"
#include "input/platform_services.h"

namespace KAVRYN {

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

    // Opens the context and draws the first frame. False with a reason when
    // no context could be made or another application is running.
    bool open(const DslAppConfig& config, const ComposeFunction& compose, std::string& error);
    // Releases the renderer and the context; safe to call twice.
    void close();
    bool isOpen() const { return open_; }
    const char* backend() const { return offscreen_ ? "egl" : "window"; }

    // One loop iteration whose frame time is `seconds`. Returns whether a
    // frame was drawn.
    bool step(float seconds);
    // Whether the next step would compose or draw (input, a repaint request,
    // a running repaint timer).
    static bool wantsFrames();
    // Steps until nothing wants frames; returns the number of steps, or -1
    // when it still wanted frames after `maxSteps`.
    int settle(float seconds, int maxSteps);

    // ---- synthetic input, recorded for the next step ----
    void move(float x, float y);
    void pressKeys(const KeyChord& chord);    // the chord goes down
    void releaseKeys(const KeyChord& chord);  // and up, in reverse order
    void type(const std::string& utf8);       // one step per character
    // Returns false when the size is not positive or the context refuses it.
    bool resize(int width, int height);

    Pixels readPixels() const;
    UIContext& context() { return *context_; }
    // The user asked to close (Escape, or requestClose) and the close rules
    // let it go ahead: a real window would close now.
    bool closeRequested() const { return closeRequested_; }
    // What the window's close button does: asks the close rules; returns
    // closeRequested().
    bool requestClose();
    std::string& clipboard();

private:
    bool openContext(const DslAppConfig& config, std::string& error);
    void applySize(int fbWidth, int fbHeight, int windowWidth, int windowHeight);

    bool open_ = false;
    bool closeRequested_ = false;
    std::unique_ptr<OffscreenContext> offscreen_;
    GLFWwindow* window_ = nullptr;
    WindowMetrics metrics_;
    std::unique_ptr<UIContext> context_;
    std::unique_ptr<MemoryClipboard> clipboard_;
    std::string pageId_;
    ComposeFunction compose_;
    CloseRules closeRules_;
};

}  // namespace KAVRYN
