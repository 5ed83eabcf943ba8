// Frame and pass requests as the frame loop sees them: how many frames a
// request draws, which pass times stay asked for, and that asking and looking
// change nothing else.
#include <gtest/gtest.h>

#include "input/frame_requests.h"

namespace KAVRYN {
namespace {

// 1/64 s is exact in binary floating point, so timed requests divide into whole frames: 0.5 s /
// (1/64 s) = 32.
constexpr float kFrame = 1.0f / 64.0f;

// A default record already wants its first frame, as the next test shows, so clear() is called to
// start each case with no request at all.
FrameRequests Nothing() {
    FrameRequests requests;
    requests.clear();
    return requests;
}

// Frames drawn, as the loop draws them, until nothing more is wanted.
int FramesUntilIdle(FrameRequests& requests, float frameTime, int limit = 1000) {
    int frames = 0;
    // The limit keeps a request that never goes idle from hanging the test; in that case the
    // function returns the limit itself.
    while (frames < limit && requests.frameWanted()) {
        requests.frameDrawn(frameTime);
        ++frames;
    }
    return frames;
}

TEST(FrameRequests, AFreshRecordDrawsTheFirstFrameOnly) {
    FrameRequests requests;
    EXPECT_EQ(FramesUntilIdle(requests, kFrame), 1);
    EXPECT_FALSE(requests.passDue(0.0));
}

TEST(FrameRequests, FramesDrawnForEachKindOfRequest) {
    struct Case {
        const char* name;
        void (*ask)(FrameRequests&);
        float frameTime;
        int frames;
    };
    // The request's own frame does not use up time. Then 0.12 s at 0.05 s per frame leaves 0.07 s
    // and 0.02 s after two frames, so a third frame is drawn, making 1 + 3. Zero or negative times
    // still get the request's own frame.
    const Case cases[] = {
        {"nothing", [](FrameRequests&) {}, kFrame, 0},
        {"one frame", [](FrameRequests& r) { r.frameNow(); }, kFrame, 1},
        {"one frame asked twice", [](FrameRequests& r) { r.frameNow(); r.frameNow(); }, kFrame, 1},
        // One frame for the request itself, then 0.5 s of 1/64 s frames.
        {"the longer of two timed requests", [](FrameRequests& r) { r.framesFor(0.5f); r.framesFor(0.2f); }, kFrame,
         1 + 32},
        {"frames ending between two frames", [](FrameRequests& r) { r.framesFor(0.12f); }, 0.05f, 1 + 3},
        {"frames for no time", [](FrameRequests& r) { r.framesFor(0.0f); }, kFrame, 1},
        {"frames for negative time", [](FrameRequests& r) { r.framesFor(-1.0f); }, kFrame, 1},
        {"a pass only", [](FrameRequests& r) { r.passNow(); r.passAt(0.5); }, kFrame, 0},
    };
    for (const Case& c : cases) {
        FrameRequests requests = Nothing();
        c.ask(requests);
        EXPECT_EQ(FramesUntilIdle(requests, c.frameTime), c.frames) << c.name;
    }
}

TEST(FrameRequests, AShorterRequestDuringTimedFramesDoesNotCutThemShort) {
    FrameRequests requests = Nothing();
    requests.framesFor(0.25f);
    requests.frameDrawn(kFrame);  // the request's own frame
    requests.frameDrawn(kFrame);  // 0.25 -> 0.234375 left
    requests.framesFor(0.1f);
    // The 0.234375 s left equals 15 frames of 1/64 s. The new 0.1 s request adds only its own
    // frame and does not replace the longer remainder.
    EXPECT_EQ(FramesUntilIdle(requests, kFrame), 1 + 15);
}

TEST(FrameRequests, LookingUsesNothing) {
    FrameRequests requests = Nothing();
    requests.frameNow();
    requests.passAt(2.0);
    for (int look = 0; look < 3; ++look) {
        EXPECT_TRUE(requests.frameWanted());
        EXPECT_TRUE(requests.passDue(2.0));
        EXPECT_EQ(requests.nextPassTime(), 2.0);
    }
}

TEST(FrameRequests, APassRunsWhenAskedAndOnlyTheRequestsItMetAreUsed) {
    FrameRequests requests = Nothing();
    requests.passAt(3.0);
    requests.passAt(1.0);  // the earliest wins
    requests.passAt(2.0);
    EXPECT_FALSE(requests.passDue(0.9));
    EXPECT_TRUE(requests.passDue(1.0));
    requests.passRan(0.5);  // a pass for other reasons, before the time asked
    EXPECT_EQ(requests.nextPassTime(), 1.0) << "still asked for";
    requests.passRan(1.0);
    EXPECT_FALSE(requests.passDue(5.0)) << "used by the pass it asked for";
    // With no pass asked for, nextPassTime reports the kNoPassRequested sentinel.
    EXPECT_EQ(requests.nextPassTime(), kNoPassRequested);

    requests.passAt(4.0);
    // passNow asks for a pass at once, which the pass at time 0 uses up; the time 4.0 lies after
    // that pass and stays pending.
    requests.passNow();
    EXPECT_TRUE(requests.passDue(0.0));
    requests.passRan(0.0);
    EXPECT_FALSE(requests.passDue(0.0)) << "the next pass was that one";
    EXPECT_TRUE(requests.passDue(4.0)) << "a later time stays asked for";
    EXPECT_FALSE(requests.frameWanted()) << "a pass draws nothing by itself";
}

TEST(FrameRequests, ForgettingPassesKeepsTheFramesAndClearForgetsEverything) {
    FrameRequests requests = Nothing();
    requests.framesFor(1.0f);
    requests.passNow();
    requests.passAt(0.0);
    // Drops both the immediate and the timed pass requests while leaving the 1 s of frames wanted.
    requests.forgetPasses();
    EXPECT_FALSE(requests.passDue(1e9));
    EXPECT_TRUE(requests.frameWanted());

    requests.passNow();
    requests.clear();
    EXPECT_FALSE(requests.frameWanted());
    EXPECT_FALSE(requests.passDue(1e9));
}

}  // namespace
}  // namespace KAVRYN
