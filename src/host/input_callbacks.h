// The GLFW window callbacks that feed the ordered input queue and the
// display metrics.
//
// They are the only callbacks the host installs: there is no refresh
// callback, frames are drawn by the frame loop alone. The size and cursor
// callbacks need the host's WindowMetrics as the window user pointer and do
// nothing without it.
#pragma once

#include <string>

#include "host/display_metrics.h"

struct GLFWwindow;

namespace KAVRYN {

void FramebufferSizeCallback(GLFWwindow* window, int width, int height);
void WindowSizeCallback(GLFWwindow* window, int width, int height);
void ContentScaleCallback(GLFWwindow* window, float xScale, float yScale);
void CursorPositionCallback(GLFWwindow* window, double x, double y);
void MouseButtonCallback(GLFWwindow* window, int button, int action, int mods);
void ScrollCallback(GLFWwindow* window, double xOffset, double yOffset);
void KeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
void CharacterCallback(GLFWwindow* window, unsigned int codepoint);

// What the input callbacks append to the ordered input queue, without a
// window: the testing kit feeds synthetic input through the same functions.
// The pointer moved to this logical position.
void RecordPointer(LogicalPoint position);
// A left or right button went down (press) or up; other buttons are ignored.
void RecordMouseButton(int button, bool press);
void RecordScroll(double xOffset, double yOffset);
// A GLFW key action (GLFW_PRESS, GLFW_REPEAT, GLFW_RELEASE). Escape is a key
// like any other: the composition decides whether it closes the window.
void RecordKey(int key, int action);
// A typed character (never called while Control is held); a code point
// beyond Unicode types nothing.
void RecordCharacter(unsigned int codepoint);

// The framebuffer-size, window-size, content-scale and cursor callbacks.
void InstallMetricsCallbacks(GLFWwindow* window);
// The mouse-button, character, scroll and key callbacks.
void InstallInputCallbacks(GLFWwindow* window);

}  // namespace KAVRYN
