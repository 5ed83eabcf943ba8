#include "host/input_callbacks.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/display_metrics.h"
#include "input/state.h"
#include "support/gl_context.h"

namespace KAVRYN {
namespace {

class InputCallbacks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "needs a display (run under xvfb-run)";
        State = FrameState{};
        State.needsRepaint = false;
    }
    void TearDown() override { State = FrameState{}; }

    GLFWwindow* w() const { return window.window(); }

    Testing::HiddenGlWindow window{320, 240};
};

struct Utf8Case {
    unsigned int codepoint;
    std::string bytes;
};

TEST_F(InputCallbacks, CharactersAppendUtf8AndRequestRepaint) {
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
        State.textInput = "x";
        State.needsRepaint = false;
        CharacterCallback(w(), c.codepoint);
        EXPECT_EQ(State.textInput, "x" + c.bytes);
        EXPECT_TRUE(State.needsRepaint) << "also when nothing was appended";
    }
}

TEST_F(InputCallbacks, CharactersAccumulateUntilTheFrameEnds) {
    CharacterCallback(w(), 'h');
    CharacterCallback(w(), 0xE9);
    EXPECT_EQ(State.textInput, "h\xC3\xA9");
    State.clearFrameInput();
    EXPECT_EQ(State.textInput, "");
}

void RunXdotool(const std::string& arguments) {
    const std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Holds Control on the X server for real, so GLFW's own key state says so.
TEST_F(InputCallbacks, CharactersIgnoredWhileControlHeld) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    glfwShowWindow(w());
    glfwFocusWindow(w());
    for (int i = 0; i < 20 && !glfwGetWindowAttrib(w(), GLFW_FOCUSED); ++i) {
        glfwWaitEventsTimeout(0.05);
    }
    ASSERT_TRUE(glfwGetWindowAttrib(w(), GLFW_FOCUSED));

    RunXdotool("keydown Control_L");
    for (int i = 0; i < 40 && glfwGetKey(w(), Key::LeftControl) != GLFW_PRESS; ++i) {
        glfwWaitEventsTimeout(0.05);
    }
    const bool controlSeen = glfwGetKey(w(), Key::LeftControl) == GLFW_PRESS;
    State.textInput.clear();
    State.needsRepaint = false;
    CharacterCallback(w(), 'c');
    const std::string typedWithControl = State.textInput;
    const bool repaintWithControl = State.needsRepaint;
    RunXdotool("keyup Control_L");
    for (int i = 0; i < 40 && glfwGetKey(w(), Key::LeftControl) == GLFW_PRESS; ++i) {
        glfwWaitEventsTimeout(0.05);
    }

    ASSERT_TRUE(controlSeen);
    EXPECT_EQ(typedWithControl, "") << "Ctrl+C must not type a c";
    EXPECT_FALSE(repaintWithControl);
    State.textInput.clear();
    CharacterCallback(w(), 'c');
    EXPECT_EQ(State.textInput, "c") << "typing works again once Control is up";
}

TEST_F(InputCallbacks, PressAndReleaseBetweenFramesLeaveBothFlags) {
    MouseButtonCallback(w(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    EXPECT_TRUE(State.mouseDown);
    MouseButtonCallback(w(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    EXPECT_FALSE(State.mouseDown);
    EXPECT_TRUE(State.mousePressed);
    EXPECT_TRUE(State.mouseReleased);
    EXPECT_TRUE(State.needsRepaint);
    EXPECT_FALSE(State.rightMousePressed);

    State.clearFrameInput();
    EXPECT_FALSE(State.mousePressed);
    EXPECT_FALSE(State.mouseReleased);
}

TEST_F(InputCallbacks, RightButtonHasItsOwnFlags) {
    MouseButtonCallback(w(), GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0);
    EXPECT_TRUE(State.rightMouseDown);
    EXPECT_TRUE(State.rightMousePressed);
    MouseButtonCallback(w(), GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE, 0);
    EXPECT_FALSE(State.rightMouseDown);
    EXPECT_TRUE(State.rightMouseReleased);
    EXPECT_FALSE(State.mousePressed);
    EXPECT_FALSE(State.mouseDown);
}

TEST_F(InputCallbacks, OtherButtonsAndActionsChangeNothing) {
    MouseButtonCallback(w(), GLFW_MOUSE_BUTTON_MIDDLE, GLFW_PRESS, 0);
    MouseButtonCallback(w(), GLFW_MOUSE_BUTTON_LEFT, GLFW_REPEAT, 0);
    EXPECT_FALSE(State.mouseDown || State.mousePressed || State.rightMouseDown || State.rightMousePressed);
    EXPECT_FALSE(State.needsRepaint);
}

TEST_F(InputCallbacks, KeyRepeatSetsPressedWhileHeldStays) {
    KeyCallback(w(), Key::Backspace, 0, GLFW_PRESS, 0);
    EXPECT_TRUE(State.keys[Key::Backspace]);
    EXPECT_TRUE(State.keysPressed[Key::Backspace]);
    EXPECT_TRUE(State.needsRepaint);

    for (int frame = 0; frame < 3; ++frame) {
        State.clearFrameInput();
        State.needsRepaint = false;
        EXPECT_FALSE(State.keysPressed[Key::Backspace]);
        KeyCallback(w(), Key::Backspace, 0, GLFW_REPEAT, 0);
        EXPECT_TRUE(State.keysPressed[Key::Backspace]);
        EXPECT_TRUE(State.keys[Key::Backspace]);
        EXPECT_TRUE(State.needsRepaint);
    }

    State.clearFrameInput();
    State.needsRepaint = false;
    KeyCallback(w(), Key::Backspace, 0, GLFW_RELEASE, 0);
    EXPECT_FALSE(State.keys[Key::Backspace]);
    EXPECT_FALSE(State.keysPressed[Key::Backspace]);
    EXPECT_TRUE(State.needsRepaint);
}

TEST_F(InputCallbacks, ControlHeldWhenALetterWentDownCountsInTheLettersFrame) {
    // Control goes down and is seen by a composition; the letter comes with
    // Control in its modifiers, and Control is released before the next one.
    KeyCallback(w(), Key::LeftControl, 0, GLFW_PRESS, GLFW_MOD_CONTROL);
    State.clearFrameInput();
    KeyCallback(w(), Key::A, 0, GLFW_PRESS, GLFW_MOD_CONTROL);
    KeyCallback(w(), Key::LeftControl, 0, GLFW_RELEASE, 0);
    EXPECT_FALSE(State.keys[Key::LeftControl]);
    EXPECT_TRUE(State.keysPressed[Key::LeftControl]) << "Control belongs to the letter's frame";
    EXPECT_TRUE(State.keysPressed[Key::A]);

    State.clearFrameInput();
    KeyCallback(w(), Key::A, 0, GLFW_PRESS, 0);
    EXPECT_FALSE(State.keysPressed[Key::LeftControl]) << "a letter without Control marks nothing";
    KeyCallback(w(), Key::A, 0, GLFW_RELEASE, GLFW_MOD_CONTROL);
    EXPECT_FALSE(State.keysPressed[Key::LeftControl]) << "a release is no shortcut";
}

TEST_F(InputCallbacks, KeysOutsideTheTableAreIgnored) {
    for (int key : {GLFW_KEY_UNKNOWN, kKeyCount, 100000}) {
        SCOPED_TRACE(key);
        KeyCallback(w(), key, 0, GLFW_PRESS, 0);
        EXPECT_FALSE(State.needsRepaint);
    }
    for (bool held : State.keys) EXPECT_FALSE(held);
}

// Whether Escape closes is decided after the composition (a focused input
// or the application may use it): the callback only records it.
TEST_F(InputCallbacks, EscapeIsRecordedWithoutClosingTheWindow) {
    KeyCallback(w(), Key::Escape, 0, GLFW_PRESS, 0);
    EXPECT_FALSE(glfwWindowShouldClose(w()));
    EXPECT_TRUE(State.keysPressed[Key::Escape]);
    EXPECT_TRUE(State.keys[Key::Escape]);
}

TEST_F(InputCallbacks, ScrollAddsUpAndIgnoresEmptyEvents) {
    ScrollCallback(w(), 0.0, 0.0);
    EXPECT_FALSE(State.needsRepaint);
    EXPECT_EQ(State.scrollDeltaX, 0.0f);

    ScrollCallback(w(), 1.5, -1.0);
    ScrollCallback(w(), 0.5, -2.0);
    EXPECT_FLOAT_EQ(State.scrollDeltaX, 2.0f);
    EXPECT_FLOAT_EQ(State.scrollDeltaY, -3.0f);
    EXPECT_TRUE(State.needsRepaint);
}

TEST_F(InputCallbacks, SizeAndCursorCallbacksNeedTheHostMetrics) {
    glfwSetWindowUserPointer(w(), nullptr);
    const FrameState before = State;
    FramebufferSizeCallback(w(), 640, 480);
    WindowSizeCallback(w(), 640, 480);
    ContentScaleCallback(w(), 2.0f, 2.0f);
    CursorPositionCallback(w(), 10.0, 10.0);
    EXPECT_EQ(State.screenWidth, before.screenWidth);
    EXPECT_EQ(State.framebufferWidth, before.framebufferWidth);
    EXPECT_EQ(State.mouseX, before.mouseX);
    EXPECT_FALSE(State.mouseMoved);
    EXPECT_FALSE(State.needsRepaint);
}

TEST_F(InputCallbacks, FramebufferResizeRecomputesMetricsAndRedrawsAll) {
    WindowMetrics metrics{320, 240, 320, 240, 1.0f, 1.0f};
    glfwSetWindowUserPointer(w(), &metrics);
    // The window itself stays 320 x 240: a doubled framebuffer means scale 2.
    FramebufferSizeCallback(w(), 640, 480);
    glfwSetWindowUserPointer(w(), nullptr);

    EXPECT_EQ(metrics.fbWidth, 640);
    EXPECT_EQ(metrics.windowWidth, 320);
    EXPECT_FLOAT_EQ(State.dpiScaleX, 2.0f);
    EXPECT_FLOAT_EQ(State.screenWidth, 320.0f);
    EXPECT_FLOAT_EQ(State.screenHeight, 240.0f);
    EXPECT_FLOAT_EQ(State.framebufferWidth, 640.0f);
    EXPECT_TRUE(State.needsRepaint);
    GLint viewport[4] = {};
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
    EXPECT_TRUE(State.needsRepaint);

    State.needsRepaint = false;
    ContentScaleCallback(w(), 1.5f, 1.5f);  // re-reads the real 320 x 240 sizes
    glfwSetWindowUserPointer(w(), nullptr);
    EXPECT_EQ(metrics.windowWidth, 320);
    EXPECT_EQ(metrics.fbWidth, 320);
    EXPECT_FLOAT_EQ(State.dpiScaleX, 1.5f);
    EXPECT_NEAR(State.screenWidth, 320.0f / 1.5f, 1e-3f);
    EXPECT_TRUE(State.needsRepaint);
}

TEST_F(InputCallbacks, CursorCallbackStoresLogicalPositionWithoutRepaint) {
    WindowMetrics metrics{320, 240, 320, 240, 1.0f, 1.0f};
    ApplyDisplayMetrics(metrics, State);
    glfwSetWindowUserPointer(w(), &metrics);
    CursorPositionCallback(w(), 160.0, 400.0);
    glfwSetWindowUserPointer(w(), nullptr);
    EXPECT_FLOAT_EQ(State.mouseX, 160.0f);
    EXPECT_FLOAT_EQ(State.mouseY, 240.0f) << "clamped to the window";
    EXPECT_TRUE(State.mouseMoved);
    EXPECT_FALSE(State.needsRepaint);
}

// A press and a move away that reach one (paced) frame: the press is seen
// where it happened, the move only after the composition that saw it.
TEST_F(InputCallbacks, MotionAfterAButtonEventWaitsForTheNextFrame) {
    WindowMetrics metrics{320, 240, 320, 240, 1.0f, 1.0f};
    ApplyDisplayMetrics(metrics, State);
    glfwSetWindowUserPointer(w(), &metrics);
    CursorPositionCallback(w(), 50.0, 60.0);
    MouseButtonCallback(w(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    CursorPositionCallback(w(), 300.0, 200.0);
    CursorPositionCallback(w(), 310.0, 210.0);
    EXPECT_FLOAT_EQ(State.mouseX, 50.0f);
    EXPECT_FLOAT_EQ(State.mouseY, 60.0f);
    State.clearFrameInput();  // the composition saw the press
    ApplyHeldBackCursor(w());
    EXPECT_FLOAT_EQ(State.mouseX, 310.0f) << "the latest held-back position";
    EXPECT_FLOAT_EQ(State.mouseY, 210.0f);
    EXPECT_TRUE(State.mouseMoved);
    State.clearFrameInput();
    ApplyHeldBackCursor(w());
    EXPECT_FALSE(State.mouseMoved) << "applied once";
    CursorPositionCallback(w(), 100.0, 100.0);  // no button event pending: at once
    EXPECT_FLOAT_EQ(State.mouseX, 100.0f);
    // Release, move, press in one frame: the press happens where the pointer went.
    MouseButtonCallback(w(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    CursorPositionCallback(w(), 200.0, 150.0);
    EXPECT_FLOAT_EQ(State.mouseX, 100.0f);
    MouseButtonCallback(w(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    EXPECT_FLOAT_EQ(State.mouseX, 200.0f);
    EXPECT_FLOAT_EQ(State.mouseY, 150.0f);
    glfwSetWindowUserPointer(w(), nullptr);
}

}  // namespace
}  // namespace KAVRYN
