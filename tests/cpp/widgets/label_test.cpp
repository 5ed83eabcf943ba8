/*
 * Tests LabelNode's layout, colour, drawing, block alignment, wrapping and text selection.
 * Fixtures without a font check measured bounds and palette colour; pixel fixtures draw the label,
 * read the window back and compare the ink against Renderer's text measures. The selection fixture
 * feeds synthetic pointer and key frames through update() and reads results from an installed
 * in-memory clipboard. Each case first calls resetDefaults() and then sets the label up through
 * LabelNode::Builder, so settings from an earlier case do not leak into the next.
 */
#include "widgets/label.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "input/platform_services.h"
#include "renderer/renderer.h"
#include "widget_test_support.h"

namespace KAVRYN {
namespace {

class LabelTest : public Testing::SyntheticInputTest {
protected:
    // One label is shared by every loop iteration, which is why each iteration resets it before
    // building.
    LabelNode label{"label"};
};

TEST_F(LabelTest, EmptyLabelTakesAOnePixelWideLine) {
    struct Case {
        float fontSize;
        float height;
    };
    // The expected heights are 0.8 of the font size with a floor of one pixel: 24 gives 19.2 and
    // 12 gives 9.6, while 1 (0.8) and 0 both give 1.0.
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
    // textColor() looks up CurrentTheme on each call, so switching the theme changes the answer
    // without rebuilding the label.
    EXPECT_TRUE(Testing::ColorNear(label.textColor(), LightTheme.text, 0)) << "read at draw time";

    // A declared colour wins over whichever theme is current, as the switch back to DarkTheme
    // shows.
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
    // Layout bounds are relative to the baseline start, so their y is negative for glyphs drawn
    // above it.
    const RectFrame box = label.layoutBounds();
    ASSERT_GT(box.width, 0.0f);
    EXPECT_LT(box.y, -20.0f) << "glyphs rise above the baseline";

    const RectFrame painted = label.paintBounds();
    // Worked example: x is 30 + 5 + box.x and y is 100 − 4 + box.y, so both the position and the
    // translation shift the box.
    EXPECT_FLOAT_EQ(painted.x, 35 + box.x);
    EXPECT_FLOAT_EQ(painted.y, 96 + box.y);
    EXPECT_FLOAT_EQ(painted.width, box.width);
    EXPECT_FLOAT_EQ(painted.height, box.height);
}

TEST_F(LabelPixelTest, DrawsInThePaletteTextColourOfTheMomentAndItsOpacity) {
    label.resetDefaults();
    LabelNode::Builder(nullptr, label).position(20, 100).text("HIH").fontSize(48);
    const Color grey{0.5f, 0.5f, 0.5f, 1};
    // A grey background lets either theme's text colour stand out; FarthestFrom then picks the
    // pixel least like grey, which should be solid glyph ink.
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
    // At zero opacity, all 120 × 50 pixels must stay within one channel step of the background.
    EXPECT_EQ(CountNear(ReadRegion(20, 60, 120, 50), grey, Testing::kChannelStep), 120 * 50);
}

// ---- text blocks ----

struct InkExtent {
    // The sentinels make the first inked pixel win every min and max; right stays at −1 only when
    // nothing was drawn.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // window pixels, right/bottom exclusive
    bool empty() const { return right < 0; }
};

class LabelBlockTest : public LabelPixelTest {
protected:
    const Color background{0, 0, 0, 1};

    // The pixels of the window that the label's drawing changed.
    InkExtent DrawAndFindInk() {
        BeginFrame(background);
        label.draw();
        const std::vector<Color> pixels = ReadRegion(0, 0, kWidth, kHeight);
        InkExtent ink;
        for (int row = 0; row < kHeight; ++row) {
            for (int x = 0; x < kWidth; ++x) {
                // Rows come bottom first.
                if (Testing::ColorDistance(pixels[static_cast<std::size_t>(row) * kWidth + x], background) < 0.3f) continue;
                // Flips the bottom-first row index into a top-down window y, matching the label's
                // position.
                const int y = kHeight - 1 - row;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x + 1);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
        }
        return ink;
    }
};

TEST_F(LabelBlockTest, AlignedTextSitsWhereItsMeasuresSay) {
    const std::string text = "Hello";
    const float scale = 24.0f / 24.0f;
    const float advance = Renderer::MeasureTextWidth(text, scale);
    const RectFrame glyphs = Renderer::MeasureTextBounds(text, scale);
    struct Case {
        TextAlign align;
        float share;  // of the room beside the text that lies left of it
    };
    for (const Case c : {Case{TextAlign::Left, 0.0f}, Case{TextAlign::Center, 0.5f}, Case{TextAlign::Right, 1.0f}}) {
        label.resetDefaults();
        LabelNode::Builder(nullptr, label).position(40, 40).size(300, 80).text(text).fontSize(24).align(c.align);
        const InkExtent ink = DrawAndFindInk();
        ASSERT_FALSE(ink.empty());
        // Worked example for Center: the pen starts at 40 + (300 − advance) × 0.5, and the ink
        // begins glyphs.x past the pen. The 1.5 px tolerance allows for rounding at the ink edges.
        const float penX = 40 + (300 - advance) * c.share;
        EXPECT_NEAR(ink.left, penX + glyphs.x, 1.5) << "share " << c.share;
        EXPECT_NEAR(ink.right, penX + glyphs.x + glyphs.width, 1.5) << "share " << c.share;
    }
}

TEST_F(LabelBlockTest, VerticalAlignmentPlacesTheLinesInTheBox) {
    std::vector<InkExtent> inks;
    for (const TextVAlign valign : {TextVAlign::Top, TextVAlign::Center, TextVAlign::Bottom}) {
        label.resetDefaults();
        LabelNode::Builder(nullptr, label).position(40, 40).size(300, 150).text("Hello").fontSize(24).valign(valign);
        inks.push_back(DrawAndFindInk());
        ASSERT_FALSE(inks.back().empty());
        EXPECT_GE(inks.back().top, 40);
        EXPECT_LE(inks.back().bottom, 190);
    }
    // The box spans y 40 to 190, so a centred line's ink midpoint should sit near 115.
    EXPECT_LT(inks[0].top - 40, 24) << "top: within the first line";
    EXPECT_NEAR((inks[1].top + inks[1].bottom) / 2.0f, 40 + 75, 6) << "centre";
    EXPECT_LT(190 - inks[2].bottom, 12) << "bottom: the baseline near the box's bottom";
}

TEST_F(LabelBlockTest, WrappedTextStaysInsideItsWidthAndKeepsEveryCharacter) {
    const std::string text = "Wrapped labels break at spaces, and long words like extraordinarily too.";
    label.resetDefaults();
    LabelNode::Builder(nullptr, label).position(30, 20).size(140, 0).text(text).fontSize(18).wrap(true);
    std::string joined;
    for (const LabelNode::PlacedLine& line : label.lines()) {
        // The lines are joined and then every space is removed, so spaces dropped at break points
        // don't count. Any other lost or repeated character, such as part of the long word, makes
        // the comparison fail.
        joined += label.lineText(line);
        // Each placed line, including pieces of a word broken mid-way, must end within the
        // declared 140 px width.
        EXPECT_LE(line.x + line.width, 140.0f + 1e-3f);
    }
    EXPECT_GE(label.lines().size(), 4u);
    std::string expected = text;
    expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    EXPECT_EQ(joined, expected);

    const InkExtent ink = DrawAndFindInk();
    EXPECT_GE(ink.left, 30);
    EXPECT_LE(ink.right, 170);
    EXPECT_GT(ink.bottom - ink.top, 3 * 18) << "several lines drawn";
    // With a declared height of 0, the width still equals the declared 140. The height must cover
    // everything drawn below the top edge at y 20.
    EXPECT_FLOAT_EQ(label.layoutBounds().width, 140.0f);
    EXPECT_GE(label.layoutBounds().height, static_cast<float>(ink.bottom - 20));
}

TEST_F(LabelBlockTest, MaxLinesCutsTheTextWithAnEllipsisInsideTheWidth) {
    label.resetDefaults();
    LabelNode::Builder(nullptr, label)
        .position(30, 20)
        .size(140, 0)
        .text("one two three four five six seven eight nine ten")
        .fontSize(18)
        .wrap(true)
        .maxLines(2);
    // Without the maxLines limit this text would need more lines, so exactly two means the rest
    // was cut off.
    ASSERT_EQ(label.lines().size(), 2u);
    const std::string last = label.lineText(label.lines().back());
    // The last line must end in the three-byte UTF-8 sequence that the test's name calls an
    // ellipsis.
    EXPECT_EQ(last.substr(last.size() - 3), "\xE2\x80\xA6") << last;
    const InkExtent ink = DrawAndFindInk();
    EXPECT_LE(ink.right, 170);
}

// ---- selection ----

class LabelSelectionTest : public LabelPixelTest {
protected:
    void SetUp() override {
        LabelPixelTest::SetUp();
        // The selection cases use CJK text, so a font that covers it is registered; if that fails,
        // ASSERT stops the test before any case runs.
        ASSERT_TRUE(Renderer::RegisterFontSource("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 72.0f, true));
        InstallPlatformServices(&clipboard);
    }
    void TearDown() override {
        // The clipboard is uninstalled before the base teardown, so later tests do not write into
        // this fixture's member.
        InstallPlatformServices(nullptr);
        LabelPixelTest::TearDown();
    }

    void Declare(const std::string& text) {
        label.resetDefaults();
        LabelNode::Builder(nullptr, label).position(20, 100).text(text).fontSize(24).selectable(true);
    }
    // The window x of the pen after text.substr(0, bytes).
    float PenAfter(int bytes) const {
        // A scale of 1.0 is used because Declare sets font size 24, the size the measurements at
        // scale 1 correspond to.
        return 20 + Renderer::MeasureTextWidth(label.text.substr(0, static_cast<std::size_t>(bytes)), 1.0f);
    }
    // A drag from one x to another along the label's middle, a while after the last press.
    void Drag(float fromX, float toX) {
        // Advancing time keeps this press from pairing with the previous one as a double-click.
        State.time += 1.0;
        Testing::PressAt(fromX, 92);
        label.update();
        Testing::PointerAt(toX, 92);
        // The button is held again for the move frame, so the second update sees a drag rather
        // than a hover.
        State.mouseDown = true;
        label.update();
        Testing::Release();
        label.update();
    }
    void Click(float x) {
        Testing::PressAt(x, 92);
        label.update();
        Testing::Release();
        label.update();
    }
    void Ctrl(int key) {
        // Clearing frame input first stops a press from the last frame from repeating. The second
        // frame releases Control, so the next Ctrl call starts from a clean state.
        State.clearFrameInput();
        State.keys[Key::LeftControl] = true;
        State.keysPressed[key] = true;
        label.update();
        State.clearFrameInput();
        State.keys[Key::LeftControl] = false;
        label.update();
    }

    MemoryClipboard clipboard;
};

TEST_F(LabelSelectionTest, CopiesExactlyTheSelectedCharacters) {
    const std::string text = "ab 中文 cafe\xCC\x81 ok";  // CJK, and an e with a combining acute
    Declare(text);
    struct Case {
        const char* name;
        int endBytes;     // the drag ends a little right of this boundary
        float nudge;      // how far right, in px
        std::string copied;
    };
    // This is the byte offset just after the e and before its two-byte mark. The case expects the
    // selection to extend over the mark, giving cafe + 2 bytes.
    const int cafe = static_cast<int>(text.find("cafe")) + 4;  // between e and its mark
    const std::vector<Case> cases = {
        {"Latin", 2, 1, "ab"},
        {"into a CJK character's first half", 6, 3, "ab 中"},
        {"past the second CJK character", 9, 2, "ab 中文"},
        {"up to the mark: it comes along", cafe, 1, text.substr(0, cafe + 2)},
        {"the whole text", static_cast<int>(text.size()), 20, text},
    };
    for (const Case& c : cases) {
        // Resetting the clipboard before each case makes a missing copy show up as "unchanged"
        // instead of the previous result.
        clipboard.text = "unchanged";
        Drag(PenAfter(0) + 1, PenAfter(c.endBytes) + c.nudge);
        Ctrl(Key::C);
        EXPECT_EQ(clipboard.text, c.copied) << c.name;
    }
}

TEST_F(LabelSelectionTest, DoubleClickSelectsAWordAndCtrlASelectsAll) {
    Declare("path /srv/data 数据文件 end");
    const std::string& text = label.text;
    const int cjk = static_cast<int>(text.find("数据"));
    State.time = 5.0;
    // Two presses 0.2 s apart and one pixel apart inside the CJK run form a double-click, which
    // selects the whole run as one word.
    Click(PenAfter(cjk) + 4);
    State.time += 0.2;
    Click(PenAfter(cjk) + 5);
    Ctrl(Key::C);
    EXPECT_EQ(clipboard.text, "数据文件");

    Ctrl(Key::A);
    Ctrl(Key::C);
    EXPECT_EQ(clipboard.text, text);

    // A press elsewhere lets the selection go: Ctrl+C copies nothing more.
    clipboard.text = "kept";
    State.time += 1.0;
    // The press at x 380 lies past the text's end. It clears the selection, and after it neither
    // Ctrl+C nor Ctrl+A followed by Ctrl+C overwrites the clipboard.
    Click(380);
    Ctrl(Key::C);
    Ctrl(Key::A);
    Ctrl(Key::C);
    EXPECT_EQ(clipboard.text, "kept");
}

TEST_F(LabelSelectionTest, AnUnselectableLabelIgnoresThePointer) {
    label.resetDefaults();
    LabelNode::Builder(nullptr, label).position(20, 100).text("plain text").fontSize(24);
    clipboard.text = "kept";
    Drag(15, 150);
    Ctrl(Key::A);
    Ctrl(Key::C);
    EXPECT_EQ(clipboard.text, "kept");
    // Without selectable(true), the drag leaves the selection collapsed to a single point.
    EXPECT_EQ(label.selectionStart(), label.selectionEnd());
}

}  // namespace
}  // namespace KAVRYN
