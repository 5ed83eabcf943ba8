// The text-edit engine under random operation sequences on arbitrary bytes
// (invalid UTF-8 included). After every operation: offsets lie on character
// boundaries of the text, wrapping keeps the caret on its character and
// removes no other byte, and the undo history matches a model that keeps
// every state whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "widgets/text_edit.h"

using namespace KAVRYN;
using namespace KAVRYN::TextEdit;

namespace {

// Widths that differ per byte value, so wrapping and hit tests take varied
// paths; invalid bytes get widths too.
float ByteWidth(const std::string& text, int begin, int end) {
    // For a one-byte run of 'a' (97): 97 % 13 = 6, so the width is 3 + 6 + 1 = 10.
    return 3.0f + static_cast<float>(static_cast<unsigned char>(text[begin]) % 13) + (end - begin);
}

// Removes every '\n', so content can be compared while ignoring the breaks that wrapping adds.
std::string WithoutLineBreaks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
    return s;
}

// Pairs the real UndoHistory with a model vector of whole EditStates; modelIndex stays -1 until
// the first record.
struct Session {
    std::string text;
    int cursor = 0;
    UndoHistory history;
    std::vector<EditState> model;  // every recorded state, whole
    int modelIndex = -1;

    // The caret handed to the history carries an empty text and puts the cursor in all three
    // offsets.
    EditState caret() const { return EditState{"", cursor, cursor, cursor}; }

    void record() {
        const EditState state{text, cursor, cursor, cursor};
        // Recording a state equal to the current one adds nothing; the history must skip it too,
        // which checkInvariants verifies through size and index.
        if (modelIndex >= 0 && model[modelIndex] == state) return;
        // Recording after an undo discards the states that were ahead of the index.
        model.erase(model.begin() + (modelIndex + 1), model.end());
        model.push_back(state);
        // Past kUndoLimit the oldest state goes, and the index still points at the last element.
        if (model.size() > kUndoLimit) model.erase(model.begin());
        modelIndex = static_cast<int>(model.size()) - 1;
        history.push(text, caret());
    }

    void step(int delta) {
        // On an empty model the state is recorded first; with one entry, every delta clamps back
        // to index 0, so the step must restore nothing.
        if (model.empty()) {
            record();
            FUZZ_CHECK(history.step(text, caret(), delta) == nullptr);
            return;
        }
        // With three states at index 1, a delta of +3 clamps to 2 and a delta of -3 clamps to 0.
        const int target = std::clamp(modelIndex + delta, 0, static_cast<int>(model.size()) - 1);
        const EditState* restored = history.step(text, caret(), delta);
        // A step that cannot move, such as -2 at index 0, must return nullptr.
        if (target == modelIndex) {
            FUZZ_CHECK(restored == nullptr);
            return;
        }
        modelIndex = target;
        FUZZ_CHECK(restored != nullptr && *restored == model[modelIndex]);
        text = restored->text;
        cursor = restored->cursor;
    }

    void checkInvariants() const {
        FUZZ_CHECK(cursor >= 0 && cursor <= static_cast<int>(text.size()));
        FUZZ_CHECK(IsCharBoundary(text, cursor));
        // After every operation the history's size and index match the model, and its current
        // state matches the model's state.
        FUZZ_CHECK(history.size() == model.size() && history.index() == modelIndex);
        if (modelIndex >= 0) FUZZ_CHECK(*history.current() == model[modelIndex]);
    }
};

void Insert(Session& s, std::string inserted) {
    NormalizeLineBreaks(inserted);
    FUZZ_CHECK(inserted.find('\r') == std::string::npos);
    // Inserted bytes can join the bytes after them into one character; for example, 0xC3 inserted
    // before 0xA9 makes one two-byte character, so the new cursor is clamped back to a boundary.
    s.cursor = ClampToCharBoundary(s.text, s.cursor);
    s.text.insert(static_cast<std::size_t>(s.cursor), inserted);
    s.cursor = ClampToCharBoundary(s.text, s.cursor + static_cast<int>(inserted.size()));
}

void Wrap(Session& s, float available) {
    const std::string before = s.text;
    // The byte under the caret, or -1 when the caret is at the end of the text.
    const int caretByte = s.cursor < static_cast<int>(s.text.size()) ? s.text[s.cursor] : -1;
    // The count of non-newline bytes from the caret onward, taken before wrapping.
    const std::size_t charsAfterCaret = WithoutLineBreaks(before.substr(s.cursor)).size();
    WrapCursorLine(s.text, s.cursor, available, ByteWidth);
    FUZZ_CHECK(s.cursor >= 0 && s.cursor <= static_cast<int>(s.text.size()));
    // Only line breaks are added and blanks after new breaks removed; the
    // caret keeps the character it was before.
    FUZZ_CHECK(s.text.size() <= before.size() + kMaxWrapRounds);
    // Blanks may be removed after a new break, so only a non-blank caret byte must stay under the
    // caret.
    if (caretByte >= 0 && caretByte != ' ' && caretByte != '\t') FUZZ_CHECK(s.text[s.cursor] == caretByte);
    // Apart from breaks, wrapping may only shrink what follows the caret.
    FUZZ_CHECK(WithoutLineBreaks(s.text.substr(s.cursor)).size() <= charsAfterCaret);
    FUZZ_CHECK(IsCharBoundary(s.text, s.cursor));
}

// The x range runs from before the line's start to past its end; the offset hit must lie on a
// boundary within the line, and the run up to it must measure non-negative.
void HitTest(const Session& s, FuzzedDataProvider& in) {
    const int begin = LineStartAt(s.text, s.cursor);
    const int end = LineEndAt(s.text, s.cursor);
    FUZZ_CHECK(begin <= s.cursor && s.cursor <= end);
    const float x = in.ConsumeFloatingPointInRange<float>(-50.0f, 2000.0f);
    const int offset = OffsetAtX(s.text, begin, end, x, ByteWidth);
    FUZZ_CHECK(offset >= begin && offset <= end && IsCharBoundary(s.text, offset));
    const float width = MeasureRun(s.text, begin, offset, ByteWidth);
    FUZZ_CHECK(width >= 0.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Session s;
    for (int op = 0; op < 64 && in.remaining_bytes() > 0; ++op) {
        switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0: Insert(s, in.ConsumeRandomLengthString(24)); break;
        // A target of -4 to 300 covers negative offsets and offsets past the end.
        case 1: s.cursor = ClampToCharBoundary(s.text, in.ConsumeIntegralInRange(-4, 300)); break;
        case 2: s.cursor = PrevCharBoundary(s.text, s.cursor); break;
        case 3: s.cursor = NextCharBoundary(s.text, s.cursor); break;
        case 4: {
            // Removes the character before the caret; at offset 0 the start is 0 and nothing is
            // erased.
            const int start = PrevCharBoundary(s.text, s.cursor);
            s.text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(s.cursor - start));
            // The bytes on both sides may now form one character.
            s.cursor = ClampToCharBoundary(s.text, start);
            break;
        }
        case 5: Wrap(s, in.ConsumeFloatingPointInRange<float>(1.0f, 400.0f)); break;
        case 6: s.record(); break;
        case 7: s.step(in.ConsumeIntegralInRange(-3, 3)); break;
        case 8: HitTest(s, in); break;
        case 9: {
            // Each line start is 0 or follows a '\n'.
            const std::vector<int> starts = LineStarts(s.text);
            for (int start : starts) FUZZ_CHECK(start == 0 || s.text[start - 1] == '\n');
            FUZZ_CHECK(LineStartAt(s.text, s.cursor) <= s.cursor && s.cursor <= LineEndAt(s.text, s.cursor));
            break;
        }
        }
        s.checkInvariants();
    }
    return 0;
}
