#include "host/frame_loop.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "context/ui_context.h"
#include "host/composition_pass.h"
#include "host/event_wait.h"
#include "host/input_callbacks.h"
#include "host/loop_environment.h"
#include "host/loop_scheduler.h"
#include "input/state.h"
#include "renderer/renderer.h"

namespace KAVRYN {

namespace {

// Animations advance by at most this much per frame, so a stalled frame does
// not make them jump.
constexpr float kMaxDeltaTime = 0.05f;

// A request that fell due is used up (the node asks again when it is
// updated); a later one stays, as its node may not be updated this pass.
void ComposePass(UIContext& context, const std::string& pageId, const ComposeFunction& compose) {
    if (State.time >= State.nextPassTime) State.nextPassTime = kNoPassRequested;
    RunCompositionPass(context, pageId, compose);
}

}  // namespace

void AdvanceFrameClock(double dt) {
    dt = std::max(dt, 0.0);
    State.deltaTime = std::min(static_cast<float>(dt), kMaxDeltaTime);
    State.time += dt;
}

bool CompositionWanted(double sinceLastFrame) {
    return State.needsRepaint || State.repaintTimer > 0.0f || State.mouseMoved ||
           State.time + sinceLastFrame >= State.nextPassTime;
}

FramePlan ComposeForFrame(UIContext& context, const std::string& pageId, const ComposeFunction& compose,
                          bool composeAnyway) {
    FramePlan plan;
    if (composeAnyway || CompositionWanted(0.0)) {
        ComposePass(context, pageId, compose);
        plan.composed = true;
    }
    plan.draw = Renderer::ShouldRepaint();
    // A frame is never drawn from a stale declaration.
    if (plan.draw && !plan.composed) {
        ComposePass(context, pageId, compose);
        plan.composed = true;
    }
    return plan;
}

FrameLoop::FrameLoop(GLFWwindow* window, UIContext& context, std::string pageId, ComposeFunction compose,
                     double framePeriod, LoopScheduler& scheduler, EventWaiter& waiter, LoopEnvironment& environment)
    : window_(window),
      context_(context),
      pageId_(std::move(pageId)),
      compose_(std::move(compose)),
      framePeriod_(framePeriod),
      scheduler_(scheduler),
      waiter_(waiter),
      environment_(environment) {}

void FrameLoop::runTasks() {
    if (scheduler_.runDue()) compositionRequested_ = true;
}

bool FrameLoop::passWanted(double sinceLastFrame) const {
    return compositionRequested_ || CompositionWanted(sinceLastFrame);
}

void FrameLoop::runFrame(double dt) {
    AdvanceFrameClock(dt);
    const FramePlan plan = ComposeForFrame(context_, pageId_, compose_, compositionRequested_);
    compositionRequested_ = false;
    if (context_.takeEscapeClose() && closeRules_.escapeCloses) glfwSetWindowShouldClose(window_, GLFW_TRUE);
    if (plan.draw && !DisplayLost()) {
        const LeftEnvironment outside(environment_);
        context_.render();
        glfwSwapBuffers(window_);
    }
    // Only after a composition: input that arrives between two is kept for
    // the next, so each event is seen by exactly one composition.
    if (plan.composed) {
        State.clearFrameInput();
        ApplyHeldBackCursor(window_);
    }
}

RunEnd FrameLoop::step(double dt) {
    scheduler_.advanceManualClock(dt);
    runTasks();
    RunEnd end = endReason();
    if (end != RunEnd::None) return end;
    runFrame(dt);
    return endReason();
}

RunEnd FrameLoop::endReason() {
    // Checked first: after a loss nothing may touch the window.
    if (DisplayLost()) return RunEnd::DisplayLost;
    if (environment_.interrupted()) return RunEnd::Interrupted;
    if (scheduler_.stopRequested()) return RunEnd::Stopped;
    // The window's close button or Escape: the application may refuse.
    if (glfwWindowShouldClose(window_)) {
        if (closeRules_.confirmed()) return RunEnd::Closed;
        glfwSetWindowShouldClose(window_, GLFW_FALSE);
    }
    return RunEnd::None;
}

void FrameLoop::sleep(double lastFrame, double nextFrameAt) {
    const double now = scheduler_.now();
    double deadline = scheduler_.nextDeadline();
    if (passWanted(now - lastFrame)) {
        deadline = std::min(deadline, nextFrameAt);
    } else if (State.nextPassTime < kNoPassRequested) {
        deadline = std::min(deadline, lastFrame + (State.nextPassTime - State.time));
    }
    const double timeout = deadline == LoopScheduler::kNoDeadline ? -1.0 : std::max(0.0, deadline - now);
    const LeftEnvironment outside(environment_);
    waiter_.wait(timeout);
}

RunEnd FrameLoop::run() {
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
        sleep(lastFrame, nextFrameAt);
    }
}

}  // namespace KAVRYN
