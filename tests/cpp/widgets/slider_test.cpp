#include "widgets/slider.h"

#include <gtest/gtest.h>

#include <vector>

#include "widget_test_support.h"

namespace KAVRYN {
namespace {

using Testing::PointerAt;
using Testing::PressAt;
using Testing::Release;

// A 300 px track at x 0, y 50..70.
class SliderInputTest : public Testing::SyntheticInputTest {
protected:
    void SetUp() override {
        SyntheticInputTest::SetUp();
        slider.resetDefaults();
        SliderNode::Builder(nullptr, slider).position(0, 50).size(300, 20).onChange([this](float v) {
            reported.push_back(v);
        });
    }

    SliderNode slider{"slider"};
    std::vector<float> reported;
};

TEST_F(SliderInputTest, PressJumpsToThePointerAndTheDragFollowsItOutside) {
    PressAt(75, 60);
    slider.update();
    EXPECT_TRUE(slider.dragging);
    EXPECT_FLOAT_EQ(slider.value, 0.25f);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_FLOAT_EQ(reported[0], 0.25f) << "reported in the frame of the press";

    PointerAt(-50, 200);
    slider.update();
    EXPECT_EQ(slider.value, 0.0f);

    PointerAt(400, 200);
    slider.update();
    EXPECT_EQ(slider.value, 1.0f);
    EXPECT_EQ(reported, (std::vector<float>{0.25f, 0.0f, 1.0f}));

    Release();
    slider.update();
    EXPECT_FALSE(slider.dragging);
    PointerAt(150, 60);
    slider.update();
    EXPECT_EQ(reported.size(), 3u) << "moving after the release changes nothing";
}

// 1e-4 of 300 px is 0.03 px.
TEST_F(SliderInputTest, MovesBelowTheToleranceReportNothing) {
    PressAt(75, 60);
    slider.update();
    PointerAt(75.02f, 60);
    slider.update();
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_FLOAT_EQ(slider.value, 0.25f);

    PointerAt(75.06f, 60);
    slider.update();
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(SliderInputTest, PressOnTheKnobBoxOutsideTheTrackDoesNotDrag) {
    SliderNode::Builder(nullptr, slider).value(0.5f);
    PressAt(150, 72);  // below the track, within 12 px of the knob centre (150, 60)
    slider.update();
    EXPECT_FALSE(slider.dragging);
    EXPECT_TRUE(reported.empty());
    EXPECT_GT(slider.hoverProgress, 0.0f) << "the knob box still highlights";
}

TEST_F(SliderInputTest, DisabledSliderIgnoresPressAndKnobHover) {
    SliderNode::Builder(nullptr, slider).value(0.5f).enabled(false);
    PressAt(150, 60);
    slider.update();
    EXPECT_FALSE(slider.dragging);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(slider.hoverProgress, 0.0f);
}

// The knob's hover box reaches below the track; like the track, it only
// highlights a slider that may take input: not one under an input-blocking
// popup unless the slider is in the popup layer itself.
TEST_F(SliderInputTest, KnobHoverBelowTheTrackFollowsInputBlocking) {
    struct Case {
        bool blocked;
        RenderLayer layer;
        bool highlights;
    };
    const Case cases[] = {
        {false, RenderLayer::Content, true},
        {true, RenderLayer::Content, false},
        {true, RenderLayer::Popup, true},
    };
    for (const Case& c : cases) {
        slider.hoverProgress = 0.0f;
        SliderNode::Builder(nullptr, slider).value(0.5f).layer(c.layer);
        State.inputBlocked = c.blocked;
        PointerAt(150, 72);  // within 12 px of the knob centre (150, 60), below the track
        slider.update();
        EXPECT_EQ(slider.hoverProgress > 0.0f, c.highlights) << "blocked " << c.blocked;
        EXPECT_FALSE(slider.dragging);
    }
}

TEST_F(SliderInputTest, DragEndsWithTheReleaseEvenWhenDisabledMidway) {
    PressAt(75, 60);
    slider.update();
    slider.primitive.enabled = false;
    PointerAt(150, 60);
    slider.update();
    EXPECT_FLOAT_EQ(slider.value, 0.25f) << "a disabled slider does not move";
    EXPECT_TRUE(slider.wantsContinuousUpdate());
    Release();
    slider.update();
    EXPECT_FALSE(slider.dragging);
}

TEST_F(SliderInputTest, HighlightsEaseInWhileDraggingAndOutAfterwards) {
    State.deltaTime = 0.02f;
    PressAt(75, 60);
    slider.update();
    EXPECT_NEAR(slider.hoverProgress, 0.3f, 1e-6f) << "rate 15";
    EXPECT_EQ(slider.activeProgress, 0.0f) << "the drag starts after this frame's easing";
    PointerAt(75, 60);
    slider.update();
    EXPECT_NEAR(slider.activeProgress, 0.36f, 1e-6f) << "rate 18";

    Release();
    PointerAt(150, 200);
    for (int frame = 0; frame < 200; ++frame) slider.update();
    EXPECT_EQ(slider.hoverProgress, 0.0f);
    EXPECT_EQ(slider.activeProgress, 0.0f);
    EXPECT_FALSE(slider.wantsContinuousUpdate());
}

TEST(SliderValueAtPointer, ClampsToTheTrack) {
    struct Case {
        RectFrame track;
        float pointerX;
        float expected;
    };
    const Case cases[] = {
        {{0, 0, 300, 20}, 75, 0.25f},  {{0, 0, 300, 20}, -50, 0.0f}, {{0, 0, 300, 20}, 400, 1.0f},
        {{0, 0, 300, 20}, 300, 1.0f},  {{100, 0, 200, 20}, 150, 0.25f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(SliderNode::ValueAtPointer(c.track, c.pointerX), c.expected);
}

// The track's bounds reach 8 px past each end; they grow just enough to hold
// the active knob (radius 9.5 around the track's end points), and no further:
// a rectangle paints nothing outside its own box.
TEST(SliderPaintBounds, CoverTheActiveKnobAtBothEndsAndNoMore) {
    struct Case {
        RectFrame frame;
        RectFrame expected;
    };
    const Case cases[] = {
        // thin: the knob sticks out sideways and above and below
        {{20, 30, 300, 10}, {20 - 9.5f, 35 - 9.5f, 300 + 19, 19}},
        // default height 20: the knob fits vertically with 0.5 px to spare
        {{0, 0, 300, 20}, {-9.5f, 0, 319, 20}},
        // tall: the frame's own height is kept
        {{0, 0, 100, 40}, {-9.5f, 0, 119, 40}},
    };
    for (const Case& c : cases) {
        SliderNode slider{"bounds"};
        slider.resetDefaults();
        SliderNode::Builder(nullptr, slider).position(c.frame.x, c.frame.y).size(c.frame.width, c.frame.height);
        const RectFrame b = slider.paintBounds();
        EXPECT_FLOAT_EQ(b.x, c.expected.x) << "height " << c.frame.height;
        EXPECT_FLOAT_EQ(b.y, c.expected.y) << "height " << c.frame.height;
        EXPECT_FLOAT_EQ(b.width, c.expected.width) << "height " << c.frame.height;
        EXPECT_FLOAT_EQ(b.height, c.expected.height) << "height " << c.frame.height;
    }
}

// ---- pixels ----

class SliderPixelTest : public Testing::RenderedWidgetTest {};

// Painted into its cached surface, an active knob at either end of the track
// keeps its full radius of 9.5 px: 8.5 px past the track's end is still knob.
TEST_F(SliderPixelTest, ActiveKnobAtEitherEndIsNotClippedByTheCachedSurface) {
    struct Case {
        float value;
        int pixelX;  // the pixel whose centre is 8.5 px outside the track's end
    };
    const Case cases[] = {{0.0f, 50 - 9}, {1.0f, 350 + 8}};
    for (const Case& c : cases) {
        SliderNode slider{"cached-slider"};
        slider.resetDefaults();
        SliderNode::Builder(nullptr, slider).position(50, 100).size(300, 20).value(c.value);
        slider.hoverProgress = slider.activeProgress = 1.0f;
        BeginFrame(Color{0, 0, 0, 1});
        Renderer::DrawCachedSurface(slider.id, slider.paintBounds(), true, [&] { slider.draw(); });
        // Knob-coloured, give or take the surface's filtering; clipped, it
        // would show the black clear colour.
        EXPECT_TRUE(Testing::ColorNear(ReadPixel(c.pixelX, 110), DarkTheme.primary, 0.05f)) << "value " << c.value;
        Renderer::ReleaseCachedSurface(slider.id);
    }
}

}  // namespace
}  // namespace KAVRYN
