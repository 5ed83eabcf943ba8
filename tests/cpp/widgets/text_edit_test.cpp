// The pure editing logic: character boundaries, lines, wrapping with a fixed
// width per character, and the undo history.
#include "widgets/text_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace KAVRYN::TextEdit {
namespace {

// Every character is 10 px wide, so wrapping results can be worked out by hand.
float TenPixels(const std::string&, int, int) { return 10.0f; }

// "a" (1 byte), "é" (2), "€" (3), "😀" (4), "b" (1): boundaries 0 1 3 6 10 11.
const std::string kMixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" "b";

// Each adjacent pair of boundaries must be reached by one Next step forward and one Prev step
// back. For example, from 3 the euro sign's three bytes are skipped to 6, and Prev from 6 returns
// 3.
TEST(TextEditBoundaries, StepOverWholeSequences) {
    const std::vector<int> boundaries = {0, 1, 3, 6, 10, 11};
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        EXPECT_EQ(NextCharBoundary(kMixed, boundaries[i]), boundaries[i + 1]);
        EXPECT_EQ(PrevCharBoundary(kMixed, boundaries[i + 1]), boundaries[i]);
    }
    // At the ends the steps stay put: Next at the length 11 returns 11, and Prev at 0 returns 0.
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
        // Every clamp result must itself pass IsCharBoundary, which ties the two functions
        // together.
        EXPECT_TRUE(IsCharBoundary(kMixed, c.expected));
    }
    EXPECT_FALSE(IsCharBoundary(kMixed, 2));
    // Offset 12 is past the end of the 11-byte text, so it is not a boundary even though 11 is.
    EXPECT_FALSE(IsCharBoundary(kMixed, 12));
    // Stepping from inside a sequence still lands on boundaries.
    EXPECT_EQ(NextCharBoundary(kMixed, 4), 6);
    // Offset 5 is the last byte of the euro sign (3..5), so Prev goes to that sequence's start, 3,
    // not to 1.
    EXPECT_EQ(PrevCharBoundary(kMixed, 5), 3);
}

// Invalid bytes are characters of their own, exactly as the decoder steps
// over them, and never swallow the valid characters around them.
TEST(TextEditBoundaries, InvalidBytesAreSingleCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> boundaries;
    } cases[] = {
        {"stray continuation after a line break", "\n\x94", {0, 1, 2}},
        {"stray continuations after a character", "\xC3\xA9\x94\x94" "a", {0, 2, 3, 4, 5}},
        {"truncated three-byte sequence", "\xE2\x82" "a", {0, 1, 2, 3}},
        {"overlong two-byte sequence", "\xC0\xAF" "b", {0, 1, 2, 3}},
        {"encoded surrogate", "\xED\xA0\x80", {0, 1, 2, 3}},
        {"lone lead then a valid sequence", "\xF0\xE2\x82\xAC", {0, 1, 4}},
        {"five continuation bytes", "\x80\x80\x80\x80\x80", {0, 1, 2, 3, 4, 5}},
    };
    // Boundaries are collected twice, forward with Next from 0 and backward with Prev from the
    // length. Both walks must give the same list, so the two directions agree even on malformed
    // bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int length = static_cast<int>(c.text.size());
        // backward starts as {length}, and each Prev result is inserted at the front, so it ends
        // in ascending order like forward.
        std::vector<int> forward{0}, backward{length};
        while (forward.back() < length) forward.push_back(NextCharBoundary(c.text, forward.back()));
        while (backward.front() > 0) backward.insert(backward.begin(), PrevCharBoundary(c.text, backward.front()));
        EXPECT_EQ(forward, c.boundaries);
        EXPECT_EQ(backward, c.boundaries);
        // Every offset up to and including the length is checked. An offset is a boundary only
        // when it is in the expected list, and clamping any offset must land on a boundary.
        for (int offset = 0; offset <= length; ++offset) {
            const bool expected = std::count(c.boundaries.begin(), c.boundaries.end(), offset) == 1;
            EXPECT_EQ(IsCharBoundary(c.text, offset), expected) << "offset " << offset;
            EXPECT_TRUE(IsCharBoundary(c.text, ClampToCharBoundary(c.text, offset)));
        }
    }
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

// Normalising turns both "\r\n" and a lone "\r" into "\n", so "\n\r" counts as two breaks.
// RemoveLineBreaks then deletes every "\n"; each case runs both steps on the same string in that
// order.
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

// The counting callback asserts that MeasureRun only ever hands it whole characters. The call
// count shows one call per character: the five characters of kMixed give 5 calls and 5 x 10 = 50
// px.
TEST(TextEditMeasure, RunsAndOffsetsUseWholeCharacters) {
    int calls = 0;
    CharWidthFn counting = [&](const std::string& text, int begin, int end) {
        ++calls;
        EXPECT_TRUE(IsCharBoundary(text, begin) && IsCharBoundary(text, end));
        return 10.0f;
    };
    EXPECT_FLOAT_EQ(MeasureRun(kMixed, 0, 11, counting), 50.0f);
    EXPECT_EQ(calls, 5);
    // Bytes 3..6 hold only the euro sign, so one call's 10 px.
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
        // WrapCursorLine edits text and cursor in place. Where a blank becomes the break, the text
        // keeps its length and the cursor stays. A forced break inserts a "\n" and shifts a cursor
        // behind it by one: "abcdefgh" with cursor 8 becomes "abcde\nfgh" with cursor 9, and two
        // breaks in "several rounds" move 14 to 16.
        WrapCursorLine(text, cursor, 55.0f, TenPixels);
        EXPECT_EQ(text, c.expectedText) << c.name;
        EXPECT_EQ(cursor, c.expectedCursor) << c.name;
    }
}

TEST(TextEditWrap, StopsWhenNothingCanBreak) {
    // A first character wider than the line cannot be moved to another line.
    std::string text = "abc";
    int cursor = 3;
    // Breaking before the first character would leave an empty line and gain nothing, so text and
    // cursor come back unchanged.
    WrapCursorLine(text, cursor, 5.0f, TenPixels);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(cursor, 3);
}

// At five characters a line, 300 unbroken 'x' would need 59 breaks. The call stops after
// kMaxWrapRounds of them, so LineStarts finds kMaxWrapRounds + 1 lines. Each finished line is 5
// characters plus the inserted "\n", and the cursor at the end moves one per insertion.
TEST(TextEditWrap, AtMostTwentyFourBreaksPerCall) {
    std::string text(300, 'x');
    int cursor = 300;
    WrapCursorLine(text, cursor, 55.0f, TenPixels);
    const std::vector<int> starts = LineStarts(text);
    EXPECT_EQ(starts.size(), static_cast<std::size_t>(kMaxWrapRounds) + 1);
    EXPECT_EQ(cursor, 300 + kMaxWrapRounds);
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) EXPECT_EQ(starts[i + 1] - starts[i], 6);  // 5 chars + "\n"
}

// Widths by code point, invalid bytes included, so sums depend on what the
// text holds; counts the characters measured.
struct CountingMeasure {
    int calls = 0;
    // A hash of the character's bytes picks a width from 1 to 17 times the scale. Different
    // characters thus get different but repeatable widths. calls counts how often TextMeasure asks
    // for a width.
    float operator()(const std::string& character, float scale) {
        ++calls;
        unsigned int sum = 0;
        for (unsigned char c : character) sum = sum * 31 + c;
        return scale * static_cast<float>(1 + sum % 17);
    }
};

// Uses the same hash over bytes begin..end at a fixed scale of 2, the scale passed to sync below.
// It serves as the plain per-character reference for TextMeasure's answers.
float CodepointWidth(const std::string& text, int begin, int end) {
    unsigned int sum = 0;
    for (int i = begin; i < end; ++i) sum = sum * 31 + static_cast<unsigned char>(text[i]);
    return 2.0f * static_cast<float>(1 + sum % 17);
}

// Long texts measured through checkpoints give the plain sums, also after
// edits anywhere, and each distinct character is measured once.
TEST(TextEditMeasure, LongTextsMatchThePlainSumsAcrossEdits) {
    CountingMeasure counter;
    TextMeasure measure([&](const std::string& c, float scale) { return counter(c, scale); });
    // A fixed seed keeps the random text, probes and edits the same on every run.
    std::mt19937 random(9);
    std::string text;
    const std::string pieces[] = {"a", "b ", "\xC3\xA9", "\xE2\x82\xAC", "\x94", "\xF0\x9F\x98\x80", "\n"};
    while (text.size() < 40000) text += pieces[random() % 7];
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // sync runs at the start of each round with the edited text, before any width or offset
        // query on it.
        measure.sync(text, 2.0f);
        const int length = static_cast<int>(text.size());
        for (int probe = 0; probe < 40; ++probe) {
            int a = static_cast<int>(random() % (length + 1)), b = static_cast<int>(random() % (length + 1));
            if (a > b) std::swap(a, b);
            // Probe ends are clamped to character boundaries because both functions take character
            // offsets.
            a = ClampToCharBoundary(text, a);
            b = ClampToCharBoundary(text, b);
            // The tolerance allows for float rounding in sums over runs of up to about 40000
            // bytes.
            EXPECT_NEAR(measure.width(a, b), MeasureRun(text, a, b, CodepointWidth), 0.05f) << a << ".." << b;
            // x spans 0 to 39999.9 px, so many probes fall past the run's width and test the clamp
            // at b.
            const float x = static_cast<float>(random() % 400000) / 10.0f;
            EXPECT_EQ(measure.offsetAtX(a, b, x), OffsetAtX(text, a, b, x, CodepointWidth)) << a << ".." << b;
        }
        // The next round measures an edited text: near the end, the middle, the start.
        const std::size_t at = round % 3 == 0 ? text.size() - 10 : round % 3 == 1 ? text.size() / 2 : 3;
        text.insert(at, pieces[round % 7]);
        text.erase(at / 2, round);
    }
    // Six rounds over a 40000-byte text stay under 40 measurements, since only the few distinct
    // characters, including fragments that erasures can create, are ever measured.
    EXPECT_LT(counter.calls, 40) << "each distinct character measured once";
}

// Builds a state with empty text and all three offsets at cursor. push and step take the text as a
// separate argument.
EditState Caret(int cursor) { return EditState{"", cursor, cursor, cursor}; }

// index() is -1 and current() is null until the first push. A push records only when the text
// argument or the state's offsets differ from the current entry; the state's own text field plays
// no part.
TEST(TextEditUndo, PushRecordsChangesOnlyAndCapsTheHistory) {
    UndoHistory history;
    EXPECT_EQ(history.index(), -1);
    EXPECT_EQ(history.current(), nullptr);
    history.push("", Caret(0));
    EXPECT_EQ(history.size(), 1u);
    EXPECT_EQ(history.index(), 0);
    history.push("", Caret(0));
    EXPECT_EQ(history.size(), 1u) << "an unchanged state is not recorded";
    history.push("", EditState{"ignored", 0, 0, 0});
    EXPECT_EQ(history.size(), 1u) << "the caret's own text is not read";
    history.push("", EditState{"", 0, 1, 0});
    EXPECT_EQ(history.size(), 2u) << "a changed selection alone is a new state";

    // Only the newest kUndoLimit of these pushes survive. A step of -1000 therefore clamps at the
    // oldest kept push, which holds 300 - kUndoLimit + 1 letters 'a' and has its cursor there.
    for (int i = 0; i < 300; ++i) history.push(std::string(i + 1, 'a'), Caret(i + 1));
    EXPECT_EQ(history.size(), kUndoLimit);
    EXPECT_EQ(history.index(), static_cast<int>(kUndoLimit) - 1);
    EXPECT_EQ(history.current()->text.size(), 300u);
    const EditState* oldest = history.step("", Caret(0), -1000);
    ASSERT_NE(oldest, nullptr);
    EXPECT_EQ(oldest->text, std::string(300 - kUndoLimit + 1, 'a'));
    EXPECT_EQ(oldest->cursor, static_cast<int>(300 - kUndoLimit + 1));
}

// Stepping an empty history first records the given text and state as entry 0, then returns null
// because there is nowhere to move.
TEST(TextEditUndo, StepsClampAndANewEntryDropsTheRedoBranch) {
    UndoHistory history;
    EXPECT_EQ(history.step("now", Caret(3), -1), nullptr);
    ASSERT_EQ(history.size(), 1u) << "an empty history records the current state";
    EXPECT_EQ(history.current()->text, "now");
    EXPECT_EQ(history.step("now", Caret(3), 1), nullptr);

    history.push("a", Caret(1));
    history.push("ab", Caret(2));
    const EditState* entry = history.step("ab", Caret(2), -1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text, "a");
    // A step of -5 from index 1 clamps to index 0, the "now" entry recorded by the first step,
    // with its cursor 3.
    entry = history.step("a", Caret(1), -5);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text, "now");
    EXPECT_EQ(entry->cursor, 3);
    EXPECT_EQ(history.index(), 0);
    EXPECT_EQ(history.step("now", Caret(3), -1), nullptr);
    entry = history.step("now", Caret(3), 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text, "a");

    // Pushing while at index 1 discards "ab" at index 2, leaving now, a, ax: three entries and
    // nothing to redo.
    history.push("ax", Caret(2));
    EXPECT_EQ(history.size(), 3u);
    EXPECT_EQ(history.step("ax", Caret(2), 1), nullptr) << "the redo branch is gone";
    EXPECT_EQ(history.current()->text, "ax");
}

// Random replacements anywhere in the text, recorded one by one: stepping
// back and forth through the history restores every recorded state exactly,
// while only the current state holds a whole copy of the text.
TEST(TextEditUndo, EveryStateIsRestoredFromTheStoredChanges) {
    std::mt19937 random(5);
    std::string text(100000, 'x');
    // Letters every seventh byte keep the text from being uniform.
    for (std::size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 26);
    std::vector<EditState> recorded;
    UndoHistory history;
    for (int edit = 0; edit < 200; ++edit) {
        const std::size_t at = random() % (text.size() + 1);
        // The removal is capped at the bytes left after at, so the replace never runs past the
        // end.
        const std::size_t removed = std::min<std::size_t>(random() % 4, text.size() - at);
        text.replace(at, removed, std::string(random() % 4, static_cast<char>('A' + edit % 26)));
        // Each state carries the text after the edit, a cursor at the edit and a selection over
        // the replaced range.
        const EditState state{text, static_cast<int>(at), static_cast<int>(at), static_cast<int>(at + removed)};
        history.push(text, state);
        recorded.push_back(state);
        // recorded follows the history's cap by dropping its oldest state.
        if (recorded.size() > kUndoLimit) recorded.erase(recorded.begin());
    }
    ASSERT_EQ(history.size(), recorded.size());
    // Each edit replaces at most 3 bytes with at most 3, so the stored changes stay small. A whole
    // copy per entry would be far above one copy plus 4000 bytes.
    EXPECT_LT(history.storedBytes(), text.size() + 4000) << "one copy of the text and the changes";

    // Starting from the newest, each -1 step must return the previous recorded state, comparing
    // text and offsets with ==. Each call passes the final text and the newest state.
    for (int index = static_cast<int>(recorded.size()) - 2; index >= 0; --index) {
        const EditState* state = history.step(text, recorded.back(), -1);
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(*state == recorded[index]) << "entry " << index;
    }
    // A step of +1000 clamps at the newest entry, which must equal the last recorded state.
    const EditState* newest = history.step(text, recorded.back(), 1000);
    ASSERT_NE(newest, nullptr);
    EXPECT_TRUE(*newest == recorded.back());
}

}  // namespace
}  // namespace KAVRYN::TextEdit
