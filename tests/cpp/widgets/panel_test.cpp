/*
 * Checks a panel's defaults and, on a rendered frame, how its border is drawn. The border sits
 * inside the frame around a fill inset by its width. It is left out when it is too thick,
 * transparent, or when the whole panel is faded out. Each pixel test declares the panel again
 * through resetDefaults and the builder before drawing.
 */
#include "widgets/panel.h"

#include <gtest/gtest.h>

#include "widget_test_support.h"

namespace KAVRYN {
namespace {

TEST(PanelDefaults, TakeTheCurrentPalettesSurface) {
    PanelNode panel{"panel"};
    // resetDefaults reads the palette in CurrentTheme when it is called, so the theme is switched
    // first. The dark palette is put back afterwards because the pixel tests compare against
    // DarkTheme.surface.
    CurrentTheme = &LightTheme;
    panel.resetDefaults();
    EXPECT_TRUE(Testing::ColorNear(panel.primitive.background, LightTheme.surface, 0));
    EXPECT_EQ(panel.primitive.width, 0.0f);
    EXPECT_EQ(panel.primitive.rounding, 0.0f);
    CurrentTheme = &DarkTheme;
}

// A 100 x 50 panel at (20, 20); the border is drawn inside the frame and the
// fill is inset by its width.
class PanelPixelTest : public Testing::RenderedWidgetTest {
protected:
    void Declare(float borderWidth, const Color& borderColor) {
        panel.resetDefaults();
        PanelBuilder(nullptr, panel).position(20, 20).size(100, 50).rounding(10).border(borderWidth, borderColor);
    }
    void Draw() {
        BeginFrame(kClear);
        panel.draw();
    }

    static constexpr Color kClear{0, 0, 0, 1};
    static constexpr Color kRed{1, 0, 0, 1};
    PanelNode panel{"panel"};
};

TEST_F(PanelPixelTest, BorderColourLinesTheEdgeAroundTheInsetFill) {
    Declare(4, kRed);
    Draw();
    const Color surface = DarkTheme.surface;
    // The frame spans x 20..120 and y 20..70 with a 4 px border. So x 21, x 118 and y 21 fall in
    // the border, while x 26 is past x 24, where the fill starts.
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(21, 45), kRed, Testing::kChannelStep)) << "left edge";
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(70, 21), kRed, Testing::kChannelStep)) << "top edge";
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(118, 45), kRed, Testing::kChannelStep)) << "right edge";
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(26, 45), surface, Testing::kChannelStep)) << "fill inside the border";
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(70, 45), surface, Testing::kChannelStep));
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(17, 45), kClear, Testing::kChannelStep)) << "nothing outside";
}

TEST_F(PanelPixelTest, BorderTooThickForThePanelIsSkipped) {
    Declare(30, kRed);  // 60 > 50
    Draw();
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(21, 45), DarkTheme.surface, Testing::kChannelStep));
}

TEST_F(PanelPixelTest, TransparentBorderOrPanelDrawsNoBorder) {
    Declare(4, Color{1, 0, 0, 0});
    Draw();
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(21, 45), DarkTheme.surface, Testing::kChannelStep));

    Declare(4, kRed);
    // Opacity 0 hides the fill as well as the border, so both points read the clear colour.
    PanelBuilder(nullptr, panel).opacity(0.0f);
    Draw();
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(21, 45), kClear, Testing::kChannelStep));
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(70, 45), kClear, Testing::kChannelStep));
}

}  // namespace
}  // namespace KAVRYN
