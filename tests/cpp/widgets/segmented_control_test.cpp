/*
 * Tests a segmented control in three parts. The first covers its static helpers for hit index,
 * slide duration, easing and selected-label colour. The second drives update with synthetic
 * presses: update reads the press and deltaTime from State, picks the selection, reports it
 * through onChange, and advances the indicator from animationFrom to animationTo over
 * animationDuration. The third renders label colours in both palettes.
 */
#include "widgets/segmented_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "widget_test_support.h"

namespace KAVRYN {
namespace {

using Testing::PointerAt;
using Testing::PressAt;

TEST(SegmentedHitIndex, EqualSegmentsAcrossTheWidth) {
    const RectFrame frame{0, 0, 300, 35};
    // 300 px over three items gives 100 px per segment, so x 150 lands in index 1.
    EXPECT_EQ(SegmentedControlNode::SegmentAt(frame, 3, 150.0f), 1);
    EXPECT_EQ(SegmentedControlNode::SegmentAt(frame, 3, 299.9f), 2);
    EXPECT_EQ(SegmentedControlNode::SegmentAt(frame, 3, 0.0f), 0);
    // x 300 would compute index 3, one past the end, and is held at 2.
    EXPECT_EQ(SegmentedControlNode::SegmentAt(frame, 3, 300.0f), 2) << "the right edge belongs to the last";
    // x is taken relative to the frame: 149.9 - 50 = 99.9, which is still in segment 0.
    EXPECT_EQ(SegmentedControlNode::SegmentAt({50, 0, 300, 35}, 3, 149.9f), 0);
}

TEST(SegmentedSlideDuration, GrowsWithDistanceWithinBounds) {
    // The expected values fit 0.18 + 0.1 x |distance| capped at 0.34. A move of 0.5 gives 0.23,
    // and a negative move counts the same as a positive one.
    EXPECT_NEAR(SegmentedControlNode::SlideDuration(2.0f), 0.34f, 1e-6f);  // 0.38 clamped
    EXPECT_NEAR(SegmentedControlNode::SlideDuration(1.0f), 0.28f, 1e-6f);
    EXPECT_NEAR(SegmentedControlNode::SlideDuration(0.5f), 0.23f, 1e-6f);
    EXPECT_NEAR(SegmentedControlNode::SlideDuration(-1.0f), 0.28f, 1e-6f);
    EXPECT_NEAR(SegmentedControlNode::SlideDuration(0.0f), 0.18f, 1e-6f);
}

// The reference solves x(u) = t to double precision and evaluates y(u) of the
// curve (0, 0), (0.3, 0), (0.15, 1), (1, 1).
double ReferenceEase(double t) {
    // This is x(u) of the cubic Bezier with x control points 0.3 and 0.15; the u^3 term is the end
    // point at 1.
    auto x = [](double u) { return 3 * (1 - u) * (1 - u) * u * 0.3 + 3 * (1 - u) * u * u * 0.15 + u * u * u; };
    double low = 0, high = 1;
    // Bisection with 60 halvings narrows u far below float precision, so the reference is as exact
    // as doubles allow.
    for (int i = 0; i < 60; ++i) (x((low + high) / 2) < t ? low : high) = (low + high) / 2;
    const double u = (low + high) / 2;
    // With y control points 0 and 1, y(u) reduces to these two terms.
    return 3 * (1 - u) * u * u + u * u * u;
}

TEST(SegmentedEasing, TwelveHalvingsFollowTheCurve) {
    // 12 halvings leave u within 2^-13 of the root; |dy/du| <= 1.5.
    for (float t = 0.0f; t <= 1.0f; t += 0.05f)
        EXPECT_NEAR(SegmentedControlNode::EaseSlide(t), ReferenceEase(t), 2.5e-4) << "t = " << t;
    EXPECT_LT(SegmentedControlNode::EaseSlide(0.0f), 1e-6f);
    EXPECT_GT(SegmentedControlNode::EaseSlide(1.0f), 1.0f - 1e-3f);
}

TEST(SegmentedEasing, FirstHalvingComparesWithTheCurveAtOneHalf) {
    // x(0.5) = 0.29375 and y(0.5) = 0.5: the first halving decides the side.
    EXPECT_LT(SegmentedControlNode::EaseSlide(0.2937f), 0.5f);
    EXPECT_GT(SegmentedControlNode::EaseSlide(0.2938f), 0.5f);
    float previous = -1.0f;
    // Small steps of t must never lower the eased value; otherwise the indicator would step
    // backwards mid-slide.
    for (float t = 0.0f; t <= 1.0f; t += 0.01f) {
        const float e = SegmentedControlNode::EaseSlide(t);
        EXPECT_GE(e, previous) << "monotonic at t = " << t;
        previous = e;
    }
}

TEST(SegmentedSelectedText, FollowsThePrimaryColoursLuminance) {
    const Color dark = SegmentedControlNode::SelectedTextColor(DarkTheme);  // luminance ~0.565
    const Color light = SegmentedControlNode::SelectedTextColor(LightTheme);  // ~0.465
    // Luminance above 0.55 gets near-black text and anything lower gets white. The dark primary,
    // at about 0.565, gets the dark text; the light primary, at about 0.465, gets white.
    EXPECT_TRUE(Testing::ColorNear(dark, Color{0.04f, 0.04f, 0.04f, 1}, 1e-6f));
    EXPECT_TRUE(Testing::ColorNear(light, Color{1, 1, 1, 1}, 1e-6f));
}

// Three items in a 300 x 35 control at (0, 100).
class SegmentedInputTest : public Testing::SyntheticInputTest {
protected:
    void SetUp() override {
        SyntheticInputTest::SetUp();
        // Selection 0 is declared before that first update, so each test starts with the indicator
        // settled on segment 0.
        Declare(0);
        control.update();  // the first update places the indicator
    }

    // One composition: defaults, then the declared items and selection.
    void Declare(int selected, std::vector<std::string> items = {"One", "Two", "Three"}) {
        control.resetDefaults();
        SegmentedControlNode::Builder(nullptr, control)
            .position(0, 100)
            .items(std::move(items))
            .selected(selected)
            .onChange([this](int index) { reported.push_back(index); });
    }

    SegmentedControlNode control{"segmented"};
    std::vector<int> reported;
};

TEST_F(SegmentedInputTest, FirstUpdatePlacesTheIndicatorWithoutSliding) {
    EXPECT_TRUE(control.indicatorInitialized);
    EXPECT_EQ(control.indicatorPosition, 0.0f);
    EXPECT_EQ(control.animationProgress, 1.0f);
    EXPECT_FALSE(control.wantsContinuousUpdate());
}

TEST_F(SegmentedInputTest, PressSelectsReportsAndStartsASlideWithoutConsumingThePress) {
    // 0.028 s is one tenth of the 0.28 s slide for a one-segment move, so a single update gives
    // progress 0.1.
    State.deltaTime = 0.028f;
    PressAt(150, 110);
    control.update();
    EXPECT_EQ(control.selected, 1);
    EXPECT_EQ(reported, std::vector<int>{1});
    EXPECT_TRUE(State.pressFree());
    EXPECT_NEAR(control.animationDuration, 0.28f, 1e-6f);
    EXPECT_NEAR(control.animationProgress, 0.1f, 1e-5f);
    EXPECT_NEAR(control.indicatorPosition, ReferenceEase(0.1), 3e-4);
    EXPECT_TRUE(control.dirty);
    EXPECT_TRUE(control.wantsContinuousUpdate());

    // The press frame counts as the first; each further update adds 0.028 s until progress reaches
    // 1.
    int frames = 1;
    for (; control.animationProgress < 1.0f && frames < 100; ++frames) {
        PointerAt(150, 110);
        control.update();
    }
    EXPECT_EQ(frames, 10) << "0.28 s in steps of 0.028 s";
    EXPECT_EQ(control.indicatorPosition, 1.0f);
    EXPECT_FALSE(control.wantsContinuousUpdate());

    PressAt(150, 110);
    control.update();
    EXPECT_EQ(reported, (std::vector<int>{1, 1})) << "pressing the selected segment reports again";
}

TEST_F(SegmentedInputTest, NewSelectionMidSlideStartsFromTheIndicator) {
    State.deltaTime = 0.05f;
    // A jump from 0 to 2 would take 0.38 s and is capped at 0.34.
    Declare(2);
    control.update();
    EXPECT_NEAR(control.animationDuration, 0.34f, 1e-6f);
    control.update();
    const float from = control.indicatorPosition;
    ASSERT_GT(from, 0.0f);
    ASSERT_LT(from, 2.0f);

    Declare(1);
    control.update();
    // The new slide starts from the indicator's current place, not from the previously selected
    // index, and its duration follows that shorter distance.
    EXPECT_EQ(control.animationFrom, from);
    EXPECT_EQ(control.animationTo, 1.0f);
    EXPECT_NEAR(control.animationDuration, SegmentedControlNode::SlideDuration(1.0f - from), 1e-6f);
}

TEST_F(SegmentedInputTest, ChangingTheItemCountJumpsToTheSelection) {
    // Four items where there were three: the indicator is placed at once instead of sliding, and
    // the new count is remembered.
    Declare(3, {"a", "b", "c", "d"});
    control.update();
    EXPECT_EQ(control.indicatorPosition, 3.0f);
    EXPECT_EQ(control.animationProgress, 1.0f);
    EXPECT_EQ(control.lastItemCount, 4);
}

TEST_F(SegmentedInputTest, SelectionBeyondTheItemsHighlightsTheLast) {
    Declare(5);
    for (int frame = 0; frame < 60; ++frame) control.update();
    EXPECT_EQ(control.indicatorPosition, 2.0f);
}

TEST_F(SegmentedInputTest, ZeroDeltaTimeStillAdvancesTheSlide) {
    State.deltaTime = 0.0f;
    Declare(1);
    control.update();
    // With deltaTime 0 the update steps by 1/120 s, which is (1/120)/0.28 of the slide.
    EXPECT_NEAR(control.animationProgress, (1.0f / 120.0f) / 0.28f, 1e-5f);
}

TEST_F(SegmentedInputTest, NoItemsTakeNoPressesAndNeverAnimate) {
    Declare(0, {});
    PressAt(150, 110);
    control.update();
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(control.wantsContinuousUpdate());
}

TEST_F(SegmentedInputTest, DisabledControlIgnoresPresses) {
    control.primitive.enabled = false;
    PressAt(250, 110);
    control.update();
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(control.selected, 0);
}

// ---- pixels ----

class SegmentedPixelTest : public Testing::RenderedWidgetTest,
                           public ::testing::WithParamInterface<Theme*> {};

// Labels "HIH" have solid stems: the pixel of a label region farthest from
// the fill behind it is the label colour.
TEST_P(SegmentedPixelTest, SelectedLabelColourFollowsTheLuminanceRule) {
    CurrentTheme = GetParam();
    const Theme& theme = *GetParam();
    const float luminance = 0.2126f * theme.primary.r + 0.7152f * theme.primary.g + 0.0722f * theme.primary.b;
    const Color expectedSelected = luminance > 0.55f ? Color{0.04f, 0.04f, 0.04f, 1} : Color{1, 1, 1, 1};

    SegmentedControlNode control{"pixels"};
    control.resetDefaults();
    SegmentedControlNode::Builder(nullptr, control).position(10, 80).size(360, 60).items({"HIH", "HIH", "HIH"})
        .fontSize(36);
    control.update();
    BeginFrame(theme.background);
    control.draw();

    // 360 px over three items gives 120 px segments. This 108 x 48 region lies inside the first,
    // selected segment (x 10..130, y 80..140), and the second region lies inside the third segment
    // (x 250..370).
    const auto selected = ReadRegion(16, 86, 108, 48);
    EXPECT_TRUE(Testing::ColorNear(FarthestFrom(selected, theme.primary), expectedSelected, 0.03f));
    EXPECT_GE(CountNear(selected, expectedSelected, 0.03f), 30);
    const auto other = ReadRegion(256, 86, 108, 48);
    EXPECT_TRUE(Testing::ColorNear(FarthestFrom(other, theme.surface), theme.text, 0.03f));
}

// Names each instance Dark or Light by the palette it received.
INSTANTIATE_TEST_SUITE_P(BothPalettes, SegmentedPixelTest, ::testing::Values(&DarkTheme, &LightTheme),
                         [](const auto& info) { return info.param == &DarkTheme ? "Dark" : "Light"; });

}  // namespace
}  // namespace KAVRYN
