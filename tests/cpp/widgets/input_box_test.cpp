// The text input box driven frame by frame through a synthetic State, with a
// real font so that widths, wrapping, scrolling and hit tests use true glyph
// advances. Expected widths are measured independently with the renderer.
//
// ---- sections ----
// editing table
// wrapping and scrolling
// undo history
// callbacks, declaration and focus
// drawing
// randomised editing
#include "widgets/input_box.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <deque>
#include <string>
#include <vector>

#include "context/ui_context.h"
#include "widget_test_support.h"
#include "widgets/checkbox.h"
#include "widgets/switch.h"

namespace KAVRYN {
namespace {

using Testing::PointerAt;
using Testing::PressAt;
using Testing::Release;

// The tests derive their geometry from this origin. The text area starts 10 px right of kBoxX, so
// a 220 px box leaves 200 px for text and a 200 px box leaves 180.
constexpr float kBoxX = 20.0f;
constexpr float kBoxY = 20.0f;
// Given to the renderer as a scale of kFontSize / 24. The multi-line tests use it for a line
// height of max(1.35 × 20, 8 + 20) = 28 px.
constexpr float kFontSize = 20.0f;

// Width of a run as the box measures it: a space is 0.3 of the font size,
// which is also what the renderer gives a space.
float Width(const std::string& s) { return Renderer::MeasureTextWidth(s, kFontSize / 24.0f); }

// Splits on '\n' only. An empty text gives one empty line, and a trailing break gives a trailing
// empty line, so "a\n" becomes {"a", ""}.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') lines.emplace_back();
        else lines.back() += c;
    }
    return lines;
}

// Uses the window of the current GL context. If no context is current, GLFW has no window to store
// the string in.
void SetClipboard(const std::string& s) { glfwSetClipboardString(glfwGetCurrentContext(), s.c_str()); }

std::string Clipboard() {
    // glfwGetClipboardString returns null when there is nothing to read. The empty string takes
    // its place so that comparisons need no null check.
    const char* s = glfwGetClipboardString(glfwGetCurrentContext());
    return s ? s : "";
}

// One input frame: `pressed` keys go down (and are held), `held` keys are
// held, `typed` arrives as text. A second frame follows in which every key is
// up again, as the host would deliver the releases.
void KeyFrame(InputBoxNode& box, std::initializer_list<int> pressed, std::initializer_list<int> held = {},
              const std::string& typed = "") {
    // Clearing first drops the previous frame's pressed keys and text, so only this call's input
    // is seen. Held keys are set before pressed ones, and a pressed key sets both its down flag
    // and its edge flag.
    State.clearFrameInput();
    std::fill(std::begin(State.keys), std::end(State.keys), false);
    for (int key : held) State.keys[key] = true;
    for (int key : pressed) State.keys[key] = State.keysPressed[key] = true;
    State.textInput = typed;
    box.update();
    // The release frame matters for edge-triggered shortcuts. Without a frame with the key up, the
    // next tap of the same key would look like a held repeat, as the Ctrl+Z hold test shows.
    State.clearFrameInput();
    std::fill(std::begin(State.keys), std::end(State.keys), false);
    box.update();
}

// The helpers differ only in which modifiers are held during the press frame. Type presses no key
// and delivers the whole string as typed text in one frame.
void Tap(InputBoxNode& box, int key) { KeyFrame(box, {key}); }
void ShiftTap(InputBoxNode& box, int key) { KeyFrame(box, {key}, {Key::LeftShift}); }
void Ctrl(InputBoxNode& box, int key) { KeyFrame(box, {key}, {Key::LeftControl}); }
void CtrlShift(InputBoxNode& box, int key) { KeyFrame(box, {key}, {Key::LeftControl, Key::LeftShift}); }
void Type(InputBoxNode& box, const std::string& s) { KeyFrame(box, {}, {}, s); }

// Each test reuses the single box member. MakeBox resets it, so the cases of a table can run one
// after another on the same node.
class InputBoxTest : public Testing::RenderedWidgetTest {
protected:
    // A box at (20, 20), focused by a press at its left edge (caret at 0).
    void MakeBox(bool multiline, float width = 220.0f, float height = 36.0f) {
        // resetDefaults clears declared state, callbacks included, before the builder sets
        // geometry and mode. Without it, one table case would leak its text or callbacks into the
        // next.
        box.resetDefaults();
        InputBoxNode::Builder(nullptr, box).position(kBoxX, kBoxY).size(width, height).multiline(multiline);
        Focus();
    }
    void Focus() {
        // The press lands 1 px inside the box's corner, left of all text, so the caret goes to 0.
        // The release frame ends the press, so no drag is left running.
        PressAt(kBoxX + 1.0f, kBoxY + 1.0f);
        box.update();
        Release();
        box.update();
    }
    // Declares a text and caret as an application would before editing.
    void Declare(const std::string& text, int cursor) { Declare(text, cursor, cursor, cursor); }
    // Writes the fields directly, bypassing the builder and the undo history. The history
    // therefore still holds whatever state it had before this call.
    void Declare(const std::string& text, int cursor, int anchor, int head) {
        box.text = text;
        box.cursor = cursor;
        // The drag anchor is set together with the selection anchor so that both start from the
        // declared value.
        box.selectionAnchor = box.dragAnchor = anchor;
        box.selectionHead = head;
    }

    InputBoxNode box{"box"};
};

// ---- editing table ----

struct EditCase {
    // Printed through SCOPED_TRACE, so a failing expectation names its case.
    const char* name;
    bool multiline;
    // Box height in px. The case "a 56 px box pastes a line break" shows that a box this tall
    // keeps pasted breaks even with multiline false.
    float height;
    std::string text;
    // Byte offsets into text, applied through Declare before the steps run.
    int cursor, anchor, head;
    // Input frames applied to the focused box. The expected values are checked only after all of
    // them have run.
    std::function<void(InputBoxNode&)> steps;
    std::string expectedText;
    int expectedCursor, expectedAnchor, expectedHead;
};

TEST_F(InputBoxTest, EditTable) {
    // A four-byte UTF-8 sequence, so a caret after it sits four bytes further on: with "a" + emoji
    // + "b" and the caret at 1, Right moves it to 1 + 4 = 5.
    const std::string emoji = "\xF0\x9F\x98\x80";
    // In the repaired paste, each of the four bytes between "a" and "b" becomes one three-byte
    // sequence, so the caret ends at 1 + 4 × 3 + 1 = 14. In cut-then-paste, cutting 0..6 leaves
    // "world", End moves to 5, and the paste gives "worldhello " with the caret at 11.
    const EditCase cases[] = {
        {"typing a two-byte character then Left lands on 0", false, 36, "", 0, 0, 0,
         [](InputBoxNode& b) { Type(b, "\xC3\xA9"); Tap(b, Key::Left); }, "\xC3\xA9", 0, 0, 0},
        {"Backspace removes both bytes of the character", false, 36, "", 0, 0, 0,
         [](InputBoxNode& b) { Type(b, "\xC3\xA9"); Tap(b, Key::Backspace); }, "", 0, 0, 0},
        {"Right steps over a four-byte character", false, 36, "a" + emoji + "b", 1, 1, 1,
         [](InputBoxNode& b) { Tap(b, Key::Right); }, "a" + emoji + "b", 5, 5, 5},
        {"Delete removes the whole character after the caret", false, 36, "a\xE2\x82\xAC" "b", 1, 1, 1,
         [](InputBoxNode& b) { Tap(b, Key::Delete); }, "ab", 1, 1, 1},
        {"Backspace at 0 and Delete at the end change nothing", false, 36, "ab", 0, 0, 0,
         [](InputBoxNode& b) { Tap(b, Key::Backspace); Tap(b, Key::End); Tap(b, Key::Delete); }, "ab", 2, 2, 2},
        {"single-line Home goes to 0", false, 36, "ab\ncd", 4, 4, 4, [](InputBoxNode& b) { Tap(b, Key::Home); },
         "ab\ncd", 0, 0, 0},
        {"single-line End goes to the length", false, 36, "ab\ncd", 1, 1, 1, [](InputBoxNode& b) { Tap(b, Key::End); },
         "ab\ncd", 5, 5, 5},
        {"multi-line Home goes to the line start", true, 120, "ab\ncd\nef", 4, 4, 4,
         [](InputBoxNode& b) { Tap(b, Key::Home); }, "ab\ncd\nef", 3, 3, 3},
        {"multi-line End goes to the line end", true, 120, "ab\ncd\nef", 3, 3, 3,
         [](InputBoxNode& b) { Tap(b, Key::End); }, "ab\ncd\nef", 5, 5, 5},
        {"Shift+Left twice selects backwards", false, 36, "abc", 3, 3, 3,
         [](InputBoxNode& b) { ShiftTap(b, Key::Left); ShiftTap(b, Key::Left); }, "abc", 1, 3, 1},
        {"Left without Shift collapses the selection", false, 36, "abc", 3, 0, 3,
         [](InputBoxNode& b) { Tap(b, Key::Left); }, "abc", 2, 2, 2},
        {"typing replaces a Shift+End selection", false, 36, "hello world", 6, 6, 6,
         [](InputBoxNode& b) { ShiftTap(b, Key::End); Type(b, "there"); }, "hello there", 11, 11, 11},
        {"Ctrl+A then typing replaces everything", false, 36, "abc", 1, 1, 1,
         [](InputBoxNode& b) { Ctrl(b, Key::A); Type(b, "x"); }, "x", 1, 1, 1},
        {"Ctrl+A selects all", false, 36, "abc", 1, 1, 1, [](InputBoxNode& b) { Ctrl(b, Key::A); }, "abc", 3, 0, 3},
        {"Backspace erases a selection", false, 36, "abcdef", 4, 1, 4,
         [](InputBoxNode& b) { Tap(b, Key::Backspace); }, "aef", 1, 1, 1},
        {"Delete erases a backwards selection", false, 36, "abcdef", 1, 4, 1,
         [](InputBoxNode& b) { Tap(b, Key::Delete); }, "aef", 1, 1, 1},
        {"single-line paste drops CR LF", false, 36, "", 0, 0, 0,
         [](InputBoxNode& b) { SetClipboard("a\r\nb"); Ctrl(b, Key::V); }, "ab", 2, 2, 2},
        {"a paste that is not valid UTF-8 is repaired", false, 36, "", 0, 0, 0,
         [](InputBoxNode& b) { SetClipboard("a\x94\xed\xa0\x80" "b"); Ctrl(b, Key::V); },
         "a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" "b", 14, 14, 14},
        {"a 56 px box pastes a line break", false, 56, "", 0, 0, 0,
         [](InputBoxNode& b) { SetClipboard("a\r\nb"); Ctrl(b, Key::V); }, "a\nb", 3, 3, 3},
        {"typed CR becomes a line break in multi-line mode", true, 120, "", 0, 0, 0,
         [](InputBoxNode& b) { Type(b, "x\ry"); }, "x\ny", 3, 3, 3},
        {"typed line breaks are dropped in single-line mode", false, 36, "", 0, 0, 0,
         [](InputBoxNode& b) { Type(b, "x\r\ny"); }, "xy", 2, 2, 2},
        {"cut then paste moves text", false, 36, "hello world", 6, 0, 6,
         [](InputBoxNode& b) { Ctrl(b, Key::X); Tap(b, Key::End); Ctrl(b, Key::V); }, "worldhello ", 11, 11, 11},
        {"Enter inserts a break in multi-line mode", true, 120, "ab", 1, 1, 1,
         [](InputBoxNode& b) { Tap(b, Key::Enter); }, "a\nb", 2, 2, 2},
        {"keypad Enter inserts a break too", true, 120, "ab", 1, 1, 1,
         [](InputBoxNode& b) { Tap(b, Key::KeypadEnter); }, "a\nb", 2, 2, 2},
        {"Enter changes nothing in single-line mode", false, 36, "ab", 1, 1, 1,
         [](InputBoxNode& b) { Tap(b, Key::Enter); }, "ab", 1, 1, 1},
        {"Ctrl+Enter submits a multi-line box unchanged", true, 120, "ab", 1, 1, 1,
         [](InputBoxNode& b) { Ctrl(b, Key::Enter); }, "ab", 1, 1, 1},
        {"Shift+Down extends to the next line", true, 120, "abc\nabc", 1, 1, 1,
         [](InputBoxNode& b) { ShiftTap(b, Key::Down); }, "abc\nabc", 5, 1, 5},
        {"Up on the first line keeps the column", true, 120, "abc\nabc", 2, 2, 2,
         [](InputBoxNode& b) { Tap(b, Key::Up); }, "abc\nabc", 2, 2, 2},
        {"Up and Down do nothing in single-line mode", false, 36, "abc", 1, 1, 1,
         [](InputBoxNode& b) { Tap(b, Key::Up); Tap(b, Key::Down); }, "abc", 1, 1, 1},
        {"Ctrl+C keeps the text and selection", false, 36, "abc", 2, 0, 2,
         [](InputBoxNode& b) { Ctrl(b, Key::C); }, "abc", 2, 0, 2},
    };
    // Every case rebuilds and refocuses the box, so the clipboard is the only state one case can
    // hand to the next. The paste cases set the clipboard themselves.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeBox(c.multiline, 220.0f, c.height);
        Declare(c.text, c.cursor, c.anchor, c.head);
        c.steps(box);
        // Anchor and head are checked separately from the caret. For "Shift+Left twice" the caret
        // is 1, the anchor 3 and the head 1: the selection runs backwards from where it began.
        EXPECT_EQ(box.text, c.expectedText);
        EXPECT_EQ(box.cursor, c.expectedCursor);
        EXPECT_EQ(box.selectionAnchor, c.expectedAnchor);
        EXPECT_EQ(box.selectionHead, c.expectedHead);
    }
}

TEST_F(InputBoxTest, UpAndDownKeepTheColumnAcrossAShortLine) {
    MakeBox(true, 220.0f, 120.0f);
    Declare("abcdef\nab\nabcdef", 5);
    // In "abcdef\nab\nabcdef" the lines start at 0, 7 and 10. From column 5, Down stops at the end
    // of "ab" (9), the next Down returns to column 5 (10 + 5 = 15), and the two Ups go back
    // through 9 to 5.
    const int expected[] = {9, 15, 9, 5};  // down to the short line's end, down to column 5, and back
    const int keys[] = {Key::Down, Key::Down, Key::Up, Key::Up};
    for (int i = 0; i < 4; ++i) {
        Tap(box, keys[i]);
        EXPECT_EQ(box.cursor, expected[i]) << "move " << i;
        // While vertical moves follow one another, preferredX holds the remembered column as an x
        // position. The value -1 means no column is remembered.
        EXPECT_GE(box.preferredX, 0.0f);
    }
    Tap(box, Key::Right);
    EXPECT_EQ(box.preferredX, -1.0f) << "a horizontal move forgets the column";
}

TEST_F(InputBoxTest, DeleteKeepsTheColumnButOtherMovesForgetIt) {
    // Every character is an "x", so columns are character counts.
    struct Case {
        const char* name;
        int key;
        int expectedAfterDown;
    } cases[] = {
        {"Delete leaves the caret in place", Key::Delete, 16 + 5},
        {"Backspace moves the caret", Key::Backspace, 9 + 1},
        {"Left moves the caret", Key::Left, 10 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeBox(true, 220.0f, 160.0f);
        Declare("xxxxxx\nxx\nxxxxxx\nxxxxxx", 5);
        Tap(box, Key::Down);  // to the short line's end, column 5 kept
        ASSERT_EQ(box.cursor, 9);
        Tap(box, c.key);
        Tap(box, Key::Down);
        EXPECT_EQ(box.cursor, c.expectedAfterDown);
    }
}

// ---- wrapping and scrolling ----

// Checks what typing one character per frame into a multi-line box must give:
// the typed text with some characters turned into or preceded by breaks, and
// every line as long as it can be.
void ExpectGreedyWrap(const std::string& typed, const std::string& wrapped, float available, bool breaksAtSpaces) {
    const std::vector<std::string> lines = SplitLines(wrapped);
    // With only one line, the checks below would pass without any wrapping having happened.
    ASSERT_GT(lines.size(), 1u) << "the text should have wrapped";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i) + ": \"" + lines[i] + "\"");
        // Each line must fit the available width. The 1e-3 allows for float rounding between the
        // two measurements.
        EXPECT_LE(Width(lines[i]), available + 1e-3f);
        if (i + 1 == lines.size()) break;
        const std::string& next = lines[i + 1];
        // Each break is checked for greed. With word wrapping, the next line's first word plus the
        // joining space must not have fitted on this line; with character breaks, the next single
        // character must not have. A break placed too early fails.
        if (breaksAtSpaces) {
            EXPECT_NE(lines[i].back(), ' ');
            EXPECT_NE(next.front(), ' ');
            // When the next line has no space, find returns npos and substr takes the whole line
            // as its first word.
            EXPECT_GT(Width(lines[i] + " " + next.substr(0, next.find(' '))), available)
                << "the next word would have fitted";
        } else {
            EXPECT_GT(Width(lines[i] + next.substr(0, 1)), available) << "the next character would have fitted";
        }
    }
    // Undoes the wrap. A word break replaced a space with '\n', so it turns back into a space; a
    // character break was inserted, so it is removed. A dropped or added character then fails the
    // comparison with typed.
    std::string rejoined = wrapped;
    if (breaksAtSpaces) std::replace(rejoined.begin(), rejoined.end(), '\n', ' ');
    else rejoined.erase(std::remove(rejoined.begin(), rejoined.end(), '\n'), rejoined.end());
    EXPECT_EQ(rejoined, typed);
}

TEST_F(InputBoxTest, TypingPastTheEdgeBreaksAtTheLastSpace) {
    MakeBox(true, 200.0f, 200.0f);
    const std::string typed = "the quick brown fox jumps over the lazy dog and keeps on running far away";
    // One character per frame, so the box must wrap as each character crosses the edge rather than
    // wrapping a whole string at once.
    for (char c : typed) Type(box, std::string(1, c));
    ExpectGreedyWrap(typed, box.text, 180.0f, true);
    // The caret stays at the end even though breaks were inserted or swapped in before it.
    EXPECT_EQ(box.cursor, static_cast<int>(box.text.size()));
}

TEST_F(InputBoxTest, ALongWordIsBrokenWhereItOverflows) {
    MakeBox(true, 200.0f, 200.0f);
    const std::string typed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (char c : typed) Type(box, std::string(1, c));
    ExpectGreedyWrap(typed, box.text, 180.0f, false);
    EXPECT_EQ(box.cursor, static_cast<int>(box.text.size()));
}

TEST_F(InputBoxTest, NarrowMultiLineBoxDoesNotWrap) {
    MakeBox(true, 44.0f, 120.0f);  // 24 px available: too narrow to wrap
    for (char c : std::string("abcdefgh ijk")) Type(box, std::string(1, c));
    EXPECT_EQ(box.text, "abcdefgh ijk");
}

TEST_F(InputBoxTest, SingleLineScrollKeepsTheCaretVisible) {
    MakeBox(false);
    std::string typed;
    // The alphabet repeats over 60 one-byte characters, so the text grows well past the 200 px
    // visible width.
    for (int i = 0; i < 60; ++i) {
        typed += static_cast<char>('a' + i % 26);
        Type(box, typed.substr(typed.size() - 1));
        // The caret's x measured from the first visible pixel of text. It must never be negative,
        // or the caret would sit left of the text area.
        const float caret = Width(typed) - box.scrollX;  // caret x from the visible text start
        EXPECT_GE(caret, -1e-3f) << "after " << typed.size() << " characters";
        // A text that fits is not scrolled; a wider one keeps 10 px to spare.
        if (Width(typed) <= 200.0f) EXPECT_EQ(box.scrollX, 0.0f);
        else EXPECT_LE(caret, 190.0f + 1e-3f) << "after " << typed.size() << " characters";
    }
    ASSERT_EQ(box.text, typed);
    // After 60 characters the scroll is positive and at most the overflow plus the 10 px margin.
    EXPECT_GT(box.scrollX, 0.0f);
    EXPECT_LE(box.scrollX, Width(typed) - 200.0f + 10.0f + 1e-3f);

    Tap(box, Key::Home);
    EXPECT_EQ(box.cursor, 0);
    EXPECT_EQ(box.scrollX, 0.0f);

    Tap(box, Key::End);
    // End places the caret at 190 px, the 200 px text width less the 10 px margin.
    EXPECT_NEAR(Width(typed) - box.scrollX, 190.0f, 1e-2f) << "End scrolls the caret to the right margin";
    // Thirty Lefts over one-byte characters leave the caret at offset 30, so substr(0, 30)
    // measures the caret's x.
    for (int i = 0; i < 30; ++i) Tap(box, Key::Left);
    const float caret = Width(typed.substr(0, 30)) - box.scrollX;
    EXPECT_GE(caret, -1e-3f);
    EXPECT_LE(caret, 190.0f + 1e-3f);
}

// The application may declare a shorter text after the box scrolled (clearing
// it on Enter, say): the next update must not keep the old scroll, or the
// caret and text are drawn left of the box and presses land on wrong offsets.
TEST_F(InputBoxTest, ScrollFollowsAShorterDeclaredText) {
    std::string typed;
    for (int i = 0; i < 60; ++i) typed += static_cast<char>('a' + i % 26);
    struct Case {
        const char* name;
        std::string declared;
    } cases[] = {
        {"cleared", ""},
        {"short enough to fit", "abc"},
        {"shorter but still too wide", typed.substr(0, 40)},
    };
    // The x where text starts inside the box: the box origin plus its 10 px padding.
    const float left = kBoxX + 10.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeBox(false);
        for (char ch : typed) Type(box, std::string(1, ch));
        ASSERT_GT(box.scrollX, 0.0f);

        // Assigned directly and followed by one frame with no input, as a rebuild would do. The
        // cursor and scroll left over from the 60-character text must be clamped by this update.
        box.text = c.declared;  // a new composition declares the text
        State.clearFrameInput();
        box.update();
        const float width = Width(c.declared);
        if (width <= 200.0f) {
            EXPECT_EQ(box.scrollX, 0.0f) << "a text that fits is not scrolled";
        } else {
            EXPECT_GE(box.scrollX, 0.0f);
            EXPECT_LE(box.scrollX, width - 200.0f + 10.0f + 1e-3f);
            // The cursor may have been clamped to the shorter text. Measuring the prefix up to it
            // gives its x in text coordinates.
            const float caret = Width(c.declared.substr(0, static_cast<std::size_t>(box.cursor))) - box.scrollX;
            EXPECT_GE(caret, -1e-3f);
            EXPECT_LE(caret, 190.0f + 1e-3f) << "the caret stays inside the box";
        }

        // A press just inside the text start hits the first visible character.
        const float visibleStart = width <= 200.0f ? 0.0f : box.scrollX;
        PressAt(left + 1.0f, kBoxY + 18.0f);
        box.update();
        Release();
        box.update();
        // Measures a byte range the same way the box measures text, for OffsetAtX.
        const auto charWidth = [](const std::string& s, int b, int e) {
            return Width(s.substr(static_cast<std::size_t>(b), static_cast<std::size_t>(e - b)));
        };
        // The press is 1 px into the text area, which in text coordinates is visibleStart + 1.
        // OffsetAtX with that x gives the offset a correct hit test must return.
        EXPECT_EQ(box.cursor, TextEdit::OffsetAtX(c.declared, 0, static_cast<int>(c.declared.size()),
                                                  1.0f + visibleStart, charWidth))
            << "a press hits the character under the pointer";
        EXPECT_EQ(box.selectionAnchor, box.selectionHead) << "a plain click selects nothing";
    }
}

// A click in the padding of a text that overflows scrolls the caret into view;
// the scroll must not turn the click into a selection.
TEST_F(InputBoxTest, AClickThatScrollsSelectsNothing) {
    std::string typed;
    for (int i = 0; i < 60; ++i) typed += static_cast<char>('a' + i % 26);
    const float left = kBoxX + 10.0f;
    struct Case {
        const char* name;
        int key;                  // where the caret and scroll are before the click
        std::vector<float> xs;    // click x relative to the text start
    } cases[] = {
        {"right padding, scrolled to the start", Key::Home, {191.0f, 194.0f, 197.0f, 200.0f, 203.0f, 206.0f}},
        {"left padding, scrolled to the end", Key::End, {-1.0f, -3.0f, -5.0f, -7.0f, -9.0f}},
    };
    // Counts the clicks that changed the scroll. The final check fails if, with this font, no
    // click in the cases scrolls at all.
    int scrolled = 0;
    for (const Case& c : cases) {
        for (float x : c.xs) {
            SCOPED_TRACE(std::string(c.name) + ", click at " + std::to_string(x));
            MakeBox(false);
            for (char ch : typed) Type(box, std::string(1, ch));
            Tap(box, c.key);
            const float scrollBefore = box.scrollX;
            // In the Home case, x from 191 to 206 lies past the 190 px caret margin, and x at 200
            // or more lies in the right padding. In the End case, negative x lies in the left
            // padding.
            PressAt(left + x, kBoxY + 18.0f);
            box.update();
            Release();
            box.update();
            scrolled += box.scrollX != scrollBefore ? 1 : 0;
            EXPECT_EQ(box.selectionAnchor, box.selectionHead);
            EXPECT_EQ(box.cursor, box.selectionHead);
            // After the release no drag may be left running, or the next pointer move would extend
            // a selection.
            EXPECT_FALSE(box.dragging);
        }
    }
    EXPECT_GT(scrolled, 0) << "no click scrolled: the cases test nothing";
}

TEST_F(InputBoxTest, HitTestFollowsCharacterMidpoints) {
    MakeBox(false);
    Declare("hello", 0);
    const float left = kBoxX + 10.0f;
    const float before = Width("he");
    const float l = Width("l");
    // "he" ends where the first "l" begins. 0.4 of that "l" falls before its midpoint and gives 2;
    // 0.6 falls after it and gives 3.
    EXPECT_EQ(box.hitTestCursor(left + before + 0.4f * l, kBoxY + 18.0f), 2);
    EXPECT_EQ(box.hitTestCursor(left + before + 0.6f * l, kBoxY + 18.0f), 3);
    // Points far outside the text are clamped to the first and last offsets.
    EXPECT_EQ(box.hitTestCursor(left - 50.0f, kBoxY + 18.0f), 0);
    EXPECT_EQ(box.hitTestCursor(left + 500.0f, kBoxY + 18.0f), 5);

    MakeBox(true, 220.0f, 200.0f);
    Declare("abc\nde\nfgh", 0);
    // max(27, 28) = 28 px per line.
    const float lineHeight = std::max(1.35f * kFontSize, 8.0f + kFontSize);
    const float row1 = kBoxY + 10.0f + 1.5f * lineHeight;
    EXPECT_EQ(box.hitTestCursor(left + Width("d") + 0.6f * Width("e"), row1), 6);
    EXPECT_EQ(box.hitTestCursor(left + 500.0f, row1), 6) << "past the end of a line: its end";
    EXPECT_EQ(box.hitTestCursor(left + 0.6f * Width("a"), kBoxY - 40.0f), 1) << "above the text: line 0";
    EXPECT_EQ(box.hitTestCursor(left + 0.6f * Width("f"), kBoxY + 190.0f), 8) << "below the text: the last line";
}

// ---- undo history ----

TEST_F(InputBoxTest, OnlyTheLast160StatesCanBeRestored) {
    MakeBox(false);
    // Each frame's typing adds one history entry. With room for only 160, the states from the
    // earliest edits are dropped.
    for (int i = 0; i < 200; ++i) Type(box, "a");
    ASSERT_EQ(box.text.size(), 200u);
    EXPECT_EQ(box.undoHistory.size(), 160u);

    int undone = 0;
    for (int i = 0; i < 250; ++i) {
        const std::string before = box.text;
        Ctrl(box, Key::Z);
        undone += box.text != before ? 1 : 0;
    }
    // The 160 entries hold 41 to 200 a's. The undos step the index from 159 to 0, which is 159
    // changes; the other 91 presses find nothing left to undo.
    EXPECT_EQ(undone, 159);
    EXPECT_EQ(box.text, std::string(41, 'a'));
    EXPECT_EQ(box.undoHistory.index(), 0);

    // Redo walks the index back to 159 and restores the caret saved with that entry.
    for (int i = 0; i < 200; ++i) Ctrl(box, Key::Y);
    EXPECT_EQ(box.text, std::string(200, 'a'));
    EXPECT_EQ(box.cursor, 200);
}

TEST_F(InputBoxTest, UndoThenANewEditDropsTheRedoBranch) {
    MakeBox(false);
    std::vector<std::string> changes;
    // Records every reported text, including those produced by undo and redo.
    box.onChange = [&](const std::string& text) { changes.push_back(text); };
    Type(box, "a");
    Type(box, "b");
    Type(box, "c");
    Ctrl(box, Key::Z);
    EXPECT_EQ(box.text, "ab");
    EXPECT_EQ(box.cursor, 2);
    CtrlShift(box, Key::Z);
    EXPECT_EQ(box.text, "abc") << "Ctrl+Shift+Z redoes";
    Ctrl(box, Key::Z);
    Type(box, "x");
    EXPECT_EQ(box.text, "abx");
    Ctrl(box, Key::Y);
    CtrlShift(box, Key::Z);
    EXPECT_EQ(box.text, "abx") << "nothing left to redo";
    Ctrl(box, Key::Z);
    EXPECT_EQ(box.text, "ab");
    Ctrl(box, Key::Z);
    EXPECT_EQ(box.text, "a");
    // The "abx" edit dropped "abc" from the history. The Ctrl+Y and Ctrl+Shift+Z after it
    // therefore report nothing, and the two last undos step back through "ab" and "a".
    EXPECT_EQ(changes, (std::vector<std::string>{"a", "ab", "abc", "ab", "abc", "ab", "abx", "ab", "a"}));
}

TEST_F(InputBoxTest, HoldingCtrlZUndoesOncePerPressOfZ) {
    MakeBox(false);
    Type(box, "a");
    Type(box, "b");
    Type(box, "c");
    // One update with no release frame, so the test decides exactly when Z goes up.
    auto frame = [&](bool zDown, bool zPressed) {
        State.clearFrameInput();
        std::fill(std::begin(State.keys), std::end(State.keys), false);
        State.keys[Key::LeftControl] = true;
        State.keys[Key::Z] = zDown;
        State.keysPressed[Key::Z] = zPressed;
        box.update();
    };
    frame(true, true);
    EXPECT_EQ(box.text, "ab");
    // keysPressed is set again on each frame, as host auto-repeat sets it. While Z stays down, no
    // further undo happens.
    for (int i = 0; i < 5; ++i) frame(true, true);  // auto-repeat while held
    EXPECT_EQ(box.text, "ab");
    // A frame with Z up re-arms undo, so the next press undoes again.
    frame(false, false);  // Z released, Ctrl still held
    frame(true, true);
    EXPECT_EQ(box.text, "a");
}

TEST_F(InputBoxTest, TypedTextRightAfterAShortcutIsIgnored) {
    MakeBox(false);
    Declare("abc", 3);
    // One update per call. With ctrlA, Ctrl is held and A is pressed in the same frame as the
    // typed text.
    auto frame = [&](bool ctrlA, const std::string& typed) {
        State.clearFrameInput();
        std::fill(std::begin(State.keys), std::end(State.keys), false);
        if (ctrlA) State.keys[Key::LeftControl] = State.keys[Key::A] = State.keysPressed[Key::A] = true;
        State.textInput = typed;
        box.update();
    };
    frame(true, "z");
    EXPECT_EQ(box.text, "abc") << "no typing while Ctrl is held";
    // After the shortcut frame the guard is 2. The next frame drops typed text without consuming
    // it, so State.freeText still offers it; the frame after that accepts text.
    EXPECT_EQ(box.shortcutTextGuard, 2);
    frame(false, "q");
    EXPECT_EQ(box.text, "abc") << "the frame after a shortcut ignores typed text";
    EXPECT_EQ(State.freeText(), "q") << "ignored text is not consumed";
    frame(false, "r");
    // The Ctrl+A selection is still active, so "r" replaces all three characters.
    EXPECT_EQ(box.text, "r") << "typing replaces the selection again";
    EXPECT_TRUE(State.freeText().empty()) << "typed text is consumed by the box";
}

TEST_F(InputBoxTest, TheShortcutGuardEndsWithTheFocus) {
    MakeBox(false);
    Declare("abc", 3);
    // Ctrl+A pressed and released within one frame; frames come only with
    // input, so none follows before the box is left.
    State.clearFrameInput();
    // Pressed flags with no held keys: Ctrl and A went down and up within this one frame.
    State.keysPressed[Key::LeftControl] = State.keysPressed[Key::A] = true;
    box.update();
    ASSERT_EQ(box.shortcutTextGuard, 2);
    // x = kBoxX + 400 lies outside the 220 px box, so this press unfocuses it.
    PressAt(kBoxX + 400.0f, kBoxY + 1.0f);
    box.update();
    Release();
    box.update();
    ASSERT_FALSE(box.focused);
    // A click back on the box with a character typed in the same frame.
    State.clearFrameInput();
    // The refocusing press at the left edge puts the caret at 0, so x lands before "abc". A guard
    // still counting from the shortcut would have dropped it.
    PressAt(kBoxX + 1.0f, kBoxY + 1.0f);
    State.textInput = "x";
    box.update();
    EXPECT_TRUE(box.focused);
    EXPECT_EQ(box.text, "xabc") << "the first character typed after focusing again is kept";
}

// ---- callbacks, declaration and focus ----

TEST_F(InputBoxTest, EnterSubmitsSingleLineAndBreaksMultiLine) {
    int enters = 0;
    std::vector<std::string> changes;
    MakeBox(false);
    box.onEnter = [&] { ++enters; };
    box.onChange = [&](const std::string& text) { changes.push_back(text); };
    Declare("ab", 2);
    // Single-line Enter calls onEnter and leaves the text alone, so onChange is not called.
    Tap(box, Key::Enter);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(box.text, "ab");
    EXPECT_TRUE(changes.empty());

    // MakeBox resets the callbacks, so they are set again. enters keeps counting from the first
    // half.
    MakeBox(true, 220.0f, 120.0f);
    box.onEnter = [&] { ++enters; };
    box.onChange = [&](const std::string& text) { changes.push_back(text); };
    Declare("ab", 2);
    Tap(box, Key::Enter);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(changes, (std::vector<std::string>{"ab\n"}));
    Ctrl(box, Key::Enter);
    EXPECT_EQ(enters, 2) << "Ctrl+Enter submits a multi-line box";
    EXPECT_EQ(box.text, "ab\n");
}

TEST_F(InputBoxTest, DeclaredTextIsResetByEveryBuildButTheHistoryRemains) {
    std::string reported;
    auto declare = [&](const std::string& text) {
        // Reset to the seed before each build, as for a fresh composition. Two builds with the
        // same setters in the same order then give the same signature.
        box.contentSignature = kSignatureSeed;
        box.resetDefaults();
        InputBoxNode::Builder(nullptr, box)
            .position(kBoxX, kBoxY)
            .text(text)
            .placeholder("hint")
            .fontSize(kFontSize)
            .multiline(false)
            .onChange([&](const std::string& t) { reported = t; });
    };
    declare("abc");
    const std::uint64_t signature = box.contentSignature;
    Focus();
    Tap(box, Key::End);
    Type(box, "d");
    EXPECT_EQ(reported, "abcd");

    declare("abc");
    EXPECT_EQ(box.contentSignature, signature) << "callbacks do not enter the signature";
    EXPECT_EQ(box.text, "abc");
    // The caret was at 4 after "d" was typed. This update clamps it to 3, the length of the
    // declared "abc".
    box.update();
    EXPECT_EQ(box.cursor, 3) << "the caret is clamped to the declared text";
    EXPECT_EQ(box.undoHistory.current()->text, "abcd");
    EXPECT_TRUE(box.focused) << "focus survives builds";

    box.contentSignature = kSignatureSeed;
    box.resetDefaults();
    EXPECT_FALSE(box.onChange);
    EXPECT_TRUE(box.text.empty());
    // resetDefaults restores 220 × 36, the same size MakeBox uses by default.
    EXPECT_EQ(box.primitive.width, 220.0f);
    EXPECT_EQ(box.primitive.height, 36.0f);
    // The same values with placeholder set before text. The signature changes, so it depends on
    // the order of the setters as well as their values.
    InputBoxNode::Builder(nullptr, box).placeholder("hint").text("abc").fontSize(kFontSize).multiline(false);
    EXPECT_NE(box.contentSignature, signature) << "the order of the setters matters";
}

TEST_F(InputBoxTest, FocusFollowsPressesAndDragSelects) {
    MakeBox(false);
    Declare("hello world", 0);
    EXPECT_TRUE(box.focused);
    EXPECT_TRUE(box.wantsContinuousUpdate());

    const float left = kBoxX + 10.0f;
    // The press lands 1 px into the text area, so the caret goes to 0 and a drag begins.
    PressAt(left + 1.0f, kBoxY + 18.0f);
    box.update();
    EXPECT_EQ(box.cursor, 0);
    EXPECT_TRUE(box.dragging);
    // The pointer sits 1 px past "hello". With the button still down, the head follows it to
    // offset 5 while the anchor stays at 0.
    PointerAt(left + Width("hello") + 1.0f, kBoxY + 18.0f);
    State.mouseDown = true;
    box.update();
    EXPECT_EQ(box.selectionAnchor, 0);
    EXPECT_EQ(box.selectionHead, 5);
    EXPECT_EQ(box.cursor, 5);
    Release();
    box.update();
    EXPECT_FALSE(box.dragging);
    EXPECT_EQ(box.selectionHead, 5) << "releasing keeps the selection";

    // x = kBoxX + 400 is outside the box. The press both unfocuses it and collapses the selection.
    PressAt(kBoxX + 400.0f, kBoxY + 18.0f);  // another widget
    box.update();
    EXPECT_FALSE(box.focused);
    EXPECT_EQ(box.selectionAnchor, box.selectionHead);
    Release();
    box.update();
    State.clearFrameInput();
    State.textInput = "x";
    // Typed text and a pressed Backspace reach the unfocused box in the same frame.
    State.keysPressed[Key::Backspace] = true;
    box.update();
    EXPECT_EQ(box.text, "hello world") << "an unfocused box takes no keys";
    EXPECT_EQ(State.freeText(), "x") << "nor consumes typed text";

    Focus();
    // Disabling takes effect on the next update, even with no input at all.
    box.primitive.enabled = false;
    box.update();
    EXPECT_FALSE(box.focused) << "a disabled box loses focus";
}

// A stray continuation byte is a character of its own: a click after it puts
// the caret at the end, Left steps over that byte alone, and typed text lands
// where the caret is drawn.
TEST_F(InputBoxTest, InvalidUtf8KeepsTheCaretOnCharacters) {
    MakeBox(true, 220.0f, 120.0f);
    Declare("\n\x94", 0);
    box.update();
    const float secondLine = kBoxY + 10.0f + 1.5f * std::max(1.35f * kFontSize, 8.0f + kFontSize);
    PressAt(kBoxX + 200.0f, secondLine);
    box.update();
    Release();
    box.update();
    EXPECT_EQ(box.cursor, 2);
    Tap(box, Key::Left);
    EXPECT_EQ(box.cursor, 1) << "not back over the line break";
    // x goes in at 1, before the stray byte, which is where the caret was drawn.
    Type(box, "x");
    EXPECT_EQ(box.text, "\nx\x94");
    // Right steps over the stray byte to 3, and Backspace removes that byte alone.
    Tap(box, Key::Right);
    Tap(box, Key::Backspace);
    EXPECT_EQ(box.text, "\nx");

    // Deleting the "a" joins the bytes around it into "é": the caret, which
    // would now be inside it, moves to its start.
    Declare("\xC3" "a\xA9", 2);
    Tap(box, Key::Backspace);
    EXPECT_EQ(box.text, "\xC3\xA9");
    EXPECT_EQ(box.cursor, 0);
    Declare("\xA9", 0);
    Type(box, "\xC3");
    EXPECT_EQ(box.text, "\xC3\xA9") << "a typed byte completes a character";
    EXPECT_EQ(box.cursor, 0) << "at the start of the character it completed";
}

// Checkboxes and switches consume the press they take, so a box beneath them
// in the dispatch order never sees it; the press still lies outside the box.
TEST_F(InputBoxTest, PressingACheckboxOrSwitchUnfocusesTheBox) {
    enum class Taker { Checkbox, Switch };
    for (Taker taker : {Taker::Checkbox, Taker::Switch}) {
        SCOPED_TRACE(taker == Taker::Checkbox ? "checkbox" : "switch");
        UIContext context;
        std::string reported;
        bool toggled = false;
        InputBoxNode* input = nullptr;
        auto compose = [&] {
            // The nodes are acquired and built again on every frame, so input is refreshed by each
            // compose.
            context.begin("");
            input = &context.acquire<InputBoxNode>("input");
            InputBoxNode::Builder(&context, *input).position(kBoxX, kBoxY).text("abc").onChange(
                [&](const std::string& t) { reported = t; }).build();
            if (taker == Taker::Checkbox) {
                CheckboxNode& check = context.acquire<CheckboxNode>("check");
                CheckboxNode::Builder(&context, check).position(kBoxX, 100).onChange([&](bool v) { toggled = v; }).build();
            } else {
                SwitchNode& toggle = context.acquire<SwitchNode>("toggle");
                SwitchNode::Builder(&context, toggle).position(kBoxX, 100).onChange([&](bool v) { toggled = v; }).build();
            }
            context.end();
        };
        // Input is cleared after each update, so each PressAt or Release affects exactly one
        // frame.
        auto frame = [&] {
            compose();
            context.update();
            State.clearFrameInput();
        };
        // (25, 25) is inside the box, near its top-left corner.
        PressAt(kBoxX + 5.0f, kBoxY + 5.0f);
        frame();
        Release();
        frame();
        ASSERT_TRUE(input->focused);

        // (28, 108) lands on the toggle built at y 100, below the box's 36 px height.
        PressAt(kBoxX + 8.0f, 108.0f);
        frame();
        Release();
        frame();
        EXPECT_TRUE(toggled) << "the toggle took the press";
        EXPECT_FALSE(input->focused);

        // Typed text arrives while the box is unfocused, so neither the text nor the callback may
        // change.
        State.textInput = "typed";
        frame();
        EXPECT_EQ(input->text, "abc");
        EXPECT_EQ(reported, "") << "no edit reached the box";
    }
}

TEST_F(InputBoxTest, ClipboardRoundTripAndNoClipboardWithoutAWindow) {
    MakeBox(true, 220.0f, 120.0f);  // multi-line: cutting measures nothing
    Declare("hello", 5, 0, 5);
    Ctrl(box, Key::C);
    EXPECT_EQ(Clipboard(), "hello");

    SetClipboard("keep");
    GLFWwindow* window = glfwGetCurrentContext();
    // With no current context, glfwGetCurrentContext returns null, and both the box and the
    // helpers see no window.
    glfwMakeContextCurrent(nullptr);
    Ctrl(box, Key::C);
    Tap(box, Key::End);
    Ctrl(box, Key::V);
    // Read before the context is restored, so later clipboard access cannot affect it.
    const std::string afterPaste = box.text;
    Ctrl(box, Key::A);
    Ctrl(box, Key::X);
    const std::string afterCut = box.text;
    // Restored before the expectations, so Clipboard() and later tests have the window again.
    glfwMakeContextCurrent(window);

    EXPECT_EQ(afterPaste, "hello") << "no window: paste inserts nothing";
    EXPECT_EQ(afterCut, "") << "no window: cut still erases";
    EXPECT_EQ(Clipboard(), "keep") << "no window: copy and cut copy nothing";
}

// ---- drawing ----

// Coverage of the renderer's anti-aliased edge at signed distance d (px).
float EdgeCoverage(float d) {
    // Smoothstep across [-1, 1] px: d = -1 gives full coverage, d = 0 gives 0.5, and d = 1 gives
    // none.
    const float t = std::clamp((d + 1.0f) / 2.0f, 0.0f, 1.0f);
    return 1.0f - t * t * (3.0f - 2.0f * t);
}

// Blends over toward under by alpha and keeps the result opaque.
Color Mix(const Color& under, const Color& over, float alpha) {
    return {under.r + (over.r - under.r) * alpha, under.g + (over.g - under.g) * alpha,
            under.b + (over.b - under.b) * alpha, 1.0f};
}

TEST_F(InputBoxTest, DrawsSelectionCaretAndPlaceholder) {
    MakeBox(false);
    Declare("ab", 2, 0, 2);
    // With the hover and focus animations at 0, the fill is theme.surface.
    box.hoverProgress = box.focusProgress = 0.0f;  // plain surface fill
    const Theme& theme = *CurrentTheme;
    const float left = kBoxX + 10.0f;
    // The box's vertical middle (20 + 18) plus a quarter of the font size: 38 + 5 = 43.
    const float baseline = kBoxY + 18.0f + 0.25f * kFontSize;
    const float caretX = left + Width("ab");

    BeginFrame(theme.background);
    box.caretVisible = true;
    box.draw();
    // The caret is 2 px wide with a 1 px corner radius: the pixel right of its
    // left edge is covered up to the edge's anti-aliasing.
    const int caretColumn = static_cast<int>(std::floor(caretX)) + 1;
    // The caret's centre is caretX + 1. For caretX = 100.3, column 101 has its centre at 101.5, so
    // the offset is 0.2; the edge distance is -0.8, t = 0.1, and coverage is about 0.972.
    const float caretOffset = caretColumn + 0.5f - (caretX + 1.0f);
    const Color expectedCaret = Mix(theme.surface, theme.primary, EdgeCoverage(std::fabs(caretOffset) - 1.0f));
    // Half a font size above the baseline: row 33.
    const int middleRow = static_cast<int>(baseline - kFontSize / 2.0f);
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(caretColumn, middleRow), expectedCaret, 3.0f * Testing::kChannelStep));
    // Below the glyphs but inside the selection band: the selection tint over
    // the fill.
    const int belowText = static_cast<int>(std::floor(baseline)) + 2;
    // The selection band is theme.primary at 0.22 alpha over the fill.
    const Color expectedSelection = Mix(theme.surface, theme.primary, 0.22f);
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(static_cast<int>(left + Width("a")), belowText), expectedSelection,
                                   Testing::kChannelStep));

    BeginFrame(theme.background);
    box.caretVisible = false;
    Declare("ab", 2);
    box.draw();
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(caretColumn, middleRow), theme.surface, Testing::kChannelStep))
        << "no caret in the hidden blink phase";
    EXPECT_TRUE(Testing::ColorNear(ReadPixel(static_cast<int>(left + Width("a")), belowText), theme.surface,
                                   Testing::kChannelStep))
        << "no selection";

    // Text in full colour, a placeholder at half alpha.
    const int top = static_cast<int>(baseline - kFontSize);
    // Redraws with the given text and placeholder, then returns the pixel farthest from the fill
    // in a 60 px wide region over the text.
    const auto strongest = [&](const std::string& text, const std::string& placeholder) {
        BeginFrame(theme.background);
        box.text = text;
        box.placeholder = placeholder;
        box.cursor = box.selectionAnchor = box.selectionHead = 0;
        box.draw();
        return FarthestFrom(ReadRegion(static_cast<int>(left), top, 60, static_cast<int>(kFontSize) + 4),
                            theme.surface);
    };
    EXPECT_TRUE(Testing::ColorNear(strongest("Hm", ""), theme.text, 0.06f));
    // The placeholder's ink is the text colour at half alpha over the surface.
    EXPECT_TRUE(Testing::ColorNear(strongest("", "Hm"), Mix(theme.surface, theme.text, 0.5f), 0.06f));
}

// How strongly each column of a region differs from `background`: the
// strongest pixel of the column.
std::vector<float> InkPerColumn(const std::vector<Color>& region, int width, const Color& background) {
    // The region is row-major with width columns, so i % width is the column of pixel i.
    std::vector<float> ink(static_cast<std::size_t>(width), 0.0f);
    for (std::size_t i = 0; i < region.size(); ++i) {
        float& column = ink[i % static_cast<std::size_t>(width)];
        column = std::max(column, Testing::ColorDistance(region[i], background));
    }
    return ink;
}

// Columns with ink in `a` that have none in `b` within one column either side.
int ColumnsInkedOnlyIn(const std::vector<float>& a, const std::vector<float>& b) {
    int missing = 0;
    for (std::size_t x = 0; x < a.size(); ++x) {
        // A column counts as inked in a at distance 0.3 or more. A match in b needs only 0.1,
        // which allows for faint anti-aliased edges.
        if (a[x] < 0.3f) continue;
        // Neighbours one column either side absorb the whole-pixel snap of a run's start. The
        // range is clamped at both ends of the row.
        const std::size_t from = x == 0 ? 0 : x - 1;
        const std::size_t to = std::min(a.size() - 1, x + 1);
        bool found = false;
        for (std::size_t k = from; k <= to; ++k) found |= b[k] > 0.1f;
        missing += found ? 0 : 1;
    }
    return missing;
}

// Long lines are drawn only where the box can show them: within the box the
// same glyphs appear as when the whole text is drawn as one string (up to the
// whole-pixel snap of where a drawn run starts).
TEST_F(InputBoxTest, LongLinesDrawTheSamePixelsAsTheWholeText) {
    const Theme& theme = *CurrentTheme;
    std::string line;
    // Words with numbers until about 3000 bytes, far wider than the box in either mode.
    for (int i = 0; line.size() < 3000; ++i) line += "word" + std::to_string(i) + " ";
    struct Case {
        const char* name;
        bool multiline;
        int caret;
    } cases[] = {{"single-line scrolled to the end", false, static_cast<int>(line.size())},
                 {"single-line scrolled to the middle", false, 1500},
                 {"multi-line, lines longer than the box", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeBox(c.multiline, 220.0f, c.multiline ? 120.0f : 36.0f);
        const std::string text = c.multiline ? line + "\n" + line + "\n" + line : line;
        Declare(text, c.caret);
        // Brings scrollX in line with the declared caret before drawing, since no input frame has
        // run.
        box.syncSingleLineScroll();
        box.caretVisible = false;
        const RectFrame frame = PrimitiveFrame(box.primitive);
        // The region is inset 1 px at each side and 3 px at the top, and is 4 px shorter than the
        // frame.
        const auto region = [&] {
            return ReadRegion(static_cast<int>(frame.x) + 1, static_cast<int>(frame.y) + 3,
                              static_cast<int>(frame.width) - 2, static_cast<int>(frame.height) - 4);
        };
        BeginFrame(theme.background);
        box.draw();
        const std::vector<Color> clipped = region();

        // The same box without text, and the text drawn whole on top.
        BeginFrame(theme.background);
        // With the text cleared, the box draws only its own body. The whole text is then drawn
        // over it.
        box.text.clear();
        box.draw();
        // The whole line is shifted by scrollX so that it lands where the box placed its visible
        // part.
        const float textX = frame.x + 10.0f - box.scrollX;
        const float lineHeight = std::max(1.35f * kFontSize, 8.0f + kFontSize);
        // Multi-line text starts 10 px below the top plus one font size. Single-line text uses the
        // box's middle plus a quarter font size, as the box draws it.
        const float firstBaseline =
            c.multiline ? frame.y + 10.0f + kFontSize : frame.y + frame.height * 0.5f + 0.25f * kFontSize;
        for (int row = 0; row < (c.multiline ? 3 : 1); ++row) {
            Renderer::DrawTextStr(line, textX, firstBaseline + row * lineHeight, theme.text, kFontSize / 24.0f, 0.0f,
                                  0.0f, 0.0f, false);
        }
        const std::vector<Color> whole = region();
        const int width = static_cast<int>(frame.width) - 2;
        const std::vector<float> clippedInk = InkPerColumn(clipped, width, theme.surface);
        const std::vector<float> wholeInk = InkPerColumn(whole, width, theme.surface);
        EXPECT_EQ(ColumnsInkedOnlyIn(wholeInk, clippedInk), 0) << "glyphs missing";
        EXPECT_EQ(ColumnsInkedOnlyIn(clippedInk, wholeInk), 0) << "glyphs that the whole text does not have there";
        // More than a third of the columns must carry ink, so a box that drew nothing cannot pass
        // the two checks above.
        EXPECT_GT(std::count_if(clippedInk.begin(), clippedInk.end(), [](float ink) { return ink > 0.3f; }), width / 3)
            << "the box is full of text";
    }
}

// ---- randomised editing ----

bool IsValidUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
        // 11110xxx is 4. Anything else, such as a lone continuation byte, gives 0.
        const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // A sequence that runs past the end of the string also fails.
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

class RandomEditing : public InputBoxTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RandomEditing, OffsetsStayOnCharactersAndUndoRedoRoundTrips) {
    const bool multiline = GetParam();
    // A fixed seed per mode makes any failure reproducible; the trace prints the seed.
    const std::uint32_t seed = multiline ? 0x5EED0002u : 0x5EED0001u;
    SCOPED_TRACE("seed " + std::to_string(seed) + (multiline ? " (multi-line)" : " (single-line)"));
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
    // Covers one- to four-byte characters, LF, CR LF and tab. The space is listed twice so it
    // comes up more often.
    const char* const alphabet[] = {"a", "b", "Z", " ", " ", "\xC3\xA9", "\xD0\x96", "\xE2\x82\xAC", "\xE4\xB8\xAD",
                                    "\xF0\x9F\x98\x80", "\xF0\x9F\x8C\x8D", "\n", "\r\n", "\t"};
    auto randomText = [&](int maxChars) {
        std::string s;
        // Between 1 and maxChars alphabet entries, each picked from all 14.
        for (int n = 1 + pick(maxChars); n > 0; --n) s += alphabet[pick(14)];
        return s;
    };

    MakeBox(multiline, 220.0f, multiline ? 200.0f : 36.0f);
    // The most recent actions, printed with any failure.
    std::deque<std::string> recent;
    // Keeps only the last 40 actions, which every failed assertion prints.
    auto log = [&](std::string action) {
        recent.push_back(std::move(action));
        if (recent.size() > 40) recent.pop_front();
    };
    auto history = [&] {
        std::string joined = "last actions:";
        for (const std::string& a : recent) joined += " " + a;
        return joined;
    };
    int checkedSteps = 0;
    int roundTrips = 0;
    std::size_t longest = 0;
    for (int step = 0; step < 2500; ++step) {
        // Of 20 outcomes, 0–5 type text, 6–8 move the caret, 9–18 are single edits and shortcuts,
        // and 19 is the undo-and-redo round trip.
        const int action = pick(20);
        const bool shift = pick(3) == 0;
        switch (action) {
        case 0: case 1: case 2: case 3: case 4: case 5: {
            const std::string s = randomText(4);
            log("type " + s);
            Type(box, s);
            break;
        }
        case 6: case 7: case 8: {
            const int keys[] = {Key::Left, Key::Right, Key::Home, Key::End, Key::Up, Key::Down};
            const int key = keys[pick(6)];
            log("key" + std::to_string(key) + (shift ? "+shift" : ""));
            shift ? ShiftTap(box, key) : Tap(box, key);
            break;
        }
        case 9: log("backspace"); Tap(box, Key::Backspace); break;
        case 10: log("delete"); Tap(box, Key::Delete); break;
        case 11: log("enter"); Tap(box, Key::Enter); break;
        case 12: log("ctrl+a"); Ctrl(box, Key::A); break;
        case 13: log("ctrl+x"); Ctrl(box, Key::X); break;
        case 14: log("ctrl+c"); Ctrl(box, Key::C); break;
        case 15: {
            log("paste");
            // Half the pastes are random text; the other half are a fixed string with CR and CR
            // LF, which the box must convert or drop.
            SetClipboard(pick(2) ? randomText(6) : "x\ry\r\nz");
            Ctrl(box, Key::V);
            break;
        }
        case 16: log("undo"); Ctrl(box, Key::Z); break;
        case 17: log("redo"); shift ? CtrlShift(box, Key::Z) : Ctrl(box, Key::Y); break;
        case 18: {
            // A press and a drag to random points in and around the box.
            log("drag");
            const float h = box.primitive.height;
            // The press lands from 10 px left of the box to 9 px past its right edge, at any
            // height within the box.
            PressAt(kBoxX + static_cast<float>(pick(240)) - 10.0f, kBoxY + static_cast<float>(pick(static_cast<int>(h))));
            box.update();
            // The drag target reaches 20 px beyond each side and 20 px above and below the box, so
            // selections get clamped.
            PointerAt(kBoxX + static_cast<float>(pick(260)) - 20.0f, kBoxY + static_cast<float>(pick(static_cast<int>(h) + 40)) - 20.0f);
            State.mouseDown = true;
            box.update();
            Release();
            box.update();
            break;
        }
        default: {
            // Undo then redo must come back to the same state.
            if (box.undoHistory.index() <= 0) break;
            log("undo+redo");
            const std::string text = box.text;
            const int index = box.undoHistory.index();
            // A copy, since current() points to a different entry after the undo.
            const InputBoxNode::UndoState entry = *box.undoHistory.current();
            Ctrl(box, Key::Z);
            ASSERT_EQ(box.undoHistory.index(), index - 1) << history();
            ASSERT_EQ(box.text, box.undoHistory.current()->text) << history();
            Ctrl(box, Key::Y);
            ASSERT_EQ(box.undoHistory.index(), index) << history();
            ASSERT_EQ(box.text, text) << history();
            ASSERT_EQ(box.cursor, entry.cursor) << history();
            ASSERT_EQ(box.selectionAnchor, entry.selectionAnchor) << history();
            ASSERT_EQ(box.selectionHead, entry.selectionHead) << history();
            ++roundTrips;
            break;
        }
        }
        // Keeps later steps editing. Without focus, keys and typed text would be ignored.
        if (!box.focused) Focus();  // a drag that started outside took the focus away

        const std::string& text = box.text;
        const int length = static_cast<int>(text.size());
        // Each of the three offsets must lie within the text and on a character boundary.
        for (int offset : {box.cursor, box.selectionAnchor, box.selectionHead}) {
            ASSERT_GE(offset, 0) << "step " << step << ", " << history();
            ASSERT_LE(offset, length) << "step " << step << ", " << history();
            ASSERT_TRUE(TextEdit::IsCharBoundary(text, offset)) << "step " << step << ", " << history();
        }
        ASSERT_TRUE(IsValidUtf8(text)) << "step " << step << ", " << history();
        // Single-line mode must drop every line break, whether typed, pasted or from Enter.
        if (!multiline) ASSERT_EQ(text.find('\n'), std::string::npos) << history();
        // CR must never remain in either mode; it is either dropped or turned into '\n'.
        ASSERT_EQ(text.find('\r'), std::string::npos) << history();
        ASSERT_LE(box.undoHistory.size(), 160u);
        ASSERT_GE(box.undoHistory.index(), 0);
        ASSERT_LT(box.undoHistory.index(), static_cast<int>(box.undoHistory.size()));
        // The history's current entry must equal the text after every step, or the next undo would
        // restore the wrong state.
        ASSERT_EQ(box.undoHistory.current()->text, text) << "the history holds the current text; " << history();
        ++checkedSteps;
        longest = std::max(longest, text.size());
        // Select-all and Backspace empty the box, which itself adds a history entry.
        if (text.size() > 400) {  // keep the run quick
            Ctrl(box, Key::A);
            Tap(box, Key::Backspace);
        }
    }
    EXPECT_EQ(checkedSteps, 2500);
    EXPECT_GT(roundTrips, 50) << "undo followed by redo was rarely tried";
    // Guards against a run whose texts stayed too short to exercise wrapping and scrolling.
    EXPECT_GT(longest, 100u) << "the texts stayed short";
}

// Runs the test once per mode and names each run after the boolean parameter.
INSTANTIATE_TEST_SUITE_P(InputBox, RandomEditing, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "MultiLine" : "SingleLine";
                         });

}  // namespace
}  // namespace KAVRYN
