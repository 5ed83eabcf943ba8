// Window and framebuffer sizes turned into the frame state's logical metrics.
//
// Logical pixels are what layout and input use; device pixels are what the
// framebuffer holds. The scale between them is the larger of the measured
// framebuffer/window ratio and the content scale reported by the system, so a
// platform that reports one but not the other still gets crisp output.
#pragma once

#include "input/state.h"

namespace KAVRYN {

// The host's record of the window's sizes, kept as the GLFW window user
// pointer so that the window callbacks can reach it.
struct WindowMetrics {
    int fbWidth = 0;          // device pixels
    int fbHeight = 0;
    int windowWidth = 0;      // screen coordinates
    int windowHeight = 0;
    float contentScaleX = 1.0f;
    float contentScaleY = 1.0f;
};

struct LogicalPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// Writes screenWidth/Height, framebufferWidth/Height and dpiScaleX/Y.
// A 0x0 framebuffer (minimised window) still yields sizes of at least 1.
void ApplyDisplayMetrics(const WindowMetrics& metrics, FrameState& state);

// A cursor position reported by the platform as logical pixels, clamped to
// the window. Accepts screen coordinates, device pixels or an already
// normalised position (see the .cpp for how they are told apart).
LogicalPoint LogicalCursorPosition(const WindowMetrics& metrics, double x, double y, const FrameState& state);

// Stores a cursor position reported by the platform as logical pixels,
// clamped to the window, and sets mouseMoved when it moved by more than
// 0.01 logical pixels (the pointer's place before any input arrives).
void StoreCursorPosition(const WindowMetrics& metrics, double x, double y, FrameState& state);

}  // namespace KAVRYN
