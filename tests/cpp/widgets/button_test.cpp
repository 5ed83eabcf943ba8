/*
 * Checks ButtonNode against synthetic input and real rendering. A click fires only on the frame a
 * press lands inside the button's inclusive rectangle. A disabled or input-blocked button stays
 * inert. Hover and press progress animate with deltaTime and settle at exact values. PressScale
 * shrinks with progress and stops at 0.9 even at progress 10. The Primary style paints its fill
 * under a white or overridden caption.
 */
#include "widgets/button.h"

#include <gtest/gtest.h>

#include "style/animation.h"
#include "widget_test_support.h"

namespace KAVRYN {
namespace {

using Testing::PointerAt;
using Testing::PressAt;
using Testing::Release;

class ButtonInputTest : public Testing::SyntheticInputTest {
protected:
    void SetUp() override {
        SyntheticInputTest::SetUp();
        // Resetting before the declaration starts each test from default properties. The builder
        // gets a null context and sets the node's fields in place.
        button.resetDefaults();
        // The button covers x 10 to 110 and y 10 to 50.
        ButtonNode::Builder(nullptr, button).position(10, 10).size(100, 40).onClick([this] { ++clicks; });
    }

    ButtonNode button{"button"};
    int clicks = 0;
};

TEST_F(ButtonInputTest, ClicksOnceOnTheFrameOfThePressOnly) {
    PointerAt(50, 30);
    button.update();
    EXPECT_EQ(clicks, 0) << "hovering is not clicking";

    // The press lands inside the button, so the click fires on this frame.
    PressAt(50, 30);
    button.update();
    EXPECT_EQ(clicks, 1);

    for (int frame = 0; frame < 5; ++frame) {
        PointerAt(50, 30);  // still held
        button.update();
    }
    Release();
    button.update();
    EXPECT_EQ(clicks, 1) << "holding and releasing call nothing more";
}

TEST_F(ButtonInputTest, PressOutsideThenDraggingInDoesNotClick) {
    // A press that starts outside never arms the button, so dragging in and releasing clicks
    // nothing.
    PressAt(300, 300);
    button.update();
    for (int frame = 0; frame < 5; ++frame) {
        PointerAt(50 + frame, 30);
        button.update();
    }
    Release();
    button.update();
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonInputTest, DisabledButtonNeitherClicksNorAnimates) {
    // Disabling after SetUp's declaration leaves the animation values at zero and the node clean,
    // so nothing asks for a redraw.
    ButtonNode::Builder(nullptr, button).enabled(false);
    PressAt(50, 30);
    button.update();
    PointerAt(50, 30);
    button.update();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button.hoverProgress, 0.0f);
    EXPECT_EQ(button.pressProgress, 0.0f);
    EXPECT_FALSE(button.dirty);
}

TEST_F(ButtonInputTest, InputBlockingPopupHidesButtonsOutsideThePopupLayer) {
    // With input blocked, a press reaches the button only once the button is on the Popup layer.
    State.inputBlocked = true;
    PressAt(50, 30);
    button.update();
    EXPECT_EQ(clicks, 0);

    ButtonNode::Builder(nullptr, button).layer(RenderLayer::Popup);
    PressAt(50, 30);
    button.update();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonInputTest, ClickEdgesAreInclusive) {
    // 10 + 100 and 10 + 40 give the corner (110, 50), which counts as inside; a hundredth beyond
    // it does not.
    PressAt(110, 50);  // bottom-right corner
    button.update();
    EXPECT_EQ(clicks, 1);
    PressAt(110.01f, 50);
    button.update();
    EXPECT_EQ(clicks, 1);
}

// The highlight approaches by deltaTime / 0.16 per frame, the press shrink by
// 25 x deltaTime; both settle exactly and then stop asking for frames.
TEST_F(ButtonInputTest, HoverAndPressAnimateAndSettle) {
    // Each frame closes 0.04 / 0.16 = 0.25 of the remaining gap. The first frame gives 0.25, the
    // second 0.25 + 0.75 * 0.25 = 0.4375.
    State.deltaTime = 0.04f;
    PointerAt(50, 30);
    button.update();
    EXPECT_NEAR(button.hoverProgress, 0.25f, 1e-6f);
    EXPECT_TRUE(button.dirty);
    EXPECT_TRUE(button.wantsContinuousUpdate());

    PressAt(50, 30);
    button.update();
    EXPECT_NEAR(button.hoverProgress, 0.25f + 0.75f * 0.25f, 1e-6f);
    EXPECT_EQ(button.pressProgress, 1.0f) << "25 x 0.04 completes the press in one frame";

    for (int frame = 0; frame < 60; ++frame) {
        PointerAt(50, 30);
        button.update();
    }
    EXPECT_EQ(button.hoverProgress, 1.0f);
    EXPECT_FALSE(button.wantsContinuousUpdate());

    Release();
    button.update();
    // Release drops the press back by 25 * 0.04 = 1.0, so the shrink ends in one frame.
    EXPECT_EQ(button.pressProgress, 0.0f);

    // dirty is cleared so that the move away must set it again.
    button.dirty = false;
    PointerAt(300, 300);
    button.update();
    // Moving away closes 0.25 of the gap to 0, so 1.0 becomes 0.75.
    EXPECT_NEAR(button.hoverProgress, 0.75f, 1e-6f);
    EXPECT_TRUE(button.dirty);
    for (int frame = 0; frame < 60; ++frame) button.update();
    EXPECT_EQ(button.hoverProgress, 0.0f);
}

TEST_F(ButtonInputTest, PressWithoutCallbackStillAnimates) {
    button.resetDefaults();
    ButtonNode::Builder(nullptr, button).size(100, 40);
    // A frame of 0.02 s moves the press by 25 * 0.02 = 0.5, with or without an onClick handler.
    State.deltaTime = 0.02f;
    PressAt(50, 20);
    button.update();
    EXPECT_NEAR(button.pressProgress, 0.5f, 1e-6f);
}

TEST(ButtonPressScale, ShrinksByAtMostTenPercent) {
    EXPECT_FLOAT_EQ(ButtonNode::PressScale(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(ButtonNode::PressScale(1.0f), 0.965f);
    EXPECT_FLOAT_EQ(ButtonNode::PressScale(10.0f), 0.9f);
}

// ---- pixels ----

class ButtonPixelTest : public Testing::RenderedWidgetTest {
protected:
    // A Primary button whose caption "HIH" has thick vertical stems.
    void DrawPrimaryButton(ButtonNode& button) {
        // The button spans x 40 to 280 and y 40 to 120, and BeginFrame clears everything to
        // kClear.
        button.resetDefaults();
        ButtonNode::Builder(nullptr, button).position(40, 40).size(240, 80).text("HIH").fontSize(40).style(
            ButtonStyle::Primary);
        BeginFrame(kClear);
    }
    // The purple clear colour lets the probe outside the button be told apart from the Primary
    // fill.
    static constexpr Color kClear{0.5f, 0.0f, 0.5f, 1.0f};
};

TEST_F(ButtonPixelTest, PrimaryButtonFillsWithThePrimaryColourUnderAWhiteCaption) {
    ButtonNode button{"primary"};
    DrawPrimaryButton(button);
    button.draw();

    const Color primary = DarkTheme.primary;
    // The first probe is inside the button left of the caption region, the second inside it above
    // that region, and the third left of the button.
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(60, 80), primary, Testing::kChannelStep)) << "left of the caption";
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(160, 45), primary, Testing::kChannelStep)) << "above the caption";
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(20, 80), kClear, Testing::kChannelStep)) << "outside the button";

    // The caption region spans x 100 to 219 and y 50 to 109, in the middle of the button.
    const auto caption = ReadRegion(100, 50, 120, 60);
    // The caption pixel least like the fill must be white, and at least 40 pixels must be near
    // white.
    EXPECT_TRUE(Testing::ColorNear(FarthestFrom(caption, primary), Color{1, 1, 1, 1}, 0.03f));
    EXPECT_GE(CountNear(caption, Color{1, 1, 1, 1}, 0.03f), 40) << "solid white stems, not a stray pixel";
}

TEST_F(ButtonPixelTest, TextColourOverrideReplacesTheWhiteCaption) {
    ButtonNode button{"override"};
    DrawPrimaryButton(button);
    // The override is set after the declaration and before the draw.
    ButtonNode::Builder(nullptr, button).textColor(Color{1, 0, 0, 1});
    button.draw();

    const auto caption = ReadRegion(100, 50, 120, 60);
    EXPECT_TRUE(Testing::ColorNear(FarthestFrom(caption, DarkTheme.primary), Color{1, 0, 0, 1}, 0.03f));
    // With a looser tolerance of 0.1, no pixel near white remains anywhere in the caption region.
    EXPECT_EQ(CountNear(caption, Color{1, 1, 1, 1}, 0.1f), 0);
}

}  // namespace
}  // namespace KAVRYN
