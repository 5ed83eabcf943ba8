#include "host/app.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "context/ui_context.h"
#include "host/loop_scheduler.h"
#include "input/state.h"
#include "renderer/renderer.h"
#include "style/types.h"

namespace KAVRYN {
namespace {

using namespace std::chrono_literals;

// Every run ends with glfwTerminate, closing GLFW's display connection. An X
// server started without -noreset (xvfb-run's default) resets when its last
// client leaves and refuses connections meanwhile, so the next run's glfwInit
// could fail. One connection held for the whole test program prevents that.
// Xlib is reached through the copy GLFW loaded.
class KeepDisplayOpen : public ::testing::Environment {
public:
    // A death-test child runs SetUp but leaves through exit() without
    // TearDown; the connection is closed when GoogleTest deletes us instead.
    ~KeepDisplayOpen() override { TearDown(); }
    void SetUp() override {
        using OpenFn = void* (*)(const char*);
        if (auto open = reinterpret_cast<OpenFn>(dlsym(RTLD_DEFAULT, "XOpenDisplay"))) display_ = open(nullptr);
    }
    void TearDown() override {
        using CloseFn = int (*)(void*);
        auto close = reinterpret_cast<CloseFn>(dlsym(RTLD_DEFAULT, "XCloseDisplay"));
        if (display_ && close) close(display_);
        display_ = nullptr;
    }

private:
    void* display_ = nullptr;
};

const ::testing::Environment* const kKeepDisplayOpen = ::testing::AddGlobalTestEnvironment(new KeepDisplayOpen);

// A node that logs its update ('U') and draw ('D') calls and can ask for
// continuous updates or for another composition.
class ProbeNode : public UINode {
public:
    static constexpr const char* TypeName = "ProbeNode";
    explicit ProbeNode(std::string id) : UINode(std::move(id)) {}

    const char* typeName() const override { return TypeName; }
    bool usesCachedSurface() const override { return false; }
    bool wantsContinuousUpdate() const override { return continuous; }
    void resetDefaults() override {
        primitive = UIPrimitive{};
        primitive.width = 10.0f;
        primitive.height = 10.0f;
    }
    void update() override {
        if (log) *log += 'U';
        if (askRecompose) recomposeRequested = true;
    }
    void draw() override {
        if (log) *log += 'D';
        ++draws;
        if (onDraw) onDraw();
    }

    std::string* log = nullptr;
    std::function<void()> onDraw;
    bool continuous = false;
    bool askRecompose = false;
    int draws = 0;
};

ProbeNode& DeclareProbe(UIContext& context, const std::string& id = "probe") {
    ProbeNode& node = context.acquire<ProbeNode>(id);
    LayoutBuildInfo info;
    info.hasWidth = info.hasHeight = true;
    info.width = info.height = 10.0f;
    finalizeBuild(context, node, info);
    return node;
}

void CloseRunningApp() { glfwSetWindowShouldClose(ActiveDslWindowState().window, GLFW_TRUE); }

// Ends a run that hangs: after `seconds` asks the window to close and wakes
// the loop (both allowed from any thread), and records that it had to.
class Watchdog {
public:
    explicit Watchdog(double seconds = 15.0) : thread_([this, seconds] { watch(seconds); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    bool fired() const { return fired_; }

private:
    void watch(double seconds) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return done_; })) return;
        fired_ = true;
        if (GLFWwindow* window = ActiveDslWindowState().window) glfwSetWindowShouldClose(window, GLFW_TRUE);
        ActiveLoopScheduler().wake();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

TEST(WindowSizeTest, SidesAreClampedToOneAndTheScreen) {
    struct Case {
        int requested, screen, expected;
    } const cases[] = {
        {-5, 1280, 1}, {0, 1280, 1}, {1, 1280, 1}, {960, 1280, 960}, {1280, 1280, 1280},
        {1281, 1280, 1280}, {32767, 1024, 1024}, {100000, 0, 16384}, {-1, 0, 1}, {5000, -3, 5000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClampWindowSide(c.requested, c.screen), c.expected) << c.requested << " on " << c.screen;
    }
}

class RunDslAppTest : public ::testing::Test {
protected:
    void SetUp() override { State = FrameState{}; }
    void TearDown() override {
        CurrentTheme = &DarkTheme;
        State = FrameState{};
    }
};

TEST_F(RunDslAppTest, EmptyComposeFails) {
    EXPECT_EQ(RunDslApp(DslAppConfig{}, ComposeFunction{}), -1);
    EXPECT_EQ(ActiveDslWindowState().window, nullptr);
}

int GlfwErrors = 0;

// In a child process: without a display GLFW cannot start. The empty compose
// must fail before GLFW is even asked (no GLFW error), a real one when
// glfwInit fails, and neither may hang (alarm) or crash.
TEST(RunDslAppDeathTest, WithoutDisplayFailsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(20);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            glfwSetErrorCallback([](int, const char*) { ++GlfwErrors; });
            const int emptyResult = RunDslApp(DslAppConfig{}, ComposeFunction{});
            const int errorsAfterEmpty = GlfwErrors;
            int passes = 0;
            const int result = RunDslApp(DslAppConfig{}, [&](UIContext&, const RectFrame&) { ++passes; });
            const bool ok = emptyResult == -1 && errorsAfterEmpty == 0 && result == -1 && GlfwErrors > 0 &&
                            passes == 0 && ActiveDslWindowState().window == nullptr;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Sizes GLFW or the X server would refuse (or abort on) open a window of the
// nearest size that can exist: 1 .. the screen (the tests' is 1280 x 1024).
TEST_F(RunDslAppTest, OutOfRangeWindowSizesAreClamped) {
    struct Case {
        int width, height;
        float expectedWidth, expectedHeight;
    } const cases[] = {{0, -5, 1.0f, 1.0f}, {100000, 32767, 1280.0f, 1024.0f}};
    for (const Case& c : cases) {
        DslAppConfig config;
        config.width = c.width;
        config.height = c.height;
        RectFrame seen{};
        Watchdog watchdog;
        EXPECT_EQ(RunDslApp(config,
                            [&](UIContext&, const RectFrame& frame) {
                                seen = frame;
                                ActiveLoopScheduler().requestStop(0);
                            }),
                  0);
        EXPECT_FALSE(watchdog.fired());
        EXPECT_FLOAT_EQ(seen.width, c.expectedWidth) << c.width;
        EXPECT_FLOAT_EQ(seen.height, c.expectedHeight) << c.height;
        EXPECT_EQ(ActiveDslWindowState().window, nullptr);
    }
}

TEST_F(RunDslAppTest, ComposesUntilClosedThenShutsDown) {
    constexpr int kPasses = 5;
    int passes = 0;
    bool frameMatchesScreen = true;
    bool windowVisible = true;
    Watchdog watchdog;
    const int result = RunDslApp(DslAppConfig{}, [&](UIContext& context, const RectFrame& frame) {
        ++passes;
        frameMatchesScreen = frameMatchesScreen && frame.x == 0.0f && frame.y == 0.0f &&
                             frame.width == State.screenWidth && frame.height == State.screenHeight;
        windowVisible = windowVisible && glfwGetWindowAttrib(ActiveDslWindowState().window, GLFW_VISIBLE);
        if (passes < kPasses) {
            State.requests.framesFor(0.5f);
        } else {
            CloseRunningApp();
        }
    });
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(passes, kPasses);
    EXPECT_TRUE(frameMatchesScreen);
    EXPECT_TRUE(windowVisible) << "the window is shown before the first composition";
    EXPECT_EQ(ActiveDslWindowState().window, nullptr);
    EXPECT_FLOAT_EQ(State.screenWidth, 960.0f) << "default size at scale 1 under Xvfb";
    EXPECT_FLOAT_EQ(State.screenHeight, 640.0f);
}

TEST_F(RunDslAppTest, EmptyPageIdMeansApp) {
    for (const std::string pageId : {"", "app", "settings"}) {
        SCOPED_TRACE("pageId \"" + pageId + "\"");
        DslAppConfig config;
        config.pageId = pageId;
        std::string declaredId;
        Watchdog watchdog;
        const int result = RunDslApp(config, [&](UIContext& context, const RectFrame&) {
            declaredId = DeclareProbe(context, "title").id;
            CloseRunningApp();
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(declaredId, (pageId.empty() ? std::string("app") : pageId) + ".title");
    }
}

// The first iteration draws, cleared to the palette: a directly drawn probe
// node reads the window's back buffer while the frame is being rendered,
// away from its own 10 x 10 corner.
TEST_F(RunDslAppTest, FirstFrameIsClearedToThePaletteBackground) {
    Theme theme = DarkTheme;
    theme.background = Color{0.2f, 0.4f, 0.6f, 1.0f};
    CurrentTheme = &theme;
    int passes = 0;
    int framesRead = 0;
    unsigned char pixel[4] = {};
    Watchdog watchdog;
    const int result = RunDslApp(DslAppConfig{}, [&](UIContext& context, const RectFrame&) {
        ++passes;
        DeclareProbe(context).onDraw = [&] {
            ++framesRead;
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(static_cast<GLint>(State.framebufferWidth / 2), static_cast<GLint>(State.framebufferHeight / 2),
                         1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        };
        CloseRunningApp();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(passes, 1);
    ASSERT_EQ(framesRead, 1) << "the first iteration draws";
    const int tolerance = 2;  // 8-bit rounding
    EXPECT_NEAR(pixel[0], std::lround(0.2 * 255), tolerance);
    EXPECT_NEAR(pixel[1], std::lround(0.4 * 255), tolerance);
    EXPECT_NEAR(pixel[2], std::lround(0.6 * 255), tolerance);
}

TEST_F(RunDslAppTest, DeltaTimeIsCapped) {
    int passes = 0;
    float deltaAfterStall = 0.0f;
    Watchdog watchdog;
    RunDslApp(DslAppConfig{}, [&](UIContext&, const RectFrame&) {
        ++passes;
        if (passes == 1) {
            State.requests.framesFor(1.0f);
            std::this_thread::sleep_for(150ms);  // a stalled frame
            return;
        }
        deltaAfterStall = State.deltaTime;
        CloseRunningApp();
    });
    EXPECT_FLOAT_EQ(deltaAfterStall, 0.05f);
}

// A node that asks for another composition in every update gets exactly one
// extra declaration per pass, without another update: C U C, then the draw.
TEST_F(RunDslAppTest, RecomposeRequestRunsComposeOnceMore) {
    std::string log;
    Watchdog watchdog;
    const int result = RunDslApp(DslAppConfig{}, [&](UIContext& context, const RectFrame&) {
        log += 'C';
        ProbeNode& node = DeclareProbe(context);
        node.log = &log;
        node.continuous = true;  // updated every pass, keeps frames coming
        node.askRecompose = true;
        if (std::count(log.begin(), log.end(), 'D') >= 3) CloseRunningApp();
    });
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log, "CUCDCUCDCUCDCUCD");
}

// Runs an application whose probe node records draws, and lets `observe`
// act from another thread once the first pass has happened.
struct ObservedRun {
    std::atomic<int> passes{0};
    std::atomic<int> draws{0};
    std::atomic<bool> returned{false};
};

template <class Observer>
int RunObserved(const DslAppConfig& config, ObservedRun& run, Observer observe) {
    std::thread observer([&] {
        while (run.passes.load() == 0 && !run.returned.load()) std::this_thread::sleep_for(5ms);
        observe();
    });
    const int result = RunDslApp(config, [&](UIContext& context, const RectFrame&) {
        ++run.passes;
        DeclareProbe(context).onDraw = [&run] { ++run.draws; };
        if (run.passes == 1) glfwFocusWindow(ActiveDslWindowState().window);
    });
    run.returned = true;
    observer.join();
    return result;
}

// Lets start-up events (map, expose, focus) drain before counting.
void Settle() { std::this_thread::sleep_for(500ms); }

// With or without a frame budget, an idle loop sleeps until something
// happens: a close request alone (no event, no wake-up) is not noticed.
TEST_F(RunDslAppTest, IdleWindowSleepsWithoutComposing) {
    for (const int fps : {0, 30}) {
        SCOPED_TRACE(fps);
        DslAppConfig config;
        config.fps = fps;
        ObservedRun run;
        int passesBefore = 0;
        int passesAfter = 0;
        bool returnedWithoutEvent = true;
        const int result = RunObserved(config, run, [&] {
            Settle();
            passesBefore = run.passes;
            std::this_thread::sleep_for(300ms);
            passesAfter = run.passes;
            glfwSetWindowShouldClose(ActiveDslWindowState().window, GLFW_TRUE);
            std::this_thread::sleep_for(300ms);
            returnedWithoutEvent = run.returned;
            ActiveLoopScheduler().wake();
        });
        EXPECT_EQ(result, 0);
        EXPECT_GE(passesBefore, 1);
        EXPECT_EQ(passesAfter, passesBefore);
        EXPECT_FALSE(returnedWithoutEvent);
        EXPECT_EQ(run.passes, passesBefore) << "the wake-up itself composes nothing";
    }
}

// A node that animates asks for a pass every frame; the swap returns at once
// here (fps set: no vsync), so only the loop's own pacing holds the rate.
TEST_F(RunDslAppTest, ContinuousUpdatesArePacedToTheFrameBudget) {
    DslAppConfig config;
    config.fps = 20;
    int passes = 0;
    double firstPass = 0.0;
    double lastPass = 0.0;
    Watchdog watchdog;
    const int result = RunDslApp(config, [&](UIContext& context, const RectFrame&) {
        const double now = glfwGetTime();
        if (passes == 0) firstPass = now;
        lastPass = now;
        ++passes;
        DeclareProbe(context).continuous = true;
        if (passes == 21) ActiveLoopScheduler().requestStop(0);
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(watchdog.fired());
    // 20 periods of 50 ms between the first and the last of 21 passes.
    EXPECT_GE(lastPass - firstPass, 20 * 0.05 - 0.01);
}

// A node that asks for its next pass in 0.25 s (a caret blink) gets exactly
// that: the loop sleeps in between instead of composing.
TEST_F(RunDslAppTest, RequestedPassComesAfterItsDelayAndNoEarlier) {
    std::vector<double> passTimes;
    Watchdog watchdog;
    const int result = RunDslApp(DslAppConfig{}, [&](UIContext& context, const RectFrame&) {
        passTimes.push_back(glfwGetTime());
        DeclareProbe(context);
        State.requests.passAt(State.time + 0.25);
        if (passTimes.size() == 5) ActiveLoopScheduler().requestStop(6);
    });
    EXPECT_EQ(result, 6) << "the stop code";
    EXPECT_FALSE(watchdog.fired());
    ASSERT_EQ(passTimes.size(), 5u);
    for (std::size_t i = 2; i < passTimes.size(); ++i) {
        const double gap = passTimes[i] - passTimes[i - 1];
        EXPECT_GE(gap, 0.25 - 0.005) << i;
        EXPECT_LT(gap, 0.25 + 0.2) << i;
    }
}

// Work handed over from another thread runs on the loop thread, then a
// composition follows; a stop request from that thread ends the run.
TEST_F(RunDslAppTest, TasksFromAnotherThreadRunOnTheLoopThread) {
    ObservedRun run;
    std::thread::id loopThread;
    std::thread::id taskThread;
    std::atomic<int> passesWhenTaskRan{-1};
    const int result = RunObserved(DslAppConfig{}, run, [&] {
        Settle();
        ActiveLoopScheduler().post([&] {
            taskThread = std::this_thread::get_id();
            passesWhenTaskRan = run.passes.load();
        });
        while (passesWhenTaskRan < 0 || run.passes == passesWhenTaskRan) std::this_thread::sleep_for(5ms);
        ActiveLoopScheduler().requestStop(2);
    });
    loopThread = std::this_thread::get_id();
    EXPECT_EQ(result, 2);
    EXPECT_EQ(taskThread, loopThread);
    EXPECT_FALSE(ActiveLoopScheduler().post([] {})) << "closed once the run is over";
}

bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

void Xdotool(const std::string& arguments) {
    const std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// Turns the X server's key auto-repeat off while alive, so that a held key
// produces exactly one press however slowly the test runs.
class ScopedAutoRepeatOff {
public:
    ScopedAutoRepeatOff() {
        open_ = reinterpret_cast<OpenFn>(dlsym(RTLD_DEFAULT, "XOpenDisplay"));
        close_ = reinterpret_cast<DisplayFn>(dlsym(RTLD_DEFAULT, "XCloseDisplay"));
        on_ = reinterpret_cast<DisplayFn>(dlsym(RTLD_DEFAULT, "XAutoRepeatOn"));
        off_ = reinterpret_cast<DisplayFn>(dlsym(RTLD_DEFAULT, "XAutoRepeatOff"));
        sync_ = reinterpret_cast<SyncFn>(dlsym(RTLD_DEFAULT, "XSync"));
        if (open_ && close_ && on_ && off_ && sync_) display_ = open_(nullptr);
        if (display_) {
            off_(display_);
            sync_(display_, 0);
        }
    }
    ~ScopedAutoRepeatOff() {
        if (!display_) return;
        on_(display_);
        sync_(display_, 0);
        close_(display_);
    }
    bool ok() const { return display_ != nullptr; }

private:
    using OpenFn = void* (*)(const char*);
    using DisplayFn = int (*)(void*);
    using SyncFn = int (*)(void*, int);
    OpenFn open_ = nullptr;
    DisplayFn close_ = nullptr, on_ = nullptr, off_ = nullptr;
    SyncFn sync_ = nullptr;
    void* display_ = nullptr;
};

// Real input through the X server. A key press, a key release, pointer
// motion: exactly one composition each (a node may react), but no frame,
// since the probe's picture did not change.
TEST_F(RunDslAppTest, InputComposesOnceAndDrawsOnlyWhenThePictureChanged) {
    if (!HaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    ScopedAutoRepeatOff noAutoRepeat;
    ASSERT_TRUE(noAutoRepeat.ok());
    ObservedRun run;
    int passes[4] = {}, draws[4] = {};
    bool keyHeld = false;
    const int result = RunObserved(DslAppConfig{}, run, [&] {
        Xdotool("mousemove 400 300");  // inside the window, away from the probe
        Settle();
        passes[0] = run.passes, draws[0] = run.draws;
        Xdotool("keydown a");
        std::this_thread::sleep_for(300ms);
        passes[1] = run.passes, draws[1] = run.draws;
        keyHeld = State.keys[Key::A];
        Xdotool("keyup a");
        std::this_thread::sleep_for(300ms);
        passes[2] = run.passes, draws[2] = run.draws;
        Xdotool("mousemove 405 302");
        std::this_thread::sleep_for(300ms);
        passes[3] = run.passes, draws[3] = run.draws;
        glfwSetWindowShouldClose(ActiveDslWindowState().window, GLFW_TRUE);
        ActiveLoopScheduler().wake();
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(keyHeld);
    EXPECT_EQ(passes[1], passes[0] + 1) << "key press";
    EXPECT_EQ(draws[1], draws[0]) << "key press";
    EXPECT_EQ(passes[2], passes[1] + 1) << "key release";
    EXPECT_EQ(draws[2], draws[1]) << "key release";
    EXPECT_EQ(passes[3], passes[2] + 1) << "pointer motion";
    EXPECT_EQ(draws[3], draws[2]) << "pointer motion";
}

TEST_F(RunDslAppTest, EscapeKeyEndsTheRun) {
    if (!HaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    ObservedRun run;
    Watchdog watchdog;
    const int result = RunObserved(DslAppConfig{}, run, [&] {
        Settle();
        std::system("xdotool key Escape >/dev/null 2>&1");
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(watchdog.fired());
}

TEST_F(RunDslAppTest, ThrowingComposeStillReleasesTheWindow) {
    EXPECT_THROW(RunDslApp(DslAppConfig{}, [](UIContext&, const RectFrame&) { throw std::runtime_error("boom"); }),
                 std::runtime_error);
    EXPECT_EQ(ActiveDslWindowState().window, nullptr);
    int passes = 0;
    Watchdog watchdog;
    EXPECT_EQ(RunDslApp(DslAppConfig{}, [&](UIContext&, const RectFrame&) {
                  ++passes;
                  CloseRunningApp();
              }),
              0);
    EXPECT_EQ(passes, 1) << "a second run starts with a fresh first frame";
}

TEST_F(RunDslAppTest, NestedRunIsRefused) {
    int nestedResult = 0;
    Watchdog watchdog;
    const int result = RunDslApp(DslAppConfig{}, [&](UIContext&, const RectFrame&) {
        nestedResult = RunDslApp(DslAppConfig{}, [](UIContext&, const RectFrame&) {});
        CloseRunningApp();
    });
    EXPECT_EQ(nestedResult, -1);
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace KAVRYN
