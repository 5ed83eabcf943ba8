// Switch and checkbox: both toggle on a press inside their own rectangle and
// consume it; they differ in drawing and in the easing rate of their state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "widget_test_support.h"
#include "widgets/checkbox.h"
#include "widgets/switch.h"

namespace KAVRYN {
namespace {

using Testing::PointerAt;
using Testing::PressAt;

class ToggleInputTest : public Testing::SyntheticInputTest {
protected:
    void SetUp() override {
        SyntheticInputTest::SetUp();
        toggle.resetDefaults();
        box.resetDefaults();
        SwitchNode::Builder(nullptr, toggle).position(20, 20).onChange([this](bool v) { switchReports.push_back(v); });
        CheckboxNode::Builder(nullptr, box).position(20, 20).onChange([this](bool v) { boxReports.push_back(v); });
    }

    SwitchNode toggle{"switch"};      // 46 x 24
    CheckboxNode box{"checkbox"};     // 22 x 22, under the switch
    std::vector<bool> switchReports;
    std::vector<bool> boxReports;
};

TEST_F(ToggleInputTest, PressInsideTogglesReportsAndConsumesThePress) {
    PressAt(30, 30);
    toggle.update();
    EXPECT_TRUE(toggle.checked);
    EXPECT_EQ(switchReports, std::vector<bool>{true});
    EXPECT_FALSE(State.pressFree()) << "the press is consumed";
    EXPECT_TRUE(State.mousePressed) << "and still recorded as happened";
    EXPECT_TRUE(toggle.dirty);
    State.requests.frameDrawn(0.0f);
    State.requests.frameDrawn(0.15f);
    EXPECT_TRUE(State.requests.frameWanted()) << "frames for the animation";

    PressAt(30, 30);
    toggle.update();
    EXPECT_FALSE(toggle.checked);
    EXPECT_EQ(switchReports, (std::vector<bool>{true, false}));
}

TEST_F(ToggleInputTest, OnlyTheTopmostOfStackedTogglesFlips) {
    PressAt(30, 30);
    toggle.update();  // topmost first, as the context updates
    box.update();
    EXPECT_TRUE(toggle.checked);
    EXPECT_FALSE(box.checked);
    EXPECT_TRUE(boxReports.empty());

    PressAt(30, 30);
    box.update();  // now the checkbox is on top
    toggle.update();
    EXPECT_TRUE(box.checked);
    EXPECT_TRUE(toggle.checked) << "unchanged by the consumed press";
}

TEST_F(ToggleInputTest, PressOnTheCaptionDoesNotToggle) {
    CheckboxNode::Builder(nullptr, box).text("Accept the terms");
    PressAt(20 + 22 + 30, 31);  // over the caption, right of the box
    box.update();
    EXPECT_FALSE(box.checked);
    EXPECT_TRUE(State.pressFree()) << "an unused press stays visible to other nodes";
}

TEST_F(ToggleInputTest, DisabledSwitchIgnoresPressesAndItsHoverFades) {
    toggle.hoverProgress = 1.0f;
    SwitchNode::Builder(nullptr, toggle).enabled(false);
    PressAt(30, 30);
    toggle.update();
    EXPECT_FALSE(toggle.checked);
    EXPECT_TRUE(State.pressFree());
    EXPECT_LT(toggle.hoverProgress, 1.0f);
    for (int frame = 0; frame < 120; ++frame) {
        PointerAt(30, 30);
        toggle.update();
    }
    EXPECT_EQ(toggle.hoverProgress, 0.0f);
    EXPECT_FALSE(toggle.wantsContinuousUpdate());
}

// State progress eases at 16 (switch) and 18 (checkbox) per second and snaps
// to the target from 0.01 away; hover eases at 12.
TEST_F(ToggleInputTest, ProgressEasesAtEachWidgetsRateAndSnaps) {
    State.deltaTime = 0.02f;
    SwitchNode::Builder(nullptr, toggle).checked(true);
    CheckboxNode::Builder(nullptr, box).checked(true);
    PointerAt(30, 30);
    toggle.update();
    box.update();
    EXPECT_NEAR(toggle.toggleProgress, 0.32f, 1e-6f);
    EXPECT_NEAR(box.checkProgress, 0.36f, 1e-6f);
    EXPECT_NEAR(toggle.hoverProgress, 0.24f, 1e-6f);
    EXPECT_TRUE(toggle.wantsContinuousUpdate());

    box.checkProgress = 0.995f;
    box.update();
    EXPECT_EQ(box.checkProgress, 1.0f);

    for (int frame = 0; frame < 200; ++frame) toggle.update();
    EXPECT_EQ(toggle.toggleProgress, 1.0f);
    EXPECT_EQ(toggle.hoverProgress, 1.0f);
    EXPECT_FALSE(toggle.wantsContinuousUpdate());
}

TEST_F(ToggleInputTest, InvisibleStepsDoNotRepaint) {
    SwitchNode::Builder(nullptr, toggle).checked(true);
    State.deltaTime = 0.0f;
    toggle.update();
    EXPECT_FALSE(toggle.dirty);
    EXPECT_TRUE(toggle.wantsContinuousUpdate());
}

TEST_F(ToggleInputTest, PaintBoundsTakeTheCaptionAndAThinTrack) {
    EXPECT_FLOAT_EQ(toggle.paintBounds().x, 17.0f);
    EXPECT_FLOAT_EQ(toggle.paintBounds().width, 52.0f);
    EXPECT_FLOAT_EQ(toggle.paintBounds().height, 30.0f);

    // The track stays 18 high, centred on y 25: it reaches 1 px past the
    // 3 px margin above and below, and the bounds grow by exactly that.
    SwitchNode::Builder(nullptr, toggle).size(40, 10);
    const RectFrame thin = toggle.paintBounds();
    EXPECT_FLOAT_EQ(thin.x, 17.0f);
    EXPECT_FLOAT_EQ(thin.y, 16.0f);
    EXPECT_FLOAT_EQ(thin.width, 46.0f);
    EXPECT_FLOAT_EQ(thin.height, 18.0f);
}

// ---- caption bounds ----

class TogglePaintBoundsTest : public Testing::RenderedWidgetTest {};

// A caption adds its width plus the 10 px gap, and its height when taller
// than the frame; the bounds only grow past that where the glyphs, drawn on
// the baseline 0.25 x fontSize below the frame's middle, stick out of them.
TEST_F(TogglePaintBoundsTest, CaptionWidensTheBoundsAndTallGlyphsGrowThemUpwards) {
    const std::string caption = "Hb";
    const RectFrame frame{20, 100, 46, 24};
    struct Case {
        float fontSize;
        bool glyphsRiseAbove;
    };
    for (const Case c : {Case{18.0f, false}, Case{48.0f, true}}) {
        SwitchNode toggle{"captioned"};
        toggle.resetDefaults();
        SwitchNode::Builder(nullptr, toggle).position(frame.x, frame.y).label(caption).fontSize(c.fontSize);
        const RectFrame glyphs = Renderer::MeasureTextBounds(caption, c.fontSize / 24.0f);
        ASSERT_GT(glyphs.width, 0.0f);
        const float height = std::max(frame.height, glyphs.height);
        const float glyphTop = frame.y + frame.height / 2 + 0.25f * c.fontSize + glyphs.y;
        const float top = c.glyphsRiseAbove ? glyphTop : frame.y - 3;
        ASSERT_EQ(glyphTop < frame.y - 3, c.glyphsRiseAbove) << "font size " << c.fontSize;

        const RectFrame b = toggle.paintBounds();
        EXPECT_FLOAT_EQ(b.x, frame.x - 3) << "font size " << c.fontSize;
        // The caption's pen starts 10 px right of the frame; a glyph's left
        // bearing may carry its ink past the 3 px margin on the right too.
        const float glyphRight = frame.x + frame.width + 10 + glyphs.x + glyphs.width;
        const float right = std::max(frame.x + frame.width + glyphs.width + 10 + 3, glyphRight);
        EXPECT_NEAR(b.x + b.width, right, 1e-4f) << "font size " << c.fontSize;
        EXPECT_NEAR(b.y, top, 1e-4f) << "font size " << c.fontSize;
        EXPECT_NEAR(b.y + b.height, frame.y - 3 + height + 6, 1e-4f) << "font size " << c.fontSize;
    }
}

// ---- check mark geometry ----

Point2 Lerp2(Point2 a, Point2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

void ExpectPoint(Point2 actual, Point2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

// A 50 px box at (100, 200): A = (112, 227), B = (122, 237), C = (139, 215);
// the line width is 0.15 x 50 = 7.5.
constexpr float kBoxX = 100, kBoxY = 200, kSide = 50, kLine = 7.5f;
constexpr Point2 kA{112, 227}, kB{122, 237}, kC{139, 215};

TEST(CheckMarkShape, EarlyProgressDrawsPartOfTheFirstStroke) {
    const auto mark = CheckboxNode::CheckMarkShape(kBoxX, kBoxY, kSide, 0.3f, true);
    const float u = (0.3f - 0.03f) / 0.97f;  // about 0.278
    const Point2 tip = Lerp2(kA, kB, u / 0.42f);
    ASSERT_EQ(mark.count, 3);
    EXPECT_FALSE(mark.strokes[0].dot);
    ExpectPoint(mark.strokes[0].from, kA);
    ExpectPoint(mark.strokes[0].to, tip);
    EXPECT_FLOAT_EQ(mark.strokes[0].width, kLine);
    EXPECT_TRUE(mark.strokes[1].dot);
    ExpectPoint(mark.strokes[1].from, kA);
    EXPECT_TRUE(mark.strokes[2].dot);
    ExpectPoint(mark.strokes[2].from, tip);
    EXPECT_NEAR(mark.color.a, 0.65f + 0.35f * u, 1e-6f);
}

TEST(CheckMarkShape, FullProgressDrawsBothStrokesJoinedWithoutANotch) {
    const auto mark = CheckboxNode::CheckMarkShape(kBoxX, kBoxY, kSide, 1.0f, true);
    ASSERT_EQ(mark.count, 5);
    ExpectPoint(mark.strokes[0].from, kA);
    ExpectPoint(mark.strokes[0].to, kB);
    // The second leg starts 0.28 line widths back along the first one.
    const float back = 0.28f * kLine / std::hypot(kA.x - kB.x, kA.y - kB.y);
    ExpectPoint(mark.strokes[2].from, Lerp2(kB, kA, back));
    ExpectPoint(mark.strokes[2].to, kC);
    EXPECT_TRUE(mark.strokes[3].dot);
    EXPECT_FLOAT_EQ(mark.strokes[3].width, 0.72f * kLine);
    ExpectPoint(mark.strokes[4].from, kC);
    EXPECT_FLOAT_EQ(mark.color.a, 1.0f);
}

TEST(CheckMarkShape, UncheckingShrinksAndFadesTheTick) {
    const auto mark = CheckboxNode::CheckMarkShape(kBoxX, kBoxY, kSide, 0.5f, false);
    const Point2 centre{125, 225};
    const float scale = 0.75f * 0.5f + 0.25f;
    ASSERT_EQ(mark.count, 5);
    ExpectPoint(mark.strokes[0].from, Lerp2(centre, kA, scale));
    ExpectPoint(mark.strokes[0].to, Lerp2(centre, kB, scale));
    ExpectPoint(mark.strokes[1].to, Lerp2(centre, kC, scale));
    EXPECT_FLOAT_EQ(mark.strokes[0].width, 0.8f * kLine);
    EXPECT_FLOAT_EQ(mark.color.a, 0.25f);
}

TEST(CheckMarkShape, SmallBoxesKeepATwoPixelLine) {
    EXPECT_FLOAT_EQ(CheckboxNode::CheckMarkShape(0, 0, 10, 1.0f, true).strokes[0].width, 2.0f);
}

// ---- pixels ----

class CheckboxPixelTest : public Testing::RenderedWidgetTest {};

TEST_F(CheckboxPixelTest, SettledCheckedBoxShowsAWhiteTick) {
    CheckboxNode box{"checked"};
    box.resetDefaults();
    CheckboxNode::Builder(nullptr, box).position(kBoxX, kBoxY - 100).size(kSide, kSide).checked(true);
    for (int frame = 0; frame < 60; ++frame) box.update();
    ASSERT_EQ(box.checkProgress, 1.0f);
    BeginFrame(Color{0, 0, 0, 1});
    box.draw();

    const Color white{1, 1, 1, 1};
    const Color boxColor{0.15f + (0.30f - 0.15f) * 0.88f, 0.15f + (0.60f - 0.15f) * 0.88f,
                         0.18f + (1.00f - 0.18f) * 0.88f, 1};
    const Point2 firstLeg = Lerp2(kA, kB, 0.5f), secondLeg = Lerp2(kB, kC, 0.5f);
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(int(firstLeg.x), int(firstLeg.y) - 100), white, 0.02f));
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(int(secondLeg.x), int(secondLeg.y) - 100), white, 0.02f));
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(112, 110), boxColor, 0.01f)) << "box fill away from the tick";
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(140, 135), boxColor, 0.01f));
}

}  // namespace
}  // namespace KAVRYN
