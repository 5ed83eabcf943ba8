/*
 * Drives the GLFW input callbacks directly on a hidden GL window and checks what each composition
 * pass sees. A pass happens when PendingInput().takePass copies queued events into the shared
 * FrameState State. The tests expect button and key events queued between passes to be split, so a
 * press, release or repeat is seen by exactly one pass, while characters and scroll deltas merge
 * into one. Size, scale and cursor callbacks read the WindowMetrics set as the window's user
 * pointer. Tests set that pointer only around the calls and reset it to null, so no later callback
 * reaches a destroyed local.
 */
#include "host/input_callbacks.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/display_metrics.h"
#include "input/input_queue.h"
#include "input/state.h"
#include "support/gl_context.h"

namespace KAVRYN {
namespace {

class InputCallbacks : public ::testing::Test {
protected:
    // State and the queue are shared by all tests, so both are reset before and after each one.
    // The window must exist because the callbacks take a live GLFWwindow and some read its real
    // state.
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "needs a display (run under xvfb-run)";
        State = FrameState{};
        State.requests.clear();
        PendingInput().clear();
    }
    void TearDown() override {
        State = FrameState{};
        PendingInput().clear();
    }

    // What the next composition pass sees of the queued input.
    static void TakePass() { PendingInput().takePass(State); }

    GLFWwindow* w() const { return window.window(); }

    Testing::HiddenGlWindow window{320, 240};
};

struct Utf8Case {
    unsigned int codepoint;
    std::string bytes;
};

TEST_F(InputCallbacks, CharactersArriveAsUtf8) {
    // Each code point is typed after an 'x'. The expected text therefore shows that the bytes are
    // appended after earlier input, and that the last two cases, above the Unicode range, append
    // nothing.
    const Utf8Case cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0xE9, "\xC3\xA9"},  // é
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x4E2D, "\xE4\xB8\xAD"},  // 中
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, ""},
        {0xFFFFFFFF, ""},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.codepoint);
        CharacterCallback(w(), 'x');
        CharacterCallback(w(), c.codepoint);
        TakePass();
        EXPECT_EQ(State.textInput, "x" + c.bytes);
        // One pass drains all characters typed since the previous pass.
        EXPECT_TRUE(PendingInput().empty());
    }
}

TEST_F(InputCallbacks, CharactersBetweenTwoPassesGoToOnePass) {
    CharacterCallback(w(), 'h');
    CharacterCallback(w(), 0xE9);
    TakePass();
    EXPECT_EQ(State.textInput, "h\xC3\xA9");
    // Text is per pass: a pass with nothing typed leaves textInput empty.
    TakePass();
    EXPECT_EQ(State.textInput, "");
}

void RunXdotool(const std::string& arguments) {
    // Output is discarded; only the exit status is checked.
    const std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Holds Control on the X server for real, so GLFW's own key state says so.
TEST_F(InputCallbacks, CharactersIgnoredWhileControlHeld) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    glfwShowWindow(w());
    glfwFocusWindow(w());
    // Focus and key state arrive as display-server events, so each wait pumps GLFW events, polling
    // up to 20 or 40 times at 0.05 s each (1 s or 2 s).
    for (int i = 0; i < 20 && !glfwGetWindowAttrib(w(), GLFW_FOCUSED); ++i) {
        glfwWaitEventsTimeout(0.05);
    }
    ASSERT_TRUE(glfwGetWindowAttrib(w(), GLFW_FOCUSED));

    RunXdotool("keydown Control_L");
    for (int i = 0; i < 40 && glfwGetKey(w(), Key::LeftControl) != GLFW_PRESS; ++i) {
        glfwWaitEventsTimeout(0.05);
    }
    // Results are only recorded while Control is held and are asserted after keyup, so a failed
    // check cannot end the test with Control still down on the display server.
    const bool controlSeen = glfwGetKey(w(), Key::LeftControl) == GLFW_PRESS;
    CharacterCallback(w(), 'c');
    const bool queuedWithControl = !PendingInput().empty();
    RunXdotool("keyup Control_L");
    for (int i = 0; i < 40 && glfwGetKey(w(), Key::LeftControl) == GLFW_PRESS; ++i) {
        glfwWaitEventsTimeout(0.05);
    }

    ASSERT_TRUE(controlSeen);
    EXPECT_FALSE(queuedWithControl) << "Ctrl+C must not type a c";
    CharacterCallback(w(), 'c');
    TakePass();
    EXPECT_EQ(State.textInput, "c") << "typing works again once Control is up";
}

TEST_F(InputCallbacks, PressAndReleaseBetweenFramesGoToTwoPasses) {
    MouseButtonCallback(w(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    MouseButtonCallback(w(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    // Press and release both arrive before this pass, yet this pass sees only the press.
    TakePass();
    EXPECT_TRUE(State.mouseDown);
    EXPECT_TRUE(State.mousePressed);
    EXPECT_FALSE(State.mouseReleased);
    EXPECT_FALSE(State.rightMousePressed);
    TakePass();
    EXPECT_FALSE(State.mouseDown);
    EXPECT_FALSE(State.mousePressed);
    EXPECT_TRUE(State.mouseReleased);
    TakePass();
    EXPECT_FALSE(State.mouseReleased) << "each event is seen by one pass";
}

TEST_F(InputCallbacks, RightButtonHasItsOwnFlags) {
    MouseButtonCallback(w(), GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0);
    TakePass();
    EXPECT_TRUE(State.rightMouseDown);
    EXPECT_TRUE(State.rightMousePressed);
    MouseButtonCallback(w(), GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE, 0);
    TakePass();
    EXPECT_FALSE(State.rightMouseDown);
    EXPECT_TRUE(State.rightMouseReleased);
    // The left-button flags stay false, since a right click never sets them.
    EXPECT_FALSE(State.mousePressed);
    EXPECT_FALSE(State.mouseDown);
}

TEST_F(InputCallbacks, OtherButtonsAndActionsQueueNothing) {
    MouseButtonCallback(w(), GLFW_MOUSE_BUTTON_MIDDLE, GLFW_PRESS, 0);
    // A held button's repeat is ignored, unlike a key's repeat.
    MouseButtonCallback(w(), GLFW_MOUSE_BUTTON_LEFT, GLFW_REPEAT, 0);
    EXPECT_TRUE(PendingInput().empty());
}

TEST_F(InputCallbacks, EveryKeyRepeatIsAPressOfItsOwnPass) {
    KeyCallback(w(), Key::Backspace, 0, GLFW_PRESS, 0);
    for (int repeat = 0; repeat < 3; ++repeat) KeyCallback(w(), Key::Backspace, 0, GLFW_REPEAT, 0);
    KeyCallback(w(), Key::Backspace, 0, GLFW_RELEASE, 0);
    int pressedPasses = 0;
    // Drains the queue one pass at a time, counting passes that report Backspace pressed. The
    // press and three repeats give 4, and the release pass leaves the key up.
    while (!PendingInput().empty()) {
        TakePass();
        if (State.keysPressed[Key::Backspace]) {
            ++pressedPasses;
            EXPECT_TRUE(State.keys[Key::Backspace]);
        }
    }
    EXPECT_EQ(pressedPasses, 4) << "the press and three repeats: four deletions";
    EXPECT_FALSE(State.keys[Key::Backspace]);
}

// Control goes up right after the letter, before any pass saw them: in
// either release order, the letter's pass still has Control held.
TEST_F(InputCallbacks, ControlReleasedBeforeTheLettersPassStillHoldsInIt) {
    const int releaseOrders[][2] = {{Key::A, Key::LeftControl}, {Key::LeftControl, Key::A}};
    for (const auto& order : releaseOrders) {
        SCOPED_TRACE(order[0]);
        KeyCallback(w(), Key::LeftControl, 0, GLFW_PRESS, GLFW_MOD_CONTROL);
        KeyCallback(w(), Key::A, 0, GLFW_PRESS, GLFW_MOD_CONTROL);
        KeyCallback(w(), order[0], 0, GLFW_RELEASE, 0);
        KeyCallback(w(), order[1], 0, GLFW_RELEASE, 0);
        TakePass();
        EXPECT_TRUE(State.keys[Key::LeftControl]) << "Control is held in the letter's pass";
        EXPECT_TRUE(State.keysPressed[Key::A]);
        while (!PendingInput().empty()) {
            TakePass();
            EXPECT_FALSE(State.keysPressed[Key::A]) << "a release is no shortcut";
        }
        // After draining, both keys are up, so the next release order starts clean.
        EXPECT_FALSE(State.keys[Key::LeftControl] || State.keys[Key::A]);
    }
}

TEST_F(InputCallbacks, KeysOutsideTheTableAreIgnored) {
    // GLFW_KEY_UNKNOWN lies below the key table the callbacks index, and kKeyCount itself and
    // 100000 lie past it.
    for (int key : {GLFW_KEY_UNKNOWN, kKeyCount, 100000}) {
        SCOPED_TRACE(key);
        KeyCallback(w(), key, 0, GLFW_PRESS, 0);
    }
    EXPECT_TRUE(PendingInput().empty());
}

// Whether Escape closes is decided after the composition (a focused input
// or the application may use it): the callback only records it.
TEST_F(InputCallbacks, EscapeIsRecordedWithoutClosingTheWindow) {
    KeyCallback(w(), Key::Escape, 0, GLFW_PRESS, 0);
    EXPECT_FALSE(glfwWindowShouldClose(w()));
    PendingInput().takePass(State);
    EXPECT_TRUE(State.keysPressed[Key::Escape]);
    EXPECT_TRUE(State.keys[Key::Escape]);
}

TEST_F(InputCallbacks, ScrollAddsUpAndIgnoresEmptyEvents) {
    ScrollCallback(w(), 0.0, 0.0);
    EXPECT_TRUE(PendingInput().empty());

    ScrollCallback(w(), 1.5, -1.0);
    ScrollCallback(w(), 0.5, -2.0);
    // Both scrolls land in one pass and add up: 1.5 + 0.5 = 2 and -1 + -2 = -3.
    TakePass();
    EXPECT_FLOAT_EQ(State.scrollDeltaX, 2.0f);
    EXPECT_FLOAT_EQ(State.scrollDeltaY, -3.0f);
}

TEST_F(InputCallbacks, SizeAndCursorCallbacksNeedTheHostMetrics) {
    // With no WindowMetrics behind the user pointer, each of these callbacks must change nothing:
    // no metrics, no queued move and no frame request.
    glfwSetWindowUserPointer(w(), nullptr);
    const FrameState before = State;
    FramebufferSizeCallback(w(), 640, 480);
    WindowSizeCallback(w(), 640, 480);
    ContentScaleCallback(w(), 2.0f, 2.0f);
    CursorPositionCallback(w(), 10.0, 10.0);
    EXPECT_EQ(State.screenWidth, before.screenWidth);
    EXPECT_EQ(State.framebufferWidth, before.framebufferWidth);
    EXPECT_EQ(State.mouseX, before.mouseX);
    EXPECT_TRUE(PendingInput().empty());
    EXPECT_FALSE(State.requests.frameWanted());
}

TEST_F(InputCallbacks, FramebufferResizeRecomputesMetricsAndRedrawsAll) {
    WindowMetrics metrics{320, 240, 320, 240, 1.0f, 1.0f};
    // The callback reads and updates these metrics through the user pointer, which is cleared
    // again before metrics goes out of scope.
    glfwSetWindowUserPointer(w(), &metrics);
    // The window itself stays 320 x 240: a doubled framebuffer means scale 2.
    FramebufferSizeCallback(w(), 640, 480);
    glfwSetWindowUserPointer(w(), nullptr);

    EXPECT_EQ(metrics.fbWidth, 640);
    EXPECT_EQ(metrics.windowWidth, 320);
    // 640 / 320 gives scale 2, and the logical size stays the window's 320 x 240.
    EXPECT_FLOAT_EQ(State.dpiScaleX, 2.0f);
    EXPECT_FLOAT_EQ(State.screenWidth, 320.0f);
    EXPECT_FLOAT_EQ(State.screenHeight, 240.0f);
    EXPECT_FLOAT_EQ(State.framebufferWidth, 640.0f);
    EXPECT_TRUE(State.requests.frameWanted());
    GLint viewport[4] = {};
    // The callback also resizes the GL viewport to the new framebuffer size.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
}

TEST_F(InputCallbacks, WindowResizeAndContentScaleRecomputeMetrics) {
    WindowMetrics metrics{320, 240, 320, 240, 1.0f, 1.0f};
    glfwSetWindowUserPointer(w(), &metrics);

    WindowSizeCallback(w(), 160, 120);  // framebuffer not re-read: ratio 2
    EXPECT_FLOAT_EQ(State.dpiScaleX, 2.0f);
    EXPECT_FLOAT_EQ(State.screenWidth, 160.0f);
    EXPECT_TRUE(State.requests.frameWanted());

    // Cleared so the next check proves that the content-scale change requests its own frame.
    State.requests.clear();
    ContentScaleCallback(w(), 1.5f, 1.5f);  // re-reads the real 320 x 240 sizes
    glfwSetWindowUserPointer(w(), nullptr);
    EXPECT_EQ(metrics.windowWidth, 320);
    EXPECT_EQ(metrics.fbWidth, 320);
    EXPECT_FLOAT_EQ(State.dpiScaleX, 1.5f);
    // The ratio is now 320 / 320 = 1, so the content scale of 1.5 wins: 320 / 1.5 is about 213.3.
    EXPECT_NEAR(State.screenWidth, 320.0f / 1.5f, 1e-3f);
    EXPECT_TRUE(State.requests.frameWanted());
}

TEST_F(InputCallbacks, CursorCallbackQueuesTheLogicalPositionWithoutRepaint) {
    WindowMetrics metrics{320, 240, 320, 240, 1.0f, 1.0f};
    ApplyDisplayMetrics(metrics, State);
    glfwSetWindowUserPointer(w(), &metrics);
    // 400 lies below the bottom of the 240-high window, so it is expected to be clamped to 240.
    CursorPositionCallback(w(), 160.0, 400.0);
    glfwSetWindowUserPointer(w(), nullptr);
    TakePass();
    EXPECT_FLOAT_EQ(State.mouseX, 160.0f);
    EXPECT_FLOAT_EQ(State.mouseY, 240.0f) << "clamped to the window";
    EXPECT_TRUE(State.mouseMoved);
    EXPECT_FALSE(State.requests.frameWanted());
}

// A press and a move away that reach one (paced) frame: the press is seen
// where it happened, the move by the pass after it.
TEST_F(InputCallbacks, MotionAfterAButtonEventWaitsForTheNextPass) {
    WindowMetrics metrics{320, 240, 320, 240, 1.0f, 1.0f};
    ApplyDisplayMetrics(metrics, State);
    glfwSetWindowUserPointer(w(), &metrics);
    // Queued in this order: a move, a press, two moves and a release. The passes below expect four
    // steps, with the two moves merged into the later position.
    CursorPositionCallback(w(), 50.0, 60.0);
    MouseButtonCallback(w(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    CursorPositionCallback(w(), 300.0, 200.0);
    CursorPositionCallback(w(), 310.0, 210.0);
    MouseButtonCallback(w(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    glfwSetWindowUserPointer(w(), nullptr);

    TakePass();  // the pointer arrives
    EXPECT_FLOAT_EQ(State.mouseX, 50.0f);
    EXPECT_FALSE(State.mousePressed);
    TakePass();  // and presses there
    EXPECT_TRUE(State.mousePressed);
    EXPECT_FLOAT_EQ(State.mouseX, 50.0f);
    EXPECT_FLOAT_EQ(State.mouseY, 60.0f);
    TakePass();  // then moves away, to the latest position
    EXPECT_FALSE(State.mousePressed);
    EXPECT_TRUE(State.mouseMoved);
    EXPECT_FLOAT_EQ(State.mouseX, 310.0f);
    EXPECT_FLOAT_EQ(State.mouseY, 210.0f);
    TakePass();  // and releases where it went
    EXPECT_TRUE(State.mouseReleased);
    // The release pass carries no motion, because both moves were taken by the previous pass.
    EXPECT_FALSE(State.mouseMoved);
    EXPECT_FLOAT_EQ(State.mouseX, 310.0f);
}

}  // namespace
}  // namespace KAVRYN
