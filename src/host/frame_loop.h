// The frame loop of a running application, in pieces that a stepped run can
// drive one at a time.
//
// One iteration of the real loop (run): the callbacks handed over from other
// threads and the due timers run; the run ends if something asked; a frame
// runs when something asks for a pass and the previous frame is at least one
// refresh period old; then the loop sleeps until an event, a wake-up, the
// next allowed frame (only when a pass is wanted) or the next deadline (a
// timer, a node's requested pass). The embedding language's lock is left
// only around the sleep and around drawing and swapping.
#pragma once

#include <string>

#include "host/app.h"

struct GLFWwindow;

namespace KAVRYN {

class EventWaiter;
class LoopEnvironment;
class LoopScheduler;
class UIContext;

// ---- one frame, shared by the frame loop and the stepped test loop ----

// Advances the frame clock (State.time) by `dt` seconds and sets the frame's
// deltaTime (at most 0.05 s, so a stalled frame does not make animations jump).
void AdvanceFrameClock(double dt);
// Input arrived, a repaint was requested, a repaint timer runs, or a node's
// requested pass falls due within `sinceLastFrame` seconds.
bool CompositionWanted(double sinceLastFrame = 0.0);

struct FramePlan {
    bool composed = false;  // a composition pass ran
    bool draw = false;      // the renderer wants the frame drawn
};
// The composing half of a frame: a pass when one is wanted (or
// `composeAnyway`), and one more when the renderer wants a frame but nothing
// composed, so a frame is never drawn from a stale declaration.
FramePlan ComposeForFrame(UIContext& context, const std::string& pageId, const ComposeFunction& compose,
                          bool composeAnyway);

class FrameLoop {
public:
    // `framePeriod`: the shortest time between two frames, in seconds.
    FrameLoop(GLFWwindow* window, UIContext& context, std::string pageId, ComposeFunction compose,
              double framePeriod, LoopScheduler& scheduler, EventWaiter& waiter, LoopEnvironment& environment);

    // Runs the callbacks handed over from other threads and the timers due on
    // the scheduler's clock; any that ran asks for a composition.
    void runTasks();
    // Whether anything asks for a pass, `sinceLastFrame` seconds after the
    // last frame.
    bool passWanted(double sinceLastFrame) const;
    // One frame of `dt` seconds: composition and updates when a pass is
    // wanted, drawing and swapping when the renderer wants a frame, and the
    // frame's input cleared once a composition has seen it.
    void runFrame(double dt);
    // runTasks, then runFrame(dt): an iteration without pacing or waiting,
    // for stepped runs (with the scheduler on its manual clock, advanced by
    // `dt` first, timers fall due in frame time).
    RunEnd step(double dt);
    // Why the run must end now (RunEnd::None: it goes on). Runs the
    // embedding language's pending signal handlers.
    RunEnd endReason();
    // Iterates until endReason() is not None and returns it.
    RunEnd run();
    // The next pass composes whether or not anything else asks.
    void requestComposition() { compositionRequested_ = true; }
    // What a request to close the window leads to (default: it closes).
    void setCloseRules(CloseRules rules) { closeRules_ = std::move(rules); }

private:
    GLFWwindow* window_;
    UIContext& context_;
    std::string pageId_;
    ComposeFunction compose_;
    double framePeriod_;
    LoopScheduler& scheduler_;
    EventWaiter& waiter_;
    LoopEnvironment& environment_;
    bool compositionRequested_ = false;
    CloseRules closeRules_;

    void sleep(double lastFrame, double nextFrameAt);
};

}  // namespace KAVRYN
