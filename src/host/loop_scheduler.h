// Work handed to the frame loop from any thread: callbacks to run soon,
// timers, and a request to stop.
//
// Other threads only queue work and wake the loop; the loop thread runs it
// (runDue) between waits, so callbacks see the same single-threaded world as
// widget callbacks. Tasks are copied, run and destroyed only by threads that
// may touch what they capture (for Python callables: threads holding the
// interpreter lock); the mutex guards the queues, never a task's execution.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace KAVRYN {

using LoopTask = std::function<void()>;
using TimerId = std::uint64_t;

class LoopScheduler {
public:
    static constexpr double kNoDeadline = std::numeric_limits<double>::infinity();

    // The loop's clock (seconds); steady real time unless a manual clock is used.
    double now() const;
    // A clock that only moves through advanceManualClock (stepped runs).
    void useManualClock(bool manual);
    void advanceManualClock(double seconds);

    // Opens the scheduler for a run; `wake` is called (under the queue lock,
    // from any thread) whenever new work may need the loop awake.
    void open(std::function<void()> wake);
    // Ends the run: later calls to post/postAfter/requestStop fail, and the
    // pending tasks are returned so that the caller destroys them where it may.
    std::vector<LoopTask> close();
    bool isOpen() const;

    // False when no run is open, or once the run is ending (a stop was
    // requested, or drainPosts began): every task accepted before runs, by
    // runDue or by drainPosts.
    bool post(LoopTask task);
    // A post was refused because the open run is ending.
    bool refusesPostsForStop() const;
    // 0 when no run is open. A negative or zero delay is due at once.
    TimerId postAfter(double seconds, LoopTask task);
    // Returns the cancelled task (empty when the timer already ran, was
    // cancelled or never existed), for the caller to destroy.
    LoopTask cancel(TimerId id);
    bool requestStop(int code);
    // Wakes the running loop with no work for it (it then checks, for one,
    // whether its window was asked to close). The loop's wait does not watch
    // GLFW's own wake-up: glfwPostEmptyEvent does not reach it on X11.
    void wake() const;

    // Runs the tasks posted before the call and the timers due at `now()`,
    // timers in deadline order; a timer cancelled by an earlier task of the
    // same batch does not run, one set by the batch waits for the next.
    // Returns whether anything ran.
    bool runDue();
    // The run ends: refuses further posts and runs the ones accepted so far.
    bool drainPosts();
    double nextDeadline() const;
    bool stopRequested() const;
    int stopCode() const;

private:
    using TimerKey = std::pair<double, TimerId>;

    mutable std::mutex mutex_;
    bool open_ = false;
    bool draining_ = false;
    std::function<void()> wake_;
    std::vector<LoopTask> soon_;
    std::map<TimerKey, LoopTask> timers_;
    std::map<TimerId, double> timerDeadlines_;
    TimerId nextTimerId_ = 1;
    bool stopRequested_ = false;
    int stopCode_ = 0;
    bool manualClock_ = false;
    double manualTime_ = 0.0;

    bool acceptsPosts() const;  // under the lock
    std::vector<LoopTask> takePosted();
    // The earliest timer due at `now` among those set before timer `before`;
    // empty when there is none.
    LoopTask takeDueTimer(double now, TimerId before);
};

// The scheduler of the running application (one per process, like the window).
LoopScheduler& ActiveLoopScheduler();

}  // namespace KAVRYN
