/*
 * Drives SteppedApp frame by frame over a 160 x 90 window. It checks that a pass is composed only
 * when something asks for one, that State.time advances by the given step while deltaTime is
 * capped, and that pixels are read back. It also covers key forwarding, scheduler timers on the
 * virtual clock, and the rule that only one application is open at a time. SetUp points the draw
 * trace at the fixture and opens the app. TearDown closes it before clearing the trace.
 */
#include "testing/stepped_app.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/loop_environment.h"
#include "host/loop_scheduler.h"
#include "input/state.h"
#include "style/types.h"
#include "support/test_node.h"

namespace KAVRYN {
namespace {

using Testing::Declare;
using Testing::TestNode;

class SteppedAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::DrawTrace = &draws;
        DslAppConfig config;
        config.width = 160;
        config.height = 90;
        std::string error;
        // open reports its reason through error, which is streamed so a failure shows it.
        ASSERT_TRUE(app.open(config, compose, environment, error)) << error;
    }
    void TearDown() override {
        // Closing here lets the next test open its own app, since a second open fails while one is
        // open.
        app.close();
        Testing::DrawTrace = nullptr;
    }

    std::vector<std::string> draws;
    LoopEnvironment environment;
    int passes = 0;
    // Counts composition passes and declares one 40 x 20 box, so a frame has something to draw.
    ComposeFunction compose = [this](UIContext& context, const RectFrame&) {
        ++passes;
        Declare(context, "box").position(10, 10).size(40, 20).build();
    };
    SteppedApp app;
};

TEST_F(SteppedAppTest, DrawsOnlyWhenSomethingAsksAndTimeIsTheStepGiven) {
    // State.time is shared global state, so the step is measured from the value before it.
    const double start = State.time;
    EXPECT_TRUE(app.step(0.25f));  // the first frame
    EXPECT_EQ(passes, 1);
    EXPECT_DOUBLE_EQ(State.time - start, 0.25);
    // As in the real loop, one long frame moves animations by at most 0.05 s.
    EXPECT_FLOAT_EQ(State.deltaTime, 0.05f);
    app.step(0.02f);
    EXPECT_FLOAT_EQ(State.deltaTime, 0.02f);
    // Nothing asks for a frame after the first two steps, so step returns false and compose is not
    // called.
    EXPECT_FALSE(SteppedApp::wantsFrames());
    EXPECT_FALSE(app.step(1.0f / 60.0f));
    EXPECT_EQ(passes, 1);

    app.move(20.0f, 15.0f);
    EXPECT_TRUE(SteppedApp::wantsFrames());
    app.step(1.0f / 60.0f);
    EXPECT_EQ(passes, 2);  // the pointer moved: a composition pass
    EXPECT_FLOAT_EQ(State.mouseX, 20.0f);
    EXPECT_EQ(app.settle(1.0f / 60.0f, 10), 0);
}

TEST_F(SteppedAppTest, ReadsBackTheFrameAndFollowsResize) {
    app.step(1.0f / 60.0f);
    Pixels pixels = app.readPixels();
    ASSERT_EQ(pixels.width, 160);
    ASSERT_EQ(pixels.height, 90);
    const Color background = CurrentTheme->background;
    // The first pixel lies in a corner that the box at (10, 10) does not cover. It should be the
    // theme background within one step of rounding.
    EXPECT_NEAR(pixels.rgba[0], std::lround(background.r * 255.0f), 1);
    EXPECT_NEAR(pixels.rgba[2], std::lround(background.b * 255.0f), 1);

    // resize updates the frame state's screen size and asks for a frame. A zero width is refused,
    // as checked below.
    ASSERT_TRUE(app.resize(200, 50));
    EXPECT_FLOAT_EQ(State.screenWidth, 200.0f);
    EXPECT_TRUE(SteppedApp::wantsFrames());
    app.step(1.0f / 60.0f);
    pixels = app.readPixels();
    EXPECT_EQ(pixels.width, 200);
    EXPECT_EQ(pixels.rgba.size(), 200u * 50u * 4u);
    EXPECT_FALSE(app.resize(0, 50));
}

TEST_F(SteppedAppTest, OneApplicationAtATimeAndReopensAfterClose) {
    SteppedApp second;
    std::string error;
    // A second app cannot open while the fixture's app is open, and RunDslApp returns -1 for the
    // same reason.
    EXPECT_FALSE(second.open(DslAppConfig{}, compose, environment, error));
    EXPECT_NE(error.find("another application"), std::string::npos);
    EXPECT_EQ(RunDslApp(DslAppConfig{}, compose), -1);

    app.close();
    app.close();  // twice is harmless
    // After close, even twice, the other instance opens with the default config, and its readback
    // width matches the default.
    ASSERT_TRUE(second.open(DslAppConfig{}, compose, environment, error)) << error;
    second.step(1.0f / 60.0f);
    EXPECT_EQ(second.readPixels().width, DslAppConfig{}.width);
}

TEST_F(SteppedAppTest, KeysAndTextReachTheNextPass) {
    KeyChord chord;
    std::string error;
    ASSERT_TRUE(ParseKeyChord("shift+a", chord, error));
    FrameState seen;
    // The pass copies the whole frame state to record what it saw. The app is reopened below so
    // that it composes with this function.
    compose = [&seen](UIContext& context, const RectFrame&) { seen = State; };
    app.close();
    ASSERT_TRUE(app.open(DslAppConfig{}, compose, environment, error)) << error;
    app.step(1.0f / 60.0f);
    app.pressKeys(chord);
    app.step(1.0f / 60.0f);
    EXPECT_TRUE(seen.keys[340] && seen.keys[65] && seen.keysPressed[65]);
    // The shift+a chord reaches the pass as text, and the text is cleared again once that pass is
    // over.
    EXPECT_EQ(seen.textInput, "A");
    EXPECT_TRUE(State.textInput.empty()) << "seen by that pass only";
    app.releaseKeys(chord);
    app.step(1.0f / 60.0f);
    EXPECT_FALSE(seen.keys[340] || seen.keys[65]);

    // Escape asks to close once a composition has seen that nothing used it.
    ASSERT_TRUE(ParseKeyChord("escape", chord, error));
    app.pressKeys(chord);
    // Escape only becomes a close request after a step whose composition left the key unused.
    EXPECT_FALSE(app.closeRequested());
    app.step(1.0f / 60.0f);
    EXPECT_TRUE(app.closeRequested());
}

// The kit's loop is the window's: timers fall due on the virtual clock, a
// posted task runs at the next step, a stop ends the app with its code.
TEST_F(SteppedAppTest, TimersRunOnTheVirtualClockAndAStopEndsTheApp) {
    app.step(1.0f / 60.0f);
    std::vector<std::string> ran;
    LoopScheduler& scheduler = ActiveLoopScheduler();
    // Delays count from posting. After steps of 0.1 s, the plain post runs first. After 0.2 s the
    // 0.2 timer runs, and after 0.6 s the 0.5 timer runs.
    scheduler.postAfter(0.5, [&] { ran.push_back("half"); });
    scheduler.postAfter(0.2, [&] { ran.push_back("fifth"); });
    scheduler.post([&] { ran.push_back("soon"); });
    app.step(0.1f);
    EXPECT_EQ(ran, std::vector<std::string>{"soon"});
    app.step(0.1f);
    EXPECT_EQ(ran, (std::vector<std::string>{"soon", "fifth"}));
    const int before = passes;
    app.step(0.4f);
    EXPECT_EQ(ran.back(), "half");
    EXPECT_EQ(passes, before + 1) << "a task that ran asks for a pass";

    EXPECT_EQ(app.end(), RunEnd::None);
    // The stop takes effect at the next step, which sets the end state and exit code. Later steps
    // return false and compose nothing.
    scheduler.requestStop(4);
    app.step(0.1f);
    EXPECT_EQ(app.end(), RunEnd::Stopped);
    EXPECT_EQ(app.exitCode(), 4);
    EXPECT_FALSE(app.step(0.1f));
    EXPECT_EQ(passes, before + 1) << "a stopped app composes no more";
}

}  // namespace
}  // namespace KAVRYN
