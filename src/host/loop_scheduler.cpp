/*
 * A mutex-guarded queue of posted tasks and a deadline-ordered timer map that any thread fills and
 * the loop thread empties through runDue. Timers are keyed by (deadline, id), so equal deadlines
 * run in creation order, and a second map from id to deadline lets cancel find them. open() must
 * come before posts, stop requests and timers are accepted, and close() hands back every pending
 * task unrun. wake_ is called with the lock held, so it must not call back into the scheduler.
 */
#include "host/loop_scheduler.h"

#include <chrono>

namespace KAVRYN {

double LoopScheduler::now() const {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The manual time is read under the lock; the real clock needs none.
        if (manualClock_) return manualTime_;
    }
    const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(elapsed).count();
}

void LoopScheduler::useManualClock(bool manual) {
    std::lock_guard<std::mutex> lock(mutex_);
    manualClock_ = manual;
}

void LoopScheduler::advanceManualClock(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Non-positive steps are ignored, so the manual clock never runs backwards.
    if (seconds > 0.0) manualTime_ += seconds;
}

void LoopScheduler::open(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    draining_ = false;
    wake_ = std::move(wake);
    stopRequested_ = false;
    stopCode_ = 0;
}

std::vector<LoopTask> LoopScheduler::close() {
    std::vector<LoopTask> pending;
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    wake_ = nullptr;
    pending.swap(soon_);
    // Timers follow the posted tasks, in deadline order.
    for (auto& timer : timers_) pending.push_back(std::move(timer.second));
    timers_.clear();
    timerDeadlines_.clear();
    return pending;
}

bool LoopScheduler::isOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

bool LoopScheduler::post(LoopTask task) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!acceptsPosts()) return false;
    soon_.push_back(std::move(task));
    if (wake_) wake_();
    return true;
}

TimerId LoopScheduler::postAfter(double seconds, LoopTask task) {
    // The deadline is taken before locking because now() locks the same non-recursive mutex.
    const double deadline = now() + (seconds > 0.0 ? seconds : 0.0);
    std::lock_guard<std::mutex> lock(mutex_);
    // Unlike post, a timer is still accepted after a stop is requested or while draining.
    if (!open_) return 0;
    const TimerId id = nextTimerId_++;
    timers_.emplace(TimerKey{deadline, id}, std::move(task));
    timerDeadlines_.emplace(id, deadline);
    // Only a new earliest deadline shortens the loop's sleep.
    if (wake_ && timers_.begin()->first.second == id) wake_();
    return id;
}

LoopTask LoopScheduler::cancel(TimerId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = timerDeadlines_.find(id);
    if (found == timerDeadlines_.end()) return {};
    // timerDeadlines_ has an entry exactly when timers_ holds the matching key, so this find
    // succeeds.
    const auto timer = timers_.find(TimerKey{found->second, id});
    LoopTask task = std::move(timer->second);
    timers_.erase(timer);
    timerDeadlines_.erase(found);
    return task;
}

bool LoopScheduler::requestStop(int code) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return false;
    // The first request decides the code; a later one cannot undo it.
    if (!stopRequested_) stopCode_ = code;
    stopRequested_ = true;
    if (wake_) wake_();
    return true;
}

void LoopScheduler::wake() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_ && wake_) wake_();
}

std::vector<LoopTask> LoopScheduler::takePosted() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<LoopTask> posted;
    posted.swap(soon_);
    return posted;
}

// One timer at a time, so that a task cancelling another due in the same
// batch stops it; timers set by the batch itself wait for the next one.
LoopTask LoopScheduler::takeDueTimer(double now, TimerId before) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The map is sorted by deadline, so the scan stops at the first timer not yet due.
    for (auto timer = timers_.begin(); timer != timers_.end() && timer->first.first <= now; ++timer) {
        if (timer->first.second >= before) continue;
        LoopTask task = std::move(timer->second);
        timerDeadlines_.erase(timer->first.second);
        timers_.erase(timer);
        // An empty task becomes a no-op so the caller's loop does not take it for "none left".
        return task ? task : LoopTask([] {});
    }
    return {};
}

bool LoopScheduler::runDue() {
    const double time = now();
    TimerId before = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The common case, an idle loop, costs one lock.
        if (soon_.empty() && (timers_.empty() || timers_.begin()->first.first > time)) return false;
        // E.g. with nextTimerId_ at 5, a timer 5 set by a task of this batch is skipped even if
        // due at once.
        before = nextTimerId_;
    }
    bool ran = false;
    // Posted tasks run before due timers; a task posted during the batch lands in the fresh soon_
    // and waits.
    for (LoopTask& task : takePosted()) {
        if (task) task();
        ran = true;
    }
    while (LoopTask task = takeDueTimer(time, before)) {
        task();
        ran = true;
    }
    return ran;
}

bool LoopScheduler::drainPosts() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so that from here post refuses, while takePosted still collects
        // everything it accepted.
        draining_ = true;
    }
    bool ran = false;
    for (LoopTask& task : takePosted()) {
        if (task) task();
        ran = true;
    }
    return ran;
}

double LoopScheduler::nextDeadline() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Pending posted work makes the sleep deadline zero, so the loop does not wait.
    if (!soon_.empty()) return 0.0;
    return timers_.empty() ? kNoDeadline : timers_.begin()->first.first;
}

bool LoopScheduler::acceptsPosts() const { return open_ && !stopRequested_ && !draining_; }

bool LoopScheduler::refusesPostsForStop() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_ && (stopRequested_ || draining_);
}

bool LoopScheduler::stopRequested() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopRequested_;
}

int LoopScheduler::stopCode() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopCode_;
}

LoopScheduler& ActiveLoopScheduler() {
    static LoopScheduler scheduler;
    return scheduler;
}

}  // namespace KAVRYN
