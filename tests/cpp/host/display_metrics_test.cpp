/*
 * Feeds WindowMetrics through ApplyDisplayMetrics and StoreCursorPosition and checks the scale,
 * logical sizes and cursor position left in a FrameState. Metrics are listed as framebuffer width
 * and height, window width and height, then content scale x and y. Cursor tests apply the metrics
 * to the state before storing a position.
 */
#include "host/display_metrics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace KAVRYN {
namespace {

struct MetricsCase {
    const char* name;
    WindowMetrics metrics;
    float scaleX, scaleY;
    float screenWidth, screenHeight;
    float framebufferWidth, framebufferHeight;
};

TEST(DisplayMetrics, ScaleAndLogicalSizes) {
    // The cases expect scale to be the larger of the framebuffer/window ratio and the content
    // scale, never below 0.5, and logical size to be framebuffer over scale. In "content scale
    // raises", 960 / 1.5 = 640 and 640 / 1.25 = 512. In "scale floor", a ratio of 0.25 and content
    // scales of 0.25 and 0 all fall below 0.5, so 100 / 0.5 = 200. Zero framebuffers give scale 1
    // and sizes of 1.
    const MetricsCase cases[] = {
        {"plain", {800, 600, 800, 600, 1.0f, 1.0f}, 1.0f, 1.0f, 800.0f, 600.0f, 800.0f, 600.0f},
        {"retina ratio", {1920, 1280, 960, 640, 1.0f, 1.0f}, 2.0f, 2.0f, 960.0f, 640.0f, 1920.0f, 1280.0f},
        {"content scale raises", {960, 640, 960, 640, 1.5f, 1.25f}, 1.5f, 1.25f, 640.0f, 512.0f, 960.0f, 640.0f},
        {"ratio beats smaller content scale", {1920, 1280, 960, 640, 1.5f, 1.5f}, 2.0f, 2.0f, 960.0f, 640.0f, 1920.0f,
         1280.0f},
        {"minimised", {0, 0, 0, 0, 1.0f, 1.0f}, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {"zero framebuffer, sized window", {0, 0, 960, 640, 1.0f, 1.0f}, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {"scale floor", {100, 100, 400, 400, 0.25f, 0.0f}, 0.5f, 0.5f, 200.0f, 200.0f, 100.0f, 100.0f},
        {"unknown window size", {300, 200, 0, 0, 1.0f, 1.0f}, 1.0f, 1.0f, 300.0f, 200.0f, 300.0f, 200.0f},
    };
    for (const MetricsCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrameState state;
        ApplyDisplayMetrics(c.metrics, state);
        EXPECT_FLOAT_EQ(state.dpiScaleX, c.scaleX);
        EXPECT_FLOAT_EQ(state.dpiScaleY, c.scaleY);
        EXPECT_FLOAT_EQ(state.screenWidth, c.screenWidth);
        EXPECT_FLOAT_EQ(state.screenHeight, c.screenHeight);
        EXPECT_FLOAT_EQ(state.framebufferWidth, c.framebufferWidth);
        EXPECT_FLOAT_EQ(state.framebufferHeight, c.framebufferHeight);
        EXPECT_TRUE(std::isfinite(state.screenWidth) && std::isfinite(state.screenHeight));
    }
}

struct CursorCase {
    const char* name;
    WindowMetrics metrics;
    double x, y;
    float expectedX, expectedY;
};

TEST(DisplayMetrics, CursorToLogicalPixels) {
    const WindowMetrics hiDpi{1920, 1280, 960, 640, 1.0f, 1.0f};  // logical 960 x 640
    const WindowMetrics noWindowSize{200, 100, 0, 0, 1.0f, 1.0f};  // logical 200 x 100
    // hiDpi has a 960-wide window and a 1920-wide framebuffer. 1800 lies past the window but
    // inside the framebuffer, so it is expected to be read as device pixels: 1800 / 2 = 900. 960.4
    // is instead treated as a window coordinate and clamped to 960. With no window size, 150 maps
    // one to one, while 0.5 and 1.2 are expected as fractions of the 200 x 100 logical size,
    // clamped: 0.5 * 200 = 100.
    const CursorCase cases[] = {
        {"screen coordinates", hiDpi, 480.0, 320.0, 480.0f, 320.0f},
        {"device pixels", hiDpi, 1800.0, 1200.0, 900.0f, 600.0f},
        {"rounding slack at the edge", hiDpi, 960.4, 640.4, 960.0f, 640.0f},
        {"left of and above the window", hiDpi, -50.0, -10.0, 0.0f, 0.0f},
        {"beyond the framebuffer", hiDpi, 5000.0, 5000.0, 960.0f, 640.0f},
        {"degenerate window, device pixels", noWindowSize, 150.0, 75.0, 150.0f, 75.0f},
        {"degenerate window, normalised", noWindowSize, 0.5, 0.25, 100.0f, 25.0f},
        {"degenerate window, normalised overshoot", noWindowSize, 1.2, 1.4, 200.0f, 100.0f},
    };
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrameState state;
        ApplyDisplayMetrics(c.metrics, state);
        StoreCursorPosition(c.metrics, c.x, c.y, state);
        EXPECT_NEAR(state.mouseX, c.expectedX, 1e-3f);
        EXPECT_NEAR(state.mouseY, c.expectedY, 1e-3f);
    }
}

TEST(DisplayMetrics, CursorMoveThreshold) {
    const WindowMetrics metrics{800, 600, 800, 600, 1.0f, 1.0f};
    FrameState state;
    ApplyDisplayMetrics(metrics, state);
    state.mouseX = 100.0f;
    state.mouseY = 100.0f;

    StoreCursorPosition(metrics, 100.005, 100.0, state);
    EXPECT_FALSE(state.mouseMoved) << "a 0.005 px jitter is not a move";
    EXPECT_NEAR(state.mouseX, 100.005f, 1e-4f) << "the position is still stored";

    // Compared with the 100.005, 100 stored by the previous call, y moves by 0.02, which counts as
    // a move.
    StoreCursorPosition(metrics, 100.005, 100.02, state);
    EXPECT_TRUE(state.mouseMoved);
}

TEST(DisplayMetrics, CursorNotANumberStaysInsideTheWindow) {
    const WindowMetrics metrics{800, 600, 800, 600, 1.0f, 1.0f};
    FrameState state;
    ApplyDisplayMetrics(metrics, state);
    // A NaN coordinate is expected to land at 0, the left edge, while the other axis keeps its
    // value.
    StoreCursorPosition(metrics, std::nan(""), 300.0, state);
    EXPECT_FLOAT_EQ(state.mouseX, 0.0f);
    EXPECT_FLOAT_EQ(state.mouseY, 300.0f);
}

}  // namespace
}  // namespace KAVRYN
