// Whether a frame is drawn, and layer invalidation: pure state, no GL.
#include <gtest/gtest.h>

#include "input/state.h"
#include "renderer/renderer.h"
#include "renderer/renderer_internal.h"

namespace KAVRYN {
namespace {

// ShouldRepaint only reads the pending request, so asking twice before frameDrawn returns true
// both times, and only frameDrawn consumes it.
TEST(ShouldRepaint, AnswersWithoutUsingTheRequest) {
    // State is shared by every test in the binary, so requests are cleared first to make the
    // opening false expectation depend on this test alone.
    State.requests.clear();
    EXPECT_FALSE(Renderer::ShouldRepaint());
    State.requests.frameNow();
    EXPECT_TRUE(Renderer::ShouldRepaint());
    EXPECT_TRUE(Renderer::ShouldRepaint()) << "asked again before a frame was drawn";
    State.requests.frameDrawn(1.0f / 60.0f);
    EXPECT_FALSE(Renderer::ShouldRepaint());
}

TEST(LayerInvalidation, OnlyTheBackdropLayerTouchesTheBackdrop) {
    State.requests.clear();
    Gl.BlurCacheValid = true;
    Gl.BackdropCapturePending = false;
    // The version is recorded so the test checks an increment of one rather than an absolute
    // number, since earlier tests may already have bumped it.
    const int version = Gl.BackdropVersion;

    for (RenderLayer layer : {RenderLayer::Content, RenderLayer::Chrome, RenderLayer::Popup}) {
        Renderer::InvalidateLayer(layer);
        EXPECT_TRUE(Renderer::ShouldRepaint());
        // Clearing after each layer makes each ShouldRepaint check depend on that one layer's
        // request.
        State.requests.clear();
    }
    EXPECT_EQ(Gl.BackdropVersion, version);
    EXPECT_TRUE(Gl.BlurCacheValid);
    EXPECT_FALSE(Gl.BackdropCapturePending);

    Renderer::InvalidateLayer(RenderLayer::Backdrop);
    EXPECT_EQ(Gl.BackdropVersion, version + 1);
    EXPECT_FALSE(Gl.BlurCacheValid);
    EXPECT_TRUE(Gl.BackdropCapturePending);
    EXPECT_TRUE(Renderer::ShouldRepaint());
}

TEST(LayerInvalidation, InvalidateAllDropsTheBackdropButKeepsSurfaces) {
    State.requests.clear();
    Gl.BlurCacheValid = true;
    Gl.BackdropCapturePending = false;
    // An entry under "kept" lets the test show that InvalidateAll leaves CachedSurfaces in place.
    CachedSurfaces["kept"] = CachedSurface{};
    const int version = Gl.BackdropVersion;

    Renderer::InvalidateAll();
    EXPECT_EQ(Gl.BackdropVersion, version + 1);
    EXPECT_FALSE(Gl.BlurCacheValid);
    EXPECT_TRUE(Gl.BackdropCapturePending);
    EXPECT_TRUE(Renderer::ShouldRepaint());
    EXPECT_EQ(CachedSurfaces.count("kept"), 1u);
    // CachedSurfaces is global, so the entry is removed to keep it out of later tests.
    CachedSurfaces.clear();
}

}  // namespace
}  // namespace KAVRYN
