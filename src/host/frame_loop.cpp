#include "host/frame_loop.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "context/ui_context.h"
#include "host/composition_pass.h"
#include "host/event_wait.h"
#include "host/loop_environment.h"
#include "host/loop_scheduler.h"
#include "input/input_queue.h"
#include "input/state.h"
#include "renderer/renderer.h"

namespace KAVRYN {

namespace {

// Animations advance by at most this much per frame, so a stalled frame does
// not make them jump.
constexpr float kMaxDeltaTime = 0.05f;
// A burst of conflicting events is composed in at most this many passes
// before the frame is drawn; the rest follows in the next frames, so a long
// burst still shows progress.
constexpr int kMaxPassesPerFrame = 16;

}  // namespace

void AdvanceFrameClock(double dt) {
    dt = std::max(dt, 0.0);
    State.deltaTime = std::min(static_cast<float>(dt), kMaxDeltaTime);
    State.time += dt;
}

bool CompositionWanted(double sinceLastFrame) {
    return !PendingInput().empty() || State.requests.frameWanted() || State.mouseMoved ||
           State.requests.passDue(State.time + sinceLastFrame);
}

FrameLoop::FrameLoop(FrameOutput& output, UIContext& context, std::string pageId, ComposeFunction compose,
                     double framePeriod, LoopScheduler& scheduler, LoopEnvironment& environment)
    : output_(output),
      context_(context),
      pageId_(std::move(pageId)),
      compose_(std::move(compose)),
      framePeriod_(framePeriod),
      scheduler_(scheduler),
      environment_(environment) {}

void FrameLoop::runTasks() {
    if (scheduler_.runDue()) State.requests.passNow();
}

bool FrameLoop::passWanted(double sinceLastFrame) const { return CompositionWanted(sinceLastFrame); }

// One pass sees the next run of compatible queued events and nothing else: its
// input fields are cleared once it is done.
void FrameLoop::composePass() {
    PendingInput().takePass(State);
    State.requests.passRan(State.time);
    RunCompositionPass(context_, pageId_, compose_);
    State.clearFrameInput();
    if (context_.takeEscapeClose() && closeRules_.escapeCloses) closeAsked_ = true;
}

bool FrameLoop::runFrame(double dt) {
    AdvanceFrameClock(dt);
    bool composed = false;
    if (CompositionWanted(0.0)) {
        composePass();
        composed = true;
    }
    // Events the first pass could not take: further passes at once, without
    // time passing and without drawing in between. An exception waiting to
    // end the run stops them.
    const float frameDelta = State.deltaTime;
    State.deltaTime = 0.0f;
    for (int pass = 1; pass < kMaxPassesPerFrame && !PendingInput().empty() && !environment_.interrupted(); ++pass) {
        composePass();
    }
    State.deltaTime = frameDelta;
    const bool draw = Renderer::ShouldRepaint();
    // Used as the frame starts: what drawing asks for is for the next frame.
    if (draw) State.requests.frameDrawn(frameDelta);
    // A frame is never drawn from a stale declaration.
    if (draw && !composed) composePass();
    if (!draw || DisplayLost()) return false;
    const LeftEnvironment outside(environment_);
    Renderer::SetBackBufferAge(output_.backBufferAge());
    context_.render();
    output_.present();
    return true;
}

RunEnd FrameLoop::step(double dt) {
    drewLastStep_ = false;
    scheduler_.advanceManualClock(dt);
    runTasks();
    RunEnd end = endReason();
    if (end != RunEnd::None) return end;
    drewLastStep_ = runFrame(dt);
    return endReason();
}

RunEnd FrameLoop::endReason() {
    // Checked first: after a loss nothing may touch the window.
    if (DisplayLost()) return RunEnd::DisplayLost;
    if (environment_.interrupted()) return RunEnd::Interrupted;
    if (scheduler_.stopRequested()) return RunEnd::Stopped;
    // The window's close button or an Escape nothing used: the application
    // may refuse.
    if (closeAsked_ || output_.closeRequested()) {
        closeAsked_ = false;
        if (closeRules_.confirmed()) return RunEnd::Closed;
        output_.refuseClose();
    }
    return RunEnd::None;
}

void FrameLoop::finish(RunEnd end) {
    if (end == RunEnd::Stopped || end == RunEnd::Closed) scheduler_.drainPosts();
}

void FrameLoop::sleep(EventWaiter& waiter, double lastFrame, double nextFrameAt) {
    const double now = scheduler_.now();
    double deadline = scheduler_.nextDeadline();
    if (passWanted(now - lastFrame)) {
        deadline = std::min(deadline, nextFrameAt);
    } else if (State.requests.nextPassTime() < kNoPassRequested) {
        deadline = std::min(deadline, lastFrame + (State.requests.nextPassTime() - State.time));
    }
    const double timeout = deadline == LoopScheduler::kNoDeadline ? -1.0 : std::max(0.0, deadline - now);
    const LeftEnvironment outside(environment_);
    waiter.wait(timeout);
}

RunEnd FrameLoop::run(EventWaiter& waiter) {
    double lastFrame = scheduler_.now();
    double nextFrameAt = -std::numeric_limits<double>::infinity();
    bool firstFrame = true;
    for (;;) {
        runTasks();
        RunEnd end = endReason();
        if (end != RunEnd::None) return end;
        const double now = scheduler_.now();
        if (now >= nextFrameAt && passWanted(now - lastFrame)) {
            runFrame(firstFrame ? 0.0 : now - lastFrame);
            firstFrame = false;
            lastFrame = now;
            // Even when the swap returns at once (no vsync: Xvfb, many VMs,
            // remote X) frames come at most once per refresh period.
            nextFrameAt = now + framePeriod_;
            end = endReason();
            if (end != RunEnd::None) return end;
        }
        sleep(waiter, lastFrame, nextFrameAt);
    }
}

}  // namespace KAVRYN
