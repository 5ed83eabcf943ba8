#include "host/display_metrics.h"

#include <algorithm>
#include <cmath>

namespace KAVRYN {

namespace {

constexpr float kMinScale = 0.5f;
constexpr float kMoveThreshold = 0.01f;

float AxisScale(int framebufferExtent, int windowExtent, float contentScale) {
    float scale = windowExtent > 0 ? static_cast<float>(framebufferExtent) / static_cast<float>(windowExtent) : 1.0f;
    scale = std::max(scale, contentScale);
    return std::max(scale, kMinScale);
}

// Some platforms report the cursor in screen coordinates, others in device
// pixels. A value beyond the window extent (plus rounding slack) can only be
// a device-pixel value; a window of extent 1 or less cannot tell the two
// apart, so small values there are taken as already normalised.
float NormalisedAxis(double coordinate, int windowExtent, int framebufferExtent) {
    float v = static_cast<float>(coordinate);
    const float deviceExtent = static_cast<float>(std::max(framebufferExtent, 1));
    if (windowExtent > 1) {
        const float extent = static_cast<float>(windowExtent);
        v = v <= extent + 0.5f ? v / extent : v / deviceExtent;
    } else if (v > 1.5f) {
        v = v / deviceExtent;
    }
    if (!(v >= 0.0f)) return 0.0f;  // also catches NaN
    return std::min(v, 1.0f);
}

}  // namespace

void ApplyDisplayMetrics(const WindowMetrics& metrics, FrameState& state) {
    const float sx = AxisScale(metrics.fbWidth, metrics.windowWidth, metrics.contentScaleX);
    const float sy = AxisScale(metrics.fbHeight, metrics.windowHeight, metrics.contentScaleY);
    const float fw = static_cast<float>(std::max(metrics.fbWidth, 1));
    const float fh = static_cast<float>(std::max(metrics.fbHeight, 1));
    state.screenWidth = fw / sx;
    state.screenHeight = fh / sy;
    state.framebufferWidth = fw;
    state.framebufferHeight = fh;
    state.dpiScaleX = sx;
    state.dpiScaleY = sy;
}

LogicalPoint LogicalCursorPosition(const WindowMetrics& metrics, double x, double y, const FrameState& state) {
    return {NormalisedAxis(x, metrics.windowWidth, metrics.fbWidth) * state.screenWidth,
            NormalisedAxis(y, metrics.windowHeight, metrics.fbHeight) * state.screenHeight};
}

void StoreCursorPosition(const WindowMetrics& metrics, double x, double y, FrameState& state) {
    const auto [newX, newY] = LogicalCursorPosition(metrics, x, y, state);
    if (std::fabs(newX - state.mouseX) > kMoveThreshold || std::fabs(newY - state.mouseY) > kMoveThreshold) {
        state.mouseMoved = true;
    }
    state.mouseX = newX;
    state.mouseY = newY;
}

}  // namespace KAVRYN
