#include "host/input_callbacks.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include "host/display_metrics.h"
#include "input/state.h"
#include "renderer/renderer.h"
#include "renderer/utf8.h"

namespace KAVRYN {

namespace {

WindowMetrics* MetricsOf(GLFWwindow* window) {
    return static_cast<WindowMetrics*>(glfwGetWindowUserPointer(window));
}

void DisplayMetricsChanged(const WindowMetrics& metrics) {
    ApplyDisplayMetrics(metrics, State);
    Renderer::InvalidateAll();
}

bool ControlHeld(GLFWwindow* window) {
    return glfwGetKey(window, Key::LeftControl) == GLFW_PRESS || glfwGetKey(window, Key::RightControl) == GLFW_PRESS;
}

}  // namespace

void FramebufferSizeCallback(GLFWwindow* window, int width, int height) {
    WindowMetrics* metrics = MetricsOf(window);
    if (!metrics) return;
    glViewport(0, 0, width, height);
    metrics->fbWidth = width;
    metrics->fbHeight = height;
    glfwGetWindowSize(window, &metrics->windowWidth, &metrics->windowHeight);
    DisplayMetricsChanged(*metrics);
}

void WindowSizeCallback(GLFWwindow* window, int width, int height) {
    WindowMetrics* metrics = MetricsOf(window);
    if (!metrics) return;
    metrics->windowWidth = width;
    metrics->windowHeight = height;
    glfwGetWindowContentScale(window, &metrics->contentScaleX, &metrics->contentScaleY);
    DisplayMetricsChanged(*metrics);
}

void ContentScaleCallback(GLFWwindow* window, float xScale, float yScale) {
    WindowMetrics* metrics = MetricsOf(window);
    if (!metrics) return;
    metrics->contentScaleX = xScale;
    metrics->contentScaleY = yScale;
    glfwGetWindowSize(window, &metrics->windowWidth, &metrics->windowHeight);
    glfwGetFramebufferSize(window, &metrics->fbWidth, &metrics->fbHeight);
    DisplayMetricsChanged(*metrics);
}

// Pointer motion alone requests no repaint: the frame loop composes on
// mouseMoved so hover states can update, and only a node that then changes
// asks for a frame. Frames are paced, so a click and a move away can arrive
// before one composition: motion after a button event waits for the next
// frame, and the press is seen where it happened.
void CursorPositionCallback(GLFWwindow* window, double x, double y) {
    WindowMetrics* metrics = MetricsOf(window);
    if (!metrics) return;
    if (State.mousePressed || State.mouseReleased || State.rightMousePressed || State.rightMouseReleased) {
        metrics->cursorHeldBack = true;
        metrics->heldCursorX = x;
        metrics->heldCursorY = y;
        return;
    }
    StoreCursorPosition(*metrics, x, y, State);
}

void ApplyHeldBackCursor(GLFWwindow* window) {
    WindowMetrics* metrics = MetricsOf(window);
    if (!metrics || !metrics->cursorHeldBack) return;
    metrics->cursorHeldBack = false;
    StoreCursorPosition(*metrics, metrics->heldCursorX, metrics->heldCursorY, State);
}

void MouseButtonCallback(GLFWwindow* window, int button, int action, int mods) {
    if (action != GLFW_PRESS && action != GLFW_RELEASE) return;
    // A second button event in the frame happens where the pointer is now.
    ApplyHeldBackCursor(window);
    RecordMouseButton(button, action == GLFW_PRESS);
}

void RecordMouseButton(int button, bool press) {
    if (button == GLFW_MOUSE_BUTTON_LEFT) {
        State.mouseDown = press;
        (press ? State.mousePressed : State.mouseReleased) = true;
    } else if (button == GLFW_MOUSE_BUTTON_RIGHT) {
        State.rightMouseDown = press;
        (press ? State.rightMousePressed : State.rightMouseReleased) = true;
    } else {
        return;
    }
    Renderer::RequestRepaint(0.0f);
}

void ScrollCallback(GLFWwindow* window, double xOffset, double yOffset) { RecordScroll(xOffset, yOffset); }

void RecordScroll(double xOffset, double yOffset) {
    if (xOffset == 0.0 && yOffset == 0.0) return;
    State.scrollDeltaX += static_cast<float>(xOffset);
    State.scrollDeltaY += static_cast<float>(yOffset);
    Renderer::RequestRepaint(0.0f);
}

void KeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods) {
    // Frames are paced, so Control can go down in one frame and come up again
    // before the composition that sees the letter pressed with it. GLFW
    // reports the modifiers held when the key went down: Control then counts
    // as pressed in the letter's frame, and the shortcut is not lost.
    if (action != GLFW_RELEASE && (mods & GLFW_MOD_CONTROL)) State.keysPressed[Key::LeftControl] = true;
    RecordKey(key, action);
}

// Compared as unsigned so that GLFW_KEY_UNKNOWN (-1) falls out with the
// codes beyond the table.
void RecordKey(int key, int action) {
    const unsigned int index = static_cast<unsigned int>(key);
    if (index >= static_cast<unsigned int>(kKeyCount)) return;
    switch (action) {
        case GLFW_PRESS:
            State.keys[index] = true;
            State.keysPressed[index] = true;
            Renderer::RequestRepaint(0.0f);
            break;
        case GLFW_REPEAT:
            State.keysPressed[index] = true;
            Renderer::RequestRepaint(0.0f);
            break;
        case GLFW_RELEASE:
            State.keys[index] = false;
            Renderer::RequestRepaint(0.0f);
            break;
        default:
            break;
    }
}

// Control shortcuts are read from keysPressed by the text box; the character
// GLFW also reports for them (Ctrl+C -> "c") must not be typed.
void CharacterCallback(GLFWwindow* window, unsigned int codepoint) {
    if (!ControlHeld(window)) RecordCharacter(codepoint);
}

void RecordCharacter(unsigned int codepoint) {
    AppendUtf8Codepoint(State.textInput, codepoint);
    Renderer::RequestRepaint(0.0f);
}

void InstallMetricsCallbacks(GLFWwindow* window) {
    glfwSetFramebufferSizeCallback(window, FramebufferSizeCallback);
    glfwSetWindowSizeCallback(window, WindowSizeCallback);
    glfwSetWindowContentScaleCallback(window, ContentScaleCallback);
    glfwSetCursorPosCallback(window, CursorPositionCallback);
}

void InstallInputCallbacks(GLFWwindow* window) {
    glfwSetMouseButtonCallback(window, MouseButtonCallback);
    glfwSetCharCallback(window, CharacterCallback);
    glfwSetScrollCallback(window, ScrollCallback);
    glfwSetKeyCallback(window, KeyCallback);
}

}  // namespace KAVRYN
