// Repaint scheduling and layer invalidation: pure state, no GL.
#include <gtest/gtest.h>

#include "input/state.h"
#include "renderer/renderer.h"
#include "renderer/renderer_internal.h"

namespace KAVRYN {
namespace {

class RepaintScheduling : public ::testing::Test {
protected:
    void SetUp() override {
        State.needsRepaint = false;
        State.repaintTimer = 0.0f;
        State.deltaTime = 1.0f / 64.0f;
    }
};

int CountFramesUntilIdle(int limit) {
    int frames = 0;
    while (frames < limit && Renderer::ShouldRepaint()) ++frames;
    return frames;
}

TEST_F(RepaintScheduling, IdleMeansNoFrame) {
    EXPECT_FALSE(Renderer::ShouldRepaint());
}

TEST_F(RepaintScheduling, ASingleRequestGivesOneFrame) {
    Renderer::RequestRepaint(0.0f);
    EXPECT_TRUE(Renderer::ShouldRepaint());
    EXPECT_FALSE(Renderer::ShouldRepaint());
}

TEST_F(RepaintScheduling, TheLongerOfTwoTimedRequestsWins) {
    Renderer::RequestRepaint(0.5f);
    Renderer::RequestRepaint(0.2f);
    EXPECT_EQ(State.repaintTimer, 0.5f);
    // One frame for the flag, then 0.5 s of 1/64 s frames: 32, ending at 0.
    EXPECT_EQ(CountFramesUntilIdle(1000), 1 + 32);
    EXPECT_EQ(State.repaintTimer, 0.0f);
    EXPECT_FALSE(Renderer::ShouldRepaint());
}

TEST_F(RepaintScheduling, ARequestDuringATimerDoesNotShortenIt) {
    Renderer::RequestRepaint(0.25f);
    EXPECT_TRUE(Renderer::ShouldRepaint());  // flag
    EXPECT_TRUE(Renderer::ShouldRepaint());  // timer: 0.25 -> 0.234375
    Renderer::RequestRepaint(0.1f);
    EXPECT_FLOAT_EQ(State.repaintTimer, 0.25f - 1.0f / 64.0f);
    EXPECT_EQ(CountFramesUntilIdle(1000), 1 + 15);
}

TEST_F(RepaintScheduling, TheTimerMayEndSlightlyBelowZero) {
    State.deltaTime = 0.05f;
    Renderer::RequestRepaint(0.12f);
    EXPECT_EQ(CountFramesUntilIdle(1000), 1 + 3);
    EXPECT_LT(State.repaintTimer, 0.0f);
    EXPECT_GT(State.repaintTimer, -0.05f);
}

TEST(LayerInvalidation, OnlyTheBackdropLayerTouchesTheBackdrop) {
    State.needsRepaint = false;
    Gl.BlurCacheValid = true;
    Gl.BackdropCapturePending = false;
    const int version = Gl.BackdropVersion;

    for (RenderLayer layer : {RenderLayer::Content, RenderLayer::Chrome, RenderLayer::Popup}) {
        Renderer::InvalidateLayer(layer);
        EXPECT_TRUE(State.needsRepaint);
        State.needsRepaint = false;
    }
    EXPECT_EQ(Gl.BackdropVersion, version);
    EXPECT_TRUE(Gl.BlurCacheValid);
    EXPECT_FALSE(Gl.BackdropCapturePending);

    Renderer::InvalidateLayer(RenderLayer::Backdrop);
    EXPECT_EQ(Gl.BackdropVersion, version + 1);
    EXPECT_FALSE(Gl.BlurCacheValid);
    EXPECT_TRUE(Gl.BackdropCapturePending);
    EXPECT_TRUE(State.needsRepaint);
}

TEST(LayerInvalidation, InvalidateAllDropsTheBackdropButKeepsSurfaces) {
    State.needsRepaint = false;
    Gl.BlurCacheValid = true;
    Gl.BackdropCapturePending = false;
    CachedSurfaces["kept"] = CachedSurface{};
    const int version = Gl.BackdropVersion;

    Renderer::InvalidateAll();
    EXPECT_EQ(Gl.BackdropVersion, version + 1);
    EXPECT_FALSE(Gl.BlurCacheValid);
    EXPECT_TRUE(Gl.BackdropCapturePending);
    EXPECT_TRUE(State.needsRepaint);
    EXPECT_EQ(CachedSurfaces.count("kept"), 1u);
    CachedSurfaces.clear();
}

}  // namespace
}  // namespace KAVRYN
