#include "host/input_callbacks.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <string>
#include <utility>

#include "host/display_metrics.h"
#include "input/input_queue.h"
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

// Pointer motion, like all input, goes into the ordered queue: the loop
// composes while the queue holds events, and only a node that then changes
// asks for a frame. A click and a quick move away that arrive before one
// composition are seen in that order, so the press hits where it happened.
void CursorPositionCallback(GLFWwindow* window, double x, double y) {
    WindowMetrics* metrics = MetricsOf(window);
    if (!metrics) return;
    RecordPointer(LogicalCursorPosition(*metrics, x, y, State));
}

void RecordPointer(LogicalPoint position) { PendingInput().push(InputEvent::Motion(position.x, position.y)); }

void MouseButtonCallback(GLFWwindow* window, int button, int action, int mods) {
    if (action != GLFW_PRESS && action != GLFW_RELEASE) return;
    RecordMouseButton(button, action == GLFW_PRESS);
}

void RecordMouseButton(int button, bool press) {
    if (button == GLFW_MOUSE_BUTTON_LEFT) {
        PendingInput().push(InputEvent::Button(PointerButton::Left, press));
    } else if (button == GLFW_MOUSE_BUTTON_RIGHT) {
        PendingInput().push(InputEvent::Button(PointerButton::Right, press));
    }
}

void ScrollCallback(GLFWwindow* window, double xOffset, double yOffset) { RecordScroll(xOffset, yOffset); }

void RecordScroll(double xOffset, double yOffset) {
    PendingInput().push(InputEvent::Wheel(static_cast<float>(xOffset), static_cast<float>(yOffset)));
}

void KeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods) {
    RecordKey(key, action);
}

// Compared as unsigned so that GLFW_KEY_UNKNOWN (-1) falls out with the
// codes beyond the table.
void RecordKey(int key, int action) {
    if (static_cast<unsigned int>(key) >= static_cast<unsigned int>(kKeyCount)) return;
    if (action != GLFW_PRESS && action != GLFW_REPEAT && action != GLFW_RELEASE) return;
    PendingInput().push(InputEvent::Key(key, static_cast<KeyAction>(action)));
}

// Control shortcuts are read from keysPressed by the text box; the character
// GLFW also reports for them (Ctrl+C -> "c") must not be typed.
void CharacterCallback(GLFWwindow* window, unsigned int codepoint) {
    if (!ControlHeld(window)) RecordCharacter(codepoint);
}

void RecordCharacter(unsigned int codepoint) {
    std::string utf8;
    AppendUtf8Codepoint(utf8, codepoint);
    PendingInput().push(InputEvent::Text(std::move(utf8)));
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
