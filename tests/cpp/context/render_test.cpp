// Frame rendering and the cached surfaces the context keeps or releases, on a
// real OpenGL context.
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "context/ui_context.h"
#include "input/state.h"
#include "renderer/renderer.h"
#include "support/gl_context.h"
#include "support/test_node.h"

namespace KAVRYN {
namespace {

using Testing::Declare;
using Testing::TestNode;
using Ids = std::vector<std::string>;

class Rendering : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window = new Testing::HiddenGlWindow(320, 240);
        if (window->ok()) Renderer::Init();
    }
    static void TearDownTestSuite() {
        if (window->ok()) Renderer::Shutdown();
        delete window;
        window = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(window->ok()) << "no OpenGL 3.3 context (run under Xvfb)";
        State.clearFrameInput();
        State.mouseDown = false;
        Testing::DrawTrace = &drawn;
    }
    void TearDown() override { Testing::DrawTrace = nullptr; }

    TestNode& node(const std::string& id) { return *static_cast<TestNode*>(context.findNode(id)); }

    Ids renderFrame() {
        drawn.clear();
        context.render();
        return drawn;
    }

    // Whether the renderer still holds a valid surface of this size under `key`:
    // drawing it again without forcing must then not call the paint callback.
    // (Probing an absent key leaves a fresh surface behind.)
    static bool SurfaceIsCached(const std::string& key, const RectFrame& bounds) {
        int paints = 0;
        Renderer::DrawCachedSurface(key, bounds, false, [&] { ++paints; });
        return paints == 0;
    }

    static Testing::HiddenGlWindow* window;
    UIContext context;
    Ids drawn;
};

Testing::HiddenGlWindow* Rendering::window = nullptr;

TEST_F(Rendering, DrawsVisibleNodesInDrawOrderAndRepaintsOnlyWhatChanged) {
    context.begin("page");
    Declare(context, "content").position(10, 10).size(40, 30).build();
    Declare(context, "backdrop").position(20, 20).size(40, 30).layer(RenderLayer::Backdrop).build();
    Declare(context, "hidden").position(30, 30).size(40, 30).visible(false).build();
    Declare(context, "direct").position(40, 40).size(40, 30).build();
    Declare(context, "blurred").position(50, 50).size(40, 30).blur(0.05f).build();
    context.end();
    node("page.direct").config.cached = false;

    EXPECT_EQ(renderFrame(), (Ids{"page.backdrop", "page.content", "page.direct", "page.blurred"}));
    for (const UINode* n : context.currentBuildOrder()) {
        EXPECT_EQ(n->dirty, n->id == "page.hidden") << n->id;
    }

    // Nothing changed: cached nodes are composited from their surfaces.
    EXPECT_EQ(renderFrame(), (Ids{"page.direct", "page.blurred"}));

    node("page.content").dirty = true;
    EXPECT_EQ(renderFrame(), (Ids{"page.content", "page.direct", "page.blurred"}));
}

TEST_F(Rendering, EvictedNodeTakesItsCachedSurfaceWithIt) {
    context.begin("");
    Declare(context, "evicted").position(10, 10).size(40, 30).build();
    context.end();
    const RectFrame bounds = node("evicted").paintBounds();
    renderFrame();
    ASSERT_EQ(drawn, (Ids{"evicted"}));

    for (int build = 2; build <= 120; ++build) {
        context.begin("");
        context.end();
    }
    context.begin("");  // build 121: still alive
    ASSERT_NE(context.findNode("evicted"), nullptr);
    EXPECT_TRUE(SurfaceIsCached("evicted", bounds));
    context.end();

    context.begin("");  // build 122
    EXPECT_EQ(context.findNode("evicted"), nullptr);
    EXPECT_FALSE(SurfaceIsCached("evicted", bounds));
    Renderer::ReleaseCachedSurface("evicted");
}

TEST_F(Rendering, NodeWhoseBoundsShrinkToNothingReleasesItsSurfaceInUpdate) {
    context.begin("");
    Declare(context, "shrinking").position(10, 10).size(40, 30).build();
    Declare(context, "steady").position(60, 10).size(40, 30).build();
    context.end();
    const RectFrame shrinkingBounds = node("shrinking").paintBounds();
    const RectFrame steadyBounds = node("steady").paintBounds();
    renderFrame();

    node("shrinking").config.paintBoundsOverride = RectFrame{10, 10, 40, 0};
    node("shrinking").dirty = true;
    context.update();
    EXPECT_FALSE(node("shrinking").dirty);
    EXPECT_TRUE(SurfaceIsCached("steady", steadyBounds));
    EXPECT_FALSE(SurfaceIsCached("shrinking", shrinkingBounds));
    Renderer::ReleaseCachedSurface("shrinking");
    Renderer::ReleaseCachedSurface("steady");
}

TEST_F(Rendering, NodeWhoseBoundsShrinkToNothingReleasesItsSurfaceInDraw) {
    context.begin("");
    Declare(context, "shrinking").position(10, 10).size(40, 30).build();
    context.end();
    const RectFrame bounds = node("shrinking").paintBounds();
    renderFrame();

    node("shrinking").config.paintBoundsOverride = RectFrame{10, 10, 0, 0};
    EXPECT_TRUE(renderFrame().empty());
    EXPECT_FALSE(SurfaceIsCached("shrinking", bounds));
    Renderer::ReleaseCachedSurface("shrinking");
}

TEST_F(Rendering, ClearsToTheThemeBackground) {
    context.begin("");
    context.end();
    const Color saved = CurrentTheme->background;
    CurrentTheme->background = Color(0.0f, 1.0f, 0.0f, 1.0f);
    context.render();
    unsigned char pixel[4] = {};
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    CurrentTheme->background = saved;
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);
}

}  // namespace
}  // namespace KAVRYN
