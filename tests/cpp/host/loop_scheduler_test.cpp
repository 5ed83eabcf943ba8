#include "host/loop_scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace KAVRYN {
namespace {

// A scheduler on its manual clock, open, counting wake-ups.
class LoopSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scheduler.useManualClock(true);
        scheduler.open([this] { ++wakes; });
    }
    LoopTask Note(const std::string& name) {
        return [this, name] { log.push_back(name); };
    }

    LoopScheduler scheduler;
    int wakes = 0;
    std::vector<std::string> log;
};

TEST_F(LoopSchedulerTest, TimersRunInDeadlineOrderOnceDue) {
    scheduler.postAfter(0.3, Note("c"));
    scheduler.postAfter(0.1, Note("a"));
    scheduler.postAfter(0.2, Note("b1"));
    scheduler.postAfter(0.2, Note("b2"));  // same deadline: in the order posted
    EXPECT_FALSE(scheduler.runDue());
    EXPECT_DOUBLE_EQ(scheduler.nextDeadline(), 0.1);
    scheduler.advanceManualClock(0.2);
    EXPECT_TRUE(scheduler.runDue());
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b1", "b2"}));
    EXPECT_DOUBLE_EQ(scheduler.nextDeadline(), 0.3);
    scheduler.advanceManualClock(0.1);
    scheduler.runDue();
    EXPECT_EQ(log.back(), "c");
    EXPECT_EQ(scheduler.nextDeadline(), LoopScheduler::kNoDeadline);
}

TEST_F(LoopSchedulerTest, OnlyANewEarliestDeadlineWakesTheLoop) {
    scheduler.postAfter(1.0, Note("x"));
    scheduler.postAfter(2.0, Note("y"));
    scheduler.postAfter(0.5, Note("z"));
    EXPECT_EQ(wakes, 2);
}

TEST_F(LoopSchedulerTest, CancelReturnsTheTaskOnce) {
    const TimerId id = scheduler.postAfter(0.1, Note("gone"));
    EXPECT_TRUE(static_cast<bool>(scheduler.cancel(id)));
    EXPECT_FALSE(static_cast<bool>(scheduler.cancel(id)));
    EXPECT_FALSE(static_cast<bool>(scheduler.cancel(12345)));
    scheduler.advanceManualClock(1.0);
    EXPECT_FALSE(scheduler.runDue());
    const TimerId ran = scheduler.postAfter(0.0, Note("ran"));
    scheduler.runDue();
    EXPECT_FALSE(static_cast<bool>(scheduler.cancel(ran))) << "a timer that ran cannot be cancelled";
    EXPECT_EQ(log, std::vector<std::string>{"ran"});
}

// A task that posts another does not run it in the same round: a callback
// that always re-posts itself cannot starve the frame.
TEST_F(LoopSchedulerTest, TasksPostedWhileRunningWaitForTheNextRound) {
    scheduler.post([this] {
        log.push_back("first");
        scheduler.post(Note("second"));
    });
    scheduler.runDue();
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    EXPECT_DOUBLE_EQ(scheduler.nextDeadline(), 0.0);
    scheduler.runDue();
    EXPECT_EQ(log.back(), "second");
}

// Timers due at the same moment run in one batch: one of them cancelling
// another, or setting a new one due at once, must not run what it meant to stop
// or loop for ever.
TEST_F(LoopSchedulerTest, ATimerCancelledByAnEarlierOneOfItsBatchNeverRuns) {
    TimerId second = 0;
    scheduler.postAfter(0.1, [&] {
        log.push_back("first");
        EXPECT_TRUE(static_cast<bool>(scheduler.cancel(second)));
        scheduler.postAfter(0.0, Note("set by the batch"));
    });
    second = scheduler.postAfter(0.1, Note("second"));
    scheduler.postAfter(0.1, Note("third"));
    scheduler.advanceManualClock(0.1);
    EXPECT_TRUE(scheduler.runDue());
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
    scheduler.runDue();
    EXPECT_EQ(log.back(), "set by the batch");
}

// Once a stop is pending, posting fails (the caller raises), and what was
// accepted before runs when the run drains its posts: nothing is dropped
// while its poster saw success.
TEST_F(LoopSchedulerTest, PostsAcceptedBeforeAStopRunAndLaterOnesAreRefused) {
    EXPECT_TRUE(scheduler.post(Note("accepted")));
    EXPECT_FALSE(scheduler.refusesPostsForStop());
    scheduler.requestStop(0);
    EXPECT_FALSE(scheduler.post(Note("refused")));
    EXPECT_TRUE(scheduler.refusesPostsForStop());
    EXPECT_TRUE(scheduler.drainPosts());
    EXPECT_EQ(log, std::vector<std::string>{"accepted"});
    scheduler.close();
    EXPECT_FALSE(scheduler.refusesPostsForStop()) << "closed: no run to stop";
}

TEST_F(LoopSchedulerTest, DrainingRefusesPostsWithoutAStop) {
    scheduler.post([this] {
        log.push_back("drained");
        EXPECT_FALSE(scheduler.post(Note("too late")));
    });
    scheduler.drainPosts();
    EXPECT_EQ(log, std::vector<std::string>{"drained"});
    EXPECT_FALSE(scheduler.drainPosts());
}

// Posts racing a stop from another thread: every post that succeeded runs.
TEST_F(LoopSchedulerTest, EveryPostAcceptedWhileAStopRacesRuns) {
    int accepted = 0;
    int ran = 0;
    std::thread poster([&] {
        for (int i = 0; i < 20000; ++i) {
            if (scheduler.post([&ran] { ++ran; })) ++accepted;
        }
    });
    for (int round = 0; round < 50; ++round) scheduler.runDue();
    scheduler.requestStop(0);
    poster.join();
    scheduler.runDue();
    scheduler.drainPosts();
    EXPECT_EQ(ran, accepted);
}

TEST_F(LoopSchedulerTest, FirstStopRequestDecidesTheCode) {
    EXPECT_FALSE(scheduler.stopRequested());
    EXPECT_TRUE(scheduler.requestStop(3));
    EXPECT_TRUE(scheduler.requestStop(4));
    EXPECT_TRUE(scheduler.stopRequested());
    EXPECT_EQ(scheduler.stopCode(), 3);
    scheduler.close();
    scheduler.open(nullptr);
    EXPECT_FALSE(scheduler.stopRequested()) << "a new run starts without a stop";
}

TEST_F(LoopSchedulerTest, ClosedSchedulerRefusesWorkAndHandsBackWhatWasPending) {
    scheduler.post(Note("soon"));
    scheduler.postAfter(5.0, Note("later"));
    EXPECT_EQ(scheduler.close().size(), 2u);
    EXPECT_FALSE(scheduler.isOpen());
    EXPECT_FALSE(scheduler.post(Note("x")));
    EXPECT_EQ(scheduler.postAfter(0.1, Note("y")), 0u);
    EXPECT_FALSE(scheduler.requestStop(1));
    EXPECT_FALSE(scheduler.runDue());
    EXPECT_TRUE(log.empty());
}

TEST_F(LoopSchedulerTest, PostsFromManyThreadsAllRun) {
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    int ran = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) scheduler.post([&ran] { ++ran; });
        });
    }
    for (std::thread& thread : threads) thread.join();
    scheduler.runDue();
    EXPECT_EQ(ran, kThreads * kEach);
    EXPECT_EQ(wakes, kThreads * kEach);
}

TEST(LoopSchedulerClock, RealClockMoves) {
    LoopScheduler scheduler;
    const double before = scheduler.now();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(scheduler.now() - before, 0.004);
}

}  // namespace
}  // namespace KAVRYN
