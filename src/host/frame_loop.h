// The frame loop of a running application: the window's loop and the testing
// kit's stepped loop are the same object.
//
// One iteration of the real loop (run): the callbacks handed over from other
// threads and the due timers run; the run ends if something asked; a frame
// runs when something asks for a pass and the previous frame is at least one
// refresh period old; then the loop sleeps until an event, a wake-up, the
// next allowed frame (only when a pass is wanted) or the next deadline (a
// timer, a node's requested pass). The embedding language's lock is left
// only around the sleep and around drawing.
//
// A frame composes one pass per run of compatible input events (see
// input/input_queue.h): the events the first pass could not take run in
// further passes at once, and the frame is drawn once, after the last.
#pragma once

#include <string>

#include "host/app.h"

namespace KAVRYN {

class EventWaiter;
class LoopEnvironment;
class LoopScheduler;
class UIContext;

// Where frames go: the window (swapped to the screen) or the testing kit's
// offscreen surface (kept for reading back).
class FrameOutput {
public:
    virtual ~FrameOutput() = default;
    // The frame was drawn into the back buffer.
    virtual void present() = 0;
    // How many frames old the back buffer is before drawing (0: unknown), so
    // the renderer knows what it must repaint.
    virtual int backBufferAge() const = 0;
    // The window's close button was pressed (and the close not yet refused).
    virtual bool closeRequested() const = 0;
    // The application refused the close: the window stays.
    virtual void refuseClose() = 0;
};

// Advances the frame clock (State.time) by `dt` seconds and sets the frame's
// deltaTime (at most 0.05 s, so a stalled frame does not make animations jump).
void AdvanceFrameClock(double dt);
// Input is queued, a repaint was requested, a repaint timer runs, or a node's
// requested pass falls due within `sinceLastFrame` seconds.
bool CompositionWanted(double sinceLastFrame = 0.0);

class FrameLoop {
public:
    // `framePeriod`: the shortest time between two frames, in seconds.
    FrameLoop(FrameOutput& output, UIContext& context, std::string pageId, ComposeFunction compose,
              double framePeriod, LoopScheduler& scheduler, LoopEnvironment& environment);

    // Runs the callbacks handed over from other threads and the timers due on
    // the scheduler's clock; any that ran asks for a composition.
    void runTasks();
    // Whether anything asks for a pass, `sinceLastFrame` seconds after the
    // last frame.
    bool passWanted(double sinceLastFrame) const;
    // One frame of `dt` seconds: composition and updates when a pass is
    // wanted (one pass per run of compatible queued events), then drawing
    // when the renderer wants a frame. Returns whether a frame was drawn.
    bool runFrame(double dt);
    // advances the scheduler's manual clock by `dt`, runTasks, then
    // runFrame(dt): an iteration without pacing or waiting, for stepped runs.
    RunEnd step(double dt);
    // Whether the last step drew a frame.
    bool drewLastStep() const { return drewLastStep_; }
    // Why the run must end now (RunEnd::None: it goes on). Runs the
    // embedding language's pending signal handlers.
    RunEnd endReason();
    // After the run ended for `end`: when it ended normally (a stop, a
    // close), the callbacks accepted from other threads run before the run
    // returns, and further posts are refused; after an exception or a lost
    // display they are dropped with the rest.
    void finish(RunEnd end);
    // Iterates, sleeping on `waiter` between frames, until endReason() is
    // not None, and returns it.
    RunEnd run(EventWaiter& waiter);
    // What a request to close the window leads to (default: it closes).
    void setCloseRules(CloseRules rules) { closeRules_ = std::move(rules); }

private:
    FrameOutput& output_;
    UIContext& context_;
    std::string pageId_;
    ComposeFunction compose_;
    double framePeriod_;
    LoopScheduler& scheduler_;
    LoopEnvironment& environment_;
    bool drewLastStep_ = false;
    CloseRules closeRules_;
    bool closeAsked_ = false;  // an Escape nothing used, seen by a pass

    void composePass();
    void sleep(EventWaiter& waiter, double lastFrame, double nextFrameAt);
};

}  // namespace KAVRYN
