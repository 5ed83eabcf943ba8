#include "widgets/label.h"

#include <gtest/gtest.h>

#include "widget_test_support.h"

namespace KAVRYN {
namespace {

class LabelTest : public Testing::SyntheticInputTest {
protected:
    LabelNode label{"label"};
};

TEST_F(LabelTest, EmptyLabelTakesAOnePixelWideLine) {
    struct Case {
        float fontSize;
        float height;
    };
    for (const Case c : {Case{24, 19.2f}, Case{12, 9.6f}, Case{1, 1.0f}, Case{0, 1.0f}}) {
        label.resetDefaults();
        LabelNode::Builder(nullptr, label).fontSize(c.fontSize);
        const RectFrame box = label.layoutBounds();
        EXPECT_EQ(box.x, 0.0f);
        EXPECT_EQ(box.y, 0.0f);
        EXPECT_EQ(box.width, 1.0f);
        EXPECT_FLOAT_EQ(box.height, c.height) << "font size " << c.fontSize;
    }
}

TEST_F(LabelTest, ColourFollowsThePaletteUntilOneIsDeclared) {
    label.resetDefaults();
    EXPECT_TRUE(Testing::ColorNear(label.textColor(), DarkTheme.text, 0));
    CurrentTheme = &LightTheme;
    EXPECT_TRUE(Testing::ColorNear(label.textColor(), LightTheme.text, 0)) << "read at draw time";

    LabelNode::Builder(nullptr, label).color(Color{1, 0, 0, 1});
    CurrentTheme = &DarkTheme;
    EXPECT_TRUE(Testing::ColorNear(label.textColor(), Color{1, 0, 0, 1}, 0));

    label.resetDefaults();
    EXPECT_FALSE(label.color.set) << "a build without a colour follows the palette again";
    EXPECT_TRUE(Testing::ColorNear(label.textColor(), DarkTheme.text, 0));
}

// ---- with a font ----

class LabelPixelTest : public Testing::RenderedWidgetTest {
protected:
    LabelNode label{"label"};
};

// The text box's offset from the baseline start moves the paint bounds, and
// so does the draw-time translation.
TEST_F(LabelPixelTest, PaintBoundsAreTheTextBoxAtTheTranslatedPosition) {
    label.resetDefaults();
    LabelNode::Builder(nullptr, label).position(30, 100).text("Hello").fontSize(36);
    label.primitive.translateX = 5;
    label.primitive.translateY = -4;
    const RectFrame box = label.layoutBounds();
    ASSERT_GT(box.width, 0.0f);
    EXPECT_LT(box.y, -20.0f) << "glyphs rise above the baseline";

    const RectFrame painted = label.paintBounds();
    EXPECT_FLOAT_EQ(painted.x, 35 + box.x);
    EXPECT_FLOAT_EQ(painted.y, 96 + box.y);
    EXPECT_FLOAT_EQ(painted.width, box.width);
    EXPECT_FLOAT_EQ(painted.height, box.height);
}

TEST_F(LabelPixelTest, DrawsInThePaletteTextColourOfTheMomentAndItsOpacity) {
    label.resetDefaults();
    LabelNode::Builder(nullptr, label).position(20, 100).text("HIH").fontSize(48);
    const Color grey{0.5f, 0.5f, 0.5f, 1};
    BeginFrame(grey);
    label.draw();
    auto pixels = ReadRegion(20, 60, 120, 50);
    EXPECT_TRUE(Testing::ColorNear(FarthestFrom(pixels, grey), DarkTheme.text, 0.03f));

    CurrentTheme = &LightTheme;
    BeginFrame(grey);
    label.draw();
    pixels = ReadRegion(20, 60, 120, 50);
    EXPECT_TRUE(Testing::ColorNear(FarthestFrom(pixels, grey), LightTheme.text, 0.03f));

    LabelNode::Builder(nullptr, label).opacity(0.0f);
    BeginFrame(grey);
    label.draw();
    EXPECT_EQ(CountNear(ReadRegion(20, 60, 120, 50), grey, Testing::kChannelStep), 120 * 50);
}

}  // namespace
}  // namespace KAVRYN
