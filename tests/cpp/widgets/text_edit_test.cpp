// The pure editing logic: character boundaries, lines, wrapping with a fixed
// width per character, and the undo history.
#include "widgets/text_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace KAVRYN::TextEdit {
namespace {

// Every character is 10 px wide, so wrapping results can be worked out by hand.
float TenPixels(const std::string&, int, int) { return 10.0f; }

// "a" (1 byte), "é" (2), "€" (3), "😀" (4), "b" (1): boundaries 0 1 3 6 10 11.
const std::string kMixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" "b";

TEST(TextEditBoundaries, StepOverWholeSequences) {
    const std::vector<int> boundaries = {0, 1, 3, 6, 10, 11};
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        EXPECT_EQ(NextCharBoundary(kMixed, boundaries[i]), boundaries[i + 1]);
        EXPECT_EQ(PrevCharBoundary(kMixed, boundaries[i + 1]), boundaries[i]);
    }
    EXPECT_EQ(NextCharBoundary(kMixed, 11), 11);
    EXPECT_EQ(PrevCharBoundary(kMixed, 0), 0);
    EXPECT_EQ(PrevCharBoundary("a", 1), 0);
}

TEST(TextEditBoundaries, ClampMovesBackIntoRangeAndToACharacterStart) {
    struct Case {
        int offset;
        int expected;
    } cases[] = {{-5, 0}, {0, 0}, {2, 1}, {4, 3}, {5, 3}, {7, 6}, {9, 6}, {10, 10}, {11, 11}, {99, 11}};
    for (const Case& c : cases) {
        EXPECT_EQ(ClampToCharBoundary(kMixed, c.offset), c.expected) << "offset " << c.offset;
        EXPECT_TRUE(IsCharBoundary(kMixed, c.expected));
    }
    EXPECT_FALSE(IsCharBoundary(kMixed, 2));
    EXPECT_FALSE(IsCharBoundary(kMixed, 12));
    // Stepping from inside a sequence still lands on boundaries.
    EXPECT_EQ(NextCharBoundary(kMixed, 4), 6);
    EXPECT_EQ(PrevCharBoundary(kMixed, 5), 3);
}

TEST(TextEditLines, StartsAndEnds) {
    const std::string text = "ab\n\ncde\n";
    EXPECT_EQ(LineStarts(text), (std::vector<int>{0, 3, 4, 8}));
    EXPECT_EQ(LineStarts(""), (std::vector<int>{0}));
    struct Case {
        int offset, start, end;
    } cases[] = {{0, 0, 2}, {2, 0, 2}, {3, 3, 3}, {4, 4, 7}, {7, 4, 7}, {8, 8, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(LineStartAt(text, c.offset), c.start) << "offset " << c.offset;
        EXPECT_EQ(LineEndAt(text, c.offset), c.end) << "offset " << c.offset;
    }
}

TEST(TextEditLines, NormaliseAndRemoveLineBreaks) {
    struct Case {
        std::string in, normalised, single;
    } cases[] = {
        {"a\r\nb", "a\nb", "ab"},     {"a\rb", "a\nb", "ab"},         {"\r\r\n", "\n\n", ""},
        {"a\n\rb", "a\n\nb", "ab"},   {"plain", "plain", "plain"},    {"x\r", "x\n", "x"},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        NormalizeLineBreaks(s);
        EXPECT_EQ(s, c.normalised);
        RemoveLineBreaks(s);
        EXPECT_EQ(s, c.single);
    }
}

TEST(TextEditMeasure, RunsAndOffsetsUseWholeCharacters) {
    int calls = 0;
    CharWidthFn counting = [&](const std::string& text, int begin, int end) {
        ++calls;
        EXPECT_TRUE(IsCharBoundary(text, begin) && IsCharBoundary(text, end));
        return 10.0f;
    };
    EXPECT_FLOAT_EQ(MeasureRun(kMixed, 0, 11, counting), 50.0f);
    EXPECT_EQ(calls, 5);
    EXPECT_FLOAT_EQ(MeasureRun(kMixed, 3, 6, counting), 10.0f);
    // Midpoint rule: x below 5 stays before the first character.
    struct Case {
        float x;
        int expected;
    } cases[] = {{-3.0f, 0}, {4.9f, 0}, {5.0f, 1}, {14.9f, 1}, {15.0f, 3}, {44.0f, 10}, {45.0f, 11}, {500.0f, 11}};
    for (const Case& c : cases) EXPECT_EQ(OffsetAtX(kMixed, 0, 11, c.x, TenPixels), c.expected) << "x " << c.x;
}

TEST(TextEditWrap, BreaksTheCaretLine) {
    // Ten pixels a character and 55 px available: five characters fit a line.
    struct Case {
        const char* name;
        std::string text;
        int cursor;
        std::string expectedText;
        int expectedCursor;
    } cases[] = {
        {"fits", "hello", 5, "hello", 5},
        {"last blank before the caret", "hello world", 11, "hello\nworld", 11},
        {"blank after the caret is not used", "abcdef gh", 3, "abcde\nf gh", 3},
        {"forced break inside a word", "abcdefgh", 8, "abcde\nfgh", 9},
        {"forced break after the caret", "abcdefgh", 2, "abcde\nfgh", 2},
        {"several rounds", "abcdefghijklmn", 14, "abcde\nfghij\nklmn", 16},
        {"overflowing blank becomes the break, blanks after it go", "abcde   fgh", 0, "abcde\nfgh", 0},
        {"only the caret line", "abcdefgh\nxy", 11, "abcdefgh\nxy", 11},
        {"first blank of a line is not a break", " abcdefg", 8, " abcd\nefg", 9},
        {"earlier lines are left alone", "ab\nhello world", 14, "ab\nhello\nworld", 14},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        int cursor = c.cursor;
        WrapCursorLine(text, cursor, 55.0f, TenPixels);
        EXPECT_EQ(text, c.expectedText) << c.name;
        EXPECT_EQ(cursor, c.expectedCursor) << c.name;
    }
}

TEST(TextEditWrap, StopsWhenNothingCanBreak) {
    // A first character wider than the line cannot be moved to another line.
    std::string text = "abc";
    int cursor = 3;
    WrapCursorLine(text, cursor, 5.0f, TenPixels);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(cursor, 3);
}

TEST(TextEditWrap, AtMostTwentyFourBreaksPerCall) {
    std::string text(300, 'x');
    int cursor = 300;
    WrapCursorLine(text, cursor, 55.0f, TenPixels);
    const std::vector<int> starts = LineStarts(text);
    EXPECT_EQ(starts.size(), static_cast<std::size_t>(kMaxWrapRounds) + 1);
    EXPECT_EQ(cursor, 300 + kMaxWrapRounds);
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) EXPECT_EQ(starts[i + 1] - starts[i], 6);  // 5 chars + "\n"
}

EditState Entry(const std::string& text, int cursor) { return EditState{text, cursor, cursor, cursor}; }

TEST(TextEditUndo, PushRecordsChangesOnlyAndCapsTheHistory) {
    std::vector<EditState> stack;
    int index = -1;
    PushUndoEntry(stack, index, Entry("", 0));
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_EQ(index, 0);
    PushUndoEntry(stack, index, Entry("", 0));
    EXPECT_EQ(stack.size(), 1u) << "an unchanged state is not recorded";
    PushUndoEntry(stack, index, EditState{"", 0, 0, 0});
    EXPECT_EQ(stack.size(), 1u);
    PushUndoEntry(stack, index, EditState{"", 0, 1, 0});
    EXPECT_EQ(stack.size(), 2u) << "a changed selection alone is a new state";

    for (int i = 0; i < 300; ++i) PushUndoEntry(stack, index, Entry(std::string(i + 1, 'a'), i + 1));
    EXPECT_EQ(stack.size(), kUndoLimit);
    EXPECT_EQ(index, static_cast<int>(kUndoLimit) - 1);
    EXPECT_EQ(stack.front().text.size(), 300u - kUndoLimit + 1);
    EXPECT_EQ(stack.back().text.size(), 300u);
}

TEST(TextEditUndo, StepsClampAndANewEntryDropsTheRedoBranch) {
    std::vector<EditState> stack;
    int index = -1;
    EXPECT_EQ(StepUndoIndex(stack, index, Entry("now", 3), -1), nullptr);
    ASSERT_EQ(stack.size(), 1u) << "an empty history records the current state";
    EXPECT_EQ(stack[0].text, "now");
    EXPECT_EQ(StepUndoIndex(stack, index, Entry("now", 3), 1), nullptr);

    PushUndoEntry(stack, index, Entry("a", 1));
    PushUndoEntry(stack, index, Entry("ab", 2));
    const EditState* entry = StepUndoIndex(stack, index, Entry("ab", 2), -1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text, "a");
    entry = StepUndoIndex(stack, index, Entry("a", 1), -5);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text, "now");
    EXPECT_EQ(index, 0);
    EXPECT_EQ(StepUndoIndex(stack, index, Entry("now", 3), -1), nullptr);
    entry = StepUndoIndex(stack, index, Entry("now", 3), 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text, "a");

    PushUndoEntry(stack, index, Entry("ax", 2));
    EXPECT_EQ(stack.size(), 3u);
    EXPECT_EQ(StepUndoIndex(stack, index, Entry("ax", 2), 1), nullptr) << "the redo branch is gone";
    EXPECT_EQ(stack.back().text, "ax");
}

}  // namespace
}  // namespace KAVRYN::TextEdit
