// Frame rendering and the cached surfaces the context keeps or releases, on a
// real OpenGL context.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "context/ui_context.h"
#include "input/state.h"
#include "renderer/renderer.h"
#include "renderer/renderer_internal.h"
#include "support/gl_call_counter.h"
#include "support/gl_context.h"
#include "support/test_node.h"

namespace KAVRYN {
namespace {

// A translucent rounded swatch whose colour is declared: it really paints.
class Swatch : public UINode {
public:
    static constexpr const char* TypeName = "Swatch";
    explicit Swatch(std::string fullId) : UINode(std::move(fullId)) {}

    class Builder : public NodeBuilderBase<Swatch, Builder> {
    public:
        using NodeBuilderBase<Swatch, Builder>::NodeBuilderBase;
        Builder& shade(float value) {
            node_->shade = value;
            node_->feedSignature("shade", value);
            return *this;
        }
    };

    const char* typeName() const override { return TypeName; }
    void update() override {}
    void draw() override {
        const UIPrimitive& p = primitive;
        Renderer::DrawRect(p.x, p.y, p.width, p.height, Color{shade, 1.0f - shade, 0.5f, 0.7f}, 6.0f, 0, 0, 0, 0,
                           Color{0, 0, 0, 0});
    }
    void resetDefaults() override {
        primitive = UIPrimitive{};
        shade = 0.0f;
    }

    float shade = 0.0f;
};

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

// ---- frames that repaint only what changed ----

class DamagedFrames : public Rendering {
protected:
    void SetUp() override {
        Rendering::SetUp();
        // A fresh renderer: window frames start in the back buffer.
        Renderer::Shutdown();
        Renderer::Init();
        Renderer::SetBackBufferAge(1);  // the hidden window is never swapped
        State.screenWidth = State.framebufferWidth = 320;
        State.screenHeight = State.framebufferHeight = 240;
        State.dpiScaleX = State.dpiScaleY = 1.0f;
    }

    // 40 overlapping translucent swatches; `changed` gets another shade,
    // `moved` is shifted and `endless` made infinitely wide.
    void DeclareGrid(int changed, int moved, int endless = -1) {
        context.begin("grid");
        for (int i = 0; i < 40; ++i) {
            const float dx = i == moved ? 13.0f : 0.0f, dy = i == moved ? 5.0f : 0.0f;
            Swatch::Builder(&context, context.acquire<Swatch>("s" + std::to_string(i)))
                .position(8.0f + (i % 8) * 36 + dx, 8.0f + (i / 8) * 44 + dy)
                .size(i == endless ? INFINITY : 48.0f, 52)
                .shade(i == changed ? 0.9f : 0.02f * i)
                .build();
        }
        context.end();
        context.update();
    }

    static std::vector<unsigned char> ReadRgb() {
        glFinish();
        std::vector<unsigned char> rgba(320 * 240 * 4), rgb;
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
        return rgb;
    }

    // The window's colour at (x, y), y down.
    static Color PixelAt(int x, int y) {
        unsigned char p[4] = {};
        glReadPixels(x, 239 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
    }

    // Paints a 6 x 6 block straight into the window, colour only: a frame
    // that repaints the block's place removes it.
    static void PaintStrayBlock(int x, int y) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, 239 - y - 5, 6, 6);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
    }

    // The picture of the current declaration drawn whole.
    std::vector<unsigned char> FullFrame() {
        Renderer::InvalidateAll();
        context.render();
        return ReadRgb();
    }
};

bool IsMagenta(const Color& c) { return c.r > 0.99f && c.g < 0.01f && c.b > 0.99f; }

// A node changing from frame to frame is drawn live, a still one from its
// supersampled surface: the two agree within a few levels at the edges of
// the translucent swatches.
constexpr int kLiveVersusSurfaceLevels = 6;

// Channels of two RGB pictures further apart than that, outside the stray
// block at (300, 220) when `skipStrayBlock`.
int Differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, bool skipStrayBlock) {
    int differing = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (skipStrayBlock && x >= 300 && x < 306 && y >= 220 && y < 226) continue;
            const std::size_t i = (static_cast<std::size_t>(239 - y) * 320 + x) * 3;
            for (int c = 0; c < 3; ++c) differing += std::abs(a[i + c] - b[i + c]) > kLiveVersusSurfaceLevels;
        }
    }
    return differing;
}

// One swatch moved: the frame repaints only the damage (where it was and is),
// which holds exactly the pixels a whole repaint gives, and leaves the rest
// of the window as it was (a stray block there survives).
TEST_F(DamagedFrames, RepaintOnlyTheDamageWithTheSamePixelsAsAWholeFrame) {
    DeclareGrid(-1, -1);
    context.render();
    FullFrame();  // still: every swatch, new and drawn live, painted into its surface
    ASSERT_FALSE(WindowFramesInPicture());

    PaintStrayBlock(300, 220);  // below and right of every swatch
    DeclareGrid(-1, 20);
    Testing::GlCallCounter calls;
    context.render();
    EXPECT_EQ(calls.readPixels, 0) << "no read-back in the frame path";
    EXPECT_EQ(calls.surfacesPainted(), 1u) << "a declared move is a change";
    EXPECT_EQ(calls.framebufferSwitches, 2) << "to its page and back";
    const std::vector<unsigned char> partial = ReadRgb();
    EXPECT_TRUE(IsMagenta(PixelAt(302, 222))) << "outside the damage nothing was drawn";
    EXPECT_FALSE(WindowFramesInPicture());

    const std::vector<unsigned char> whole = FullFrame();
    EXPECT_FALSE(IsMagenta(PixelAt(302, 222)));
    EXPECT_EQ(Differing(partial, whole, true), 0);

    // Nothing changed: nothing is drawn at all.
    calls.reset();
    DeclareGrid(-1, 20);
    context.render();
    EXPECT_EQ(calls.drawCalls, 0);
    EXPECT_EQ(ReadRgb(), whole);
}

// Where the window system cannot tell the back buffer's age, frames go to a
// picture of the renderer's own: the first one whole, later ones repaint
// their damage in it and copy it whole to the window.
TEST_F(DamagedFrames, BackBufferOfUnknownAgeMovesFramesToAPicture) {
    DeclareGrid(-1, -1);
    context.render();
    // Someone else's pixels in the whole window.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    Renderer::SetBackBufferAge(0);
    DeclareGrid(3, -1);
    context.render();
    EXPECT_TRUE(WindowFramesInPicture());
    EXPECT_FALSE(IsMagenta(PixelAt(302, 222))) << "a whole frame";
    const std::vector<unsigned char> first = ReadRgb();
    EXPECT_EQ(Differing(first, FullFrame(), false), 0);

    for (const int changed : {30, 31}) {
        PaintStrayBlock(300, 220);
        DeclareGrid(changed, changed + 1);
        Testing::GlCallCounter calls;
        context.render();
        EXPECT_LE(calls.surfacesPainted(), 3u) << "the changed, the moved, and the one moved back";
        EXPECT_FALSE(IsMagenta(PixelAt(302, 222))) << "the picture is copied whole";
        const std::vector<unsigned char> partial = ReadRgb();
        EXPECT_EQ(Differing(partial, FullFrame(), false), 0);
    }
}

// The window's content now, kept in a texture, and put back later as a
// swap between two buffers would leave it.
class WindowCopy {
public:
    WindowCopy() {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 0, 0, 320, 240, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~WindowCopy() {
        glDeleteFramebuffers(1, &fbo_);
        glDeleteTextures(1, &texture_);
    }
    void restore() const {
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, 320, 240, 0, 0, 320, 240, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

private:
    GLuint texture_ = 0, fbo_ = 0;
};

// Two buffers swapped in turn: the back buffer is two frames old, and a frame
// repaints its damage and what the frame before it changed. A buffer older
// than the frames remembered gets a whole frame.
TEST_F(DamagedFrames, OlderBackBufferRepaintsWhatTheFramesSinceChanged) {
    DeclareGrid(-1, -1);
    context.render();
    FullFrame();
    const WindowCopy older;  // the other buffer holds this frame

    DeclareGrid(-1, 20);  // into the first buffer
    context.render();
    older.restore();  // swap: the other buffer, two frames old at the next frame
    Renderer::SetBackBufferAge(2);
    DeclareGrid(30, 20);
    context.render();
    EXPECT_FALSE(WindowFramesInPicture());
    const std::vector<unsigned char> partial = ReadRgb();
    EXPECT_EQ(Differing(partial, FullFrame(), false), 0) << "swatch 20 is gone from where it was";

    PaintStrayBlock(300, 220);
    Renderer::SetBackBufferAge(9);
    DeclareGrid(31, -1);
    context.render();
    EXPECT_FALSE(IsMagenta(PixelAt(302, 222))) << "a whole frame";
}

// A change of background or a node appearing repaints the whole window.
TEST_F(DamagedFrames, NewBackgroundOrNodesRepaintTheWholeWindow) {
    DeclareGrid(-1, -1);
    context.render();
    const Color saved = CurrentTheme->background;
    PaintStrayBlock(300, 220);
    CurrentTheme->background = Color(0.0f, 0.3f, 0.0f, 1.0f);
    DeclareGrid(-1, -1);
    context.render();
    EXPECT_FALSE(IsMagenta(PixelAt(302, 222)));
    CurrentTheme->background = saved;

    DeclareGrid(-1, -1);
    context.render();
    PaintStrayBlock(300, 220);
    context.begin("grid");
    Swatch::Builder(&context, context.acquire<Swatch>("extra")).position(2, 2).size(10, 10).build();
    context.end();
    context.update();
    context.render();
    EXPECT_FALSE(IsMagenta(PixelAt(302, 222)));

    // Infinite width gives bounds that are not a number: the node draws
    // nothing, and where it was is repainted.
    DeclareGrid(-1, -1);
    context.render();
    DeclareGrid(-1, -1, 9);
    context.render();
    const std::vector<unsigned char> partial = ReadRgb();
    EXPECT_EQ(Differing(partial, FullFrame(), false), 0);
}

}  // namespace
}  // namespace KAVRYN
