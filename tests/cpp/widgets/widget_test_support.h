// Fixtures shared by the widget tests: a synthetic frame state for input
// tests, and a hidden GL window with the renderer and a real font for pixel
// tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "input/state.h"
#include "renderer/renderer.h"
#include "style/types.h"
#include "support/gl_context.h"
#include "support/pixel_readback.h"

namespace KAVRYN::Testing {

inline constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A fresh frame at 60 fps in the dark palette with the pointer far away from
// every widget under test.
inline void ResetFrameState() {
    State = FrameState{};
    State.deltaTime = 1.0f / 60.0f;
    State.mouseX = State.mouseY = -1000.0f;
    CurrentTheme = &DarkTheme;
}

// Input of the next frame. The per-frame fields are cleared as the host loop
// does, so only what the frame reports is set.
inline void PointerAt(float x, float y) {
    State.clearFrameInput();
    State.mouseX = x;
    State.mouseY = y;
}
inline void PressAt(float x, float y) {
    PointerAt(x, y);
    State.mouseDown = true;
    State.mousePressed = true;
}
inline void Release() {
    State.clearFrameInput();
    State.mouseDown = false;
    State.mouseReleased = true;
}

class SyntheticInputTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFrameState(); }
    void TearDown() override { ResetFrameState(); }
};

inline ::testing::AssertionResult ColorNear(const Color& actual, const Color& expected, float tolerance) {
    const float d = std::max({std::fabs(actual.r - expected.r), std::fabs(actual.g - expected.g),
                              std::fabs(actual.b - expected.b)});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rgb (" << actual.r << ", " << actual.g << ", " << actual.b
                                         << ") differs from (" << expected.r << ", " << expected.g << ", "
                                         << expected.b << ") by " << d << " > " << tolerance;
}

inline float ColorDistance(const Color& a, const Color& b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

// One 8-bit channel step: the tolerance of a flat fill read back from the
// framebuffer.
inline constexpr float kChannelStep = 1.5f / 255.0f;

// Pixel tests draw straight into the window framebuffer and read it back.
class RenderedWidgetTest : public SyntheticInputTest {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 240;

    static void SetUpTestSuite() {
        window_ = new HiddenGlWindow(kWidth, kHeight);
        if (!window_->ok()) return;
        Renderer::Init();
        Renderer::SetBackBufferAge(1);  // never swapped: the back buffer keeps every frame
        fontRegistered_ = Renderer::RegisterFontSource(kDejaVuSans, 72.0f, true);
    }
    static void TearDownTestSuite() {
        if (window_->ok()) Renderer::Shutdown();
        delete window_;
        window_ = nullptr;
    }

    void SetUp() override {
        SyntheticInputTest::SetUp();
        ASSERT_TRUE(window_->ok()) << "no OpenGL 3.3 context (run under xvfb-run)";
        ASSERT_TRUE(fontRegistered_) << kDejaVuSans;
        State.screenWidth = State.framebufferWidth = static_cast<float>(kWidth);
        State.screenHeight = State.framebufferHeight = static_cast<float>(kHeight);
    }

    // Clears the window to `background` and starts drawing a frame.
    static void BeginFrame(const Color& background) {
        Renderer::CompositeLayers(background);
        Renderer::BeginFrame();
    }

    // The pixel whose top-left corner is at logical (x, y), y down.
    static Color ReadPixel(int x, int y) { return ReadFramebuffer(x, y, 1, 1, kHeight).front(); }

    // Every pixel of a rectangle in logical coordinates.
    static std::vector<Color> ReadRegion(int x, int y, int width, int height) {
        return ReadFramebuffer(x, y, width, height, kHeight);
    }

    // The pixel of a region that differs most from `background`: inside a
    // caption, the core of a glyph stroke.
    static Color FarthestFrom(const std::vector<Color>& pixels, const Color& background) {
        Color best = background;
        float bestDistance = -1.0f;
        for (const Color& p : pixels) {
            const float d = ColorDistance(p, background);
            if (d > bestDistance) {
                bestDistance = d;
                best = p;
            }
        }
        return best;
    }

    static int CountNear(const std::vector<Color>& pixels, const Color& color, float tolerance) {
        int count = 0;
        for (const Color& p : pixels) count += ColorDistance(p, color) <= tolerance ? 1 : 0;
        return count;
    }

private:
    static inline HiddenGlWindow* window_ = nullptr;
    static inline bool fontRegistered_ = false;
};

}  // namespace KAVRYN::Testing
