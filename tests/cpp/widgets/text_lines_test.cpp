/*
 * Checks the line breaker and the cluster and word helpers of TextLines against a width function
 * whose numbers can be added by hand. BreakLines turns a text and its BreakOptions into Line spans
 * under a width and an optional line limit. NextClusterBoundary and SnapToCluster keep a letter
 * and its combining mark together, and WordAt picks the span around an offset. Texts and Wrapped
 * turn the returned spans back into substrings, so expected results read as plain strings.
 * WithoutBlanks lets the coverage check ignore blanks dropped at breaks.
 */
#include "widgets/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace KAVRYN::TextLines {
namespace {

// Every character 10 wide, blanks 4, combining marks 0: widths a reader can
// add up by hand.
float FixedWidth(const std::string& text, int begin, int end) {
    // The range is compared as a whole substring, so only a range holding exactly one blank or
    // exactly the mark gets the special widths.
    const std::string c = text.substr(static_cast<std::size_t>(begin), end - begin);
    if (c == " " || c == "\t") return 4.0f;
    if (c == "\xCC\x81") return 0.0f;  // U+0301
    return 10.0f;
}

std::vector<std::string> Texts(const std::string& text, const std::vector<Line>& lines) {
    std::vector<std::string> out;
    for (const Line& line : lines) out.push_back(text.substr(line.begin, line.end - line.begin));
    return out;
}

// maxLines 0 is passed on as given; the 10 px ellipsis width only matters when a line limit cuts
// text.
std::vector<std::string> Wrapped(const std::string& text, float width, int maxLines = 0) {
    BreakOptions options;
    options.maxWidth = width;
    options.wrap = true;
    options.maxLines = maxLines;
    options.ellipsisWidth = 10.0f;
    return Texts(text, BreakLines(text, options, FixedWidth));
}

// Spaces and newlines are dropped because blanks at a break may vanish and the Line spans do not
// include the "\n" between them.
std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\n') out += c;
    }
    return out;
}

TEST(TextLinesBreak, LinesBreakWhereTheScriptAllows) {
    struct Case {
        const char* name;
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    // In "ab    cd ef" at 50 px, "ab    cd" would need 56 px, so the break falls in the blank run
    // and all four blanks vanish, while "cd ef" needs 44 px and fits. CJK text may break between
    // any two characters, so "ab中" fills 30 px and "文" moves down.
    const std::vector<Case> cases = {
        {"fits", "ab cd", 100, {"ab cd"}},
        {"at the space", "ab cd", 30, {"ab", "cd"}},
        {"spaces at a break vanish", "ab    cd ef", 50, {"ab", "cd ef"}},
        {"a word wider than the line", "abcdefg", 30, {"abc", "def", "g"}},
        {"between CJK characters", "中文字符", 25, {"中文", "字符"}},
        {"CJK after Latin", "ab中文", 30, {"ab中", "文"}},
        {"a combining mark stays with its letter", "abe\xCC\x81" "d", 30, {"abe\xCC\x81", "d"}},
        {"newlines always break", "a\n\nb", 100, {"a", "", "b"}},
        {"leading blanks of a paragraph stay", "  ab", 100, {"  ab"}},
        {"no width, no wrapping", "ab cd", 0, {"ab cd"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Wrapped(c.text, c.width), c.lines) << c.name;
}

// Whatever the width, each line fits (or holds one cluster) and the lines
// hold every character that is not a blank at a break, in order.
TEST(TextLinesBreak, NoLineOverflowsAndNoCharacterIsLost) {
    // Invalid bytes (a stray continuation, a truncated sequence) are characters of their own.
    const std::string text =
        "The quick 褐色 fox jumps over 懒惰的狗 and e\xCC\x81l\xC3\xA8ve  keeps \x80\xE4\xB8 going,supercalifragilistic";
    for (float width = 5; width <= 400; width += 7) {
        BreakOptions options;
        options.maxWidth = width;
        options.wrap = true;
        const std::vector<Line> lines = BreakLines(text, options, FixedWidth);
        std::string joined;
        for (const Line& line : lines) {
            const float measured = TextEdit::MeasureRun(text, line.begin, line.end, FixedWidth);
            // The reported width must match a fresh MeasureRun of the line's span.
            EXPECT_FLOAT_EQ(line.width, measured);
            // A line whose first cluster ends at line.end holds a single cluster and may exceed
            // the width, such as a 10 px letter at width 5. Every other line must fit.
            if (NextClusterBoundary(text, line.begin) < line.end) EXPECT_LE(measured, width) << "width " << width;
            joined += text.substr(line.begin, line.end - line.begin);
        }
        EXPECT_EQ(WithoutBlanks(joined), WithoutBlanks(text)) << "width " << width;
    }
}

// At 50 px the text wraps into three 40 px lines. maxLines 2 keeps two and marks the second, and
// its 40 px plus the 10 px ellipsis just fits 50.
TEST(TextLinesBreak, MaxLinesEndsTheLastKeptLineWithAnEllipsisThatFits) {
    BreakOptions options;
    options.maxWidth = 50;
    options.wrap = true;
    options.maxLines = 2;
    options.ellipsisWidth = 10;
    const std::string text = "abcd efgh ijkl";
    const std::vector<Line> lines = BreakLines(text, options, FixedWidth);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(lines[0].ellipsis);
    EXPECT_TRUE(lines[1].ellipsis);
    EXPECT_EQ(Texts(text, lines), (std::vector<std::string>{"abcd", "efgh"}));
    EXPECT_LE(lines[1].width + options.ellipsisWidth, options.maxWidth);

    // Without wrapping, one line too wide for the box loses its tail instead.
    options.wrap = false;
    options.maxLines = 1;
    const std::vector<Line> single = BreakLines(text, options, FixedWidth);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_TRUE(single[0].ellipsis);
    EXPECT_EQ(Texts(text, single), (std::vector<std::string>{"abcd"}));

    // Text that fits keeps all of itself and no ellipsis.
    options.maxLines = 3;
    options.wrap = true;
    for (const Line& line : BreakLines(text, options, FixedWidth)) EXPECT_FALSE(line.ellipsis);
}

TEST(TextLinesClusters, SelectionEndsNeverSplitACluster) {
    // Here a is byte 0, e is byte 1, the mark fills bytes 2..3, b is byte 4 and the text ends at
    // 5. An offset inside a cluster snaps forward to its end, and 99 clamps to the length.
    const std::string text = "ae\xCC\x81" "b";  // a, e + U+0301, b
    EXPECT_EQ(NextClusterBoundary(text, 1), 4) << "the mark belongs to the e";
    EXPECT_EQ(SnapToCluster(text, 2), 4) << "the boundary between e and its mark";
    EXPECT_EQ(SnapToCluster(text, 3), 4) << "inside the mark's bytes";
    EXPECT_EQ(SnapToCluster(text, 1), 1);
    EXPECT_EQ(SnapToCluster(text, 99), 5);
}

TEST(TextLinesClusters, WordAtSelectsTheRunAroundTheOffset) {
    struct Case {
        std::string text;
        int offset;
        std::string word;
    };
    const std::vector<Case> cases = {
        {"hello big world", 6, "big"},
        {"hello big world", 8, "big"},
        {"hello big world", 0, "hello"},
        {"path/to/file", 5, "to"},
        {"a, b", 1, ","},
        {"a  b", 1, " "},
        {"caf\x65\xCC\x81 ok", 2, "caf\x65\xCC\x81"},
        {"first\nsecond", 7, "second"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        // A letter run is selected as a whole, and the mark stays with "café". At a blank or
        // punctuation mark only that one character is returned: "a  b" at 1 gives one of its two
        // blanks, and "/" splits "path/to/file", so offset 5 gives "to". An empty text gives an
        // empty span.
        const auto [begin, end] = WordAt(c.text, c.offset);
        EXPECT_EQ(c.text.substr(begin, end - begin), c.word) << c.text << " at " << c.offset;
    }
}

}  // namespace
}  // namespace KAVRYN::TextLines
