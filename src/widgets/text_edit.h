// Pure text-editing logic behind the input box: UTF-8 character boundaries,
// lines, measuring through a caller-given character width, wrapping around
// the caret and the undo history. Nothing here draws or reads input, so it is
// tested directly.
//
// Offsets are byte offsets into UTF-8 text. The characters are what the
// decoder reads (renderer/utf8.h): a well-formed sequence, or a single byte
// that does not start one (a stray continuation byte, a truncated or overlong
// sequence). A character boundary is any offset not inside a well-formed
// sequence, so invalid bytes are stepped over one at a time and a valid
// sequence is never split, whatever surrounds it. Line breaks are
// "\n"; a line runs from a line start (0, or just after a "\n") to its "\n"
// or the end of the text.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace KAVRYN::TextEdit {

// ---- UTF-8 character boundaries ----
bool IsCharBoundary(const std::string& text, int offset);
// `offset` clamped to 0..length, then moved back to a character boundary.
int ClampToCharBoundary(const std::string& text, int offset);
// Start of the character before `offset` (0 from 0).
int PrevCharBoundary(const std::string& text, int offset);
// End of the character at `offset` (the length at the end).
int NextCharBoundary(const std::string& text, int offset);

// ---- lines ----
std::vector<int> LineStarts(const std::string& text);
int LineStartAt(const std::string& text, int offset);
int LineEndAt(const std::string& text, int offset);
// Every "\r\n" and every lone "\r" becomes "\n".
void NormalizeLineBreaks(std::string& text);
void RemoveLineBreaks(std::string& text);
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// ---- measuring ----
// Width of the one character text[begin, end).
using CharWidthFn = std::function<float(const std::string& text, int begin, int end)>;

float MeasureRun(const std::string& text, int begin, int end, const CharWidthFn& charWidth);
// Walks the characters of [begin, end) summing widths and returns the offset
// before the first character whose midpoint lies right of `x`; `end` if none.
int OffsetAtX(const std::string& text, int begin, int end, float x, const CharWidthFn& charWidth);

// Widths of runs of one text, fast enough for texts of megabytes: each
// distinct character is measured once per scale (`measureChar` is given the
// character's bytes; a width of 0 is not kept, as a font that has the
// character may come later), and the width from the start of the text is kept at
// checkpoints every kCheckpointBytes, so a run costs at most two partial
// blocks. sync() re-checks the text and keeps what an edit left valid.
class TextMeasure {
public:
    using MeasureCharFn = std::function<float(const std::string& character, float scale)>;
    static constexpr int kCheckpointBytes = 2048;

    explicit TextMeasure(MeasureCharFn measureChar);

    // Measures `text` at `scale` in the face numbered `face` (measureChar
    // reads the face itself; a new number forgets the widths) from now on;
    // cheap when nothing changed.
    void sync(const std::string& text, float scale, int face = 0);
    const std::string& text() const { return text_; }

    // Width of the one character text[begin, end) of any text, memoised.
    float charWidthIn(const std::string& text, int begin, int end);
    // Width of [begin, end) of the synced text (offsets clamped).
    float width(int begin, int end);
    // OffsetAtX over [begin, end) of the synced text.
    int offsetAtX(int begin, int end, float x);
    // charWidthIn as a CharWidthFn, for the free functions of this file.
    CharWidthFn charWidthFn();

private:
    struct Checkpoint {
        int offset;    // a character boundary
        double width;  // of [0, offset)
    };
    // Width of [0, offset) through the checkpoints, extending them as needed.
    double widthFromStart(int offset);
    const Checkpoint& checkpointAtOrBefore(int offset);

    MeasureCharFn measureChar_;
    std::string text_;
    float scale_ = -1.0f;
    int face_ = 0;
    std::vector<float> lowWidths_;  // by code point below kLowCodepoints; < 0 = not measured
    std::vector<std::pair<unsigned int, float>> otherWidths_;  // sorted by key
    std::vector<Checkpoint> checkpoints_;
};

// ---- wrapping ----
constexpr int kMaxWrapRounds = 24;
// Breaks the line holding `cursor` until it fits `available` (at most
// kMaxWrapRounds breaks): at the last blank before the caret, else before the
// first character that overflows. Blanks right after a new break are removed.
// `cursor` keeps pointing at the same character.
void WrapCursorLine(std::string& text, int& cursor, float available, const CharWidthFn& charWidth);

// ---- undo history ----
// A text with its caret and selection. The history is given the text apart,
// so the caller's text is not copied for each record; the `text` member of
// its `caret` argument is not read.
struct EditState {
    std::string text;
    int cursor = 0;
    int selectionAnchor = 0;
    int selectionHead = 0;
};
bool operator==(const EditState& a, const EditState& b);
inline bool operator!=(const EditState& a, const EditState& b) { return !(a == b); }

constexpr std::size_t kUndoLimit = 160;

// The states an edit history went through, newest kUndoLimit kept. Only the
// state at the current index holds its whole text; every other entry keeps
// the bytes that differ from its neighbour, so a long text costs one copy
// however many edits are recorded.
class UndoHistory {
public:
    // Records the state (`text` and the three offsets of `caret`) after the
    // current entry, dropping any redo branch, unless the current entry
    // already equals it.
    void push(const std::string& text, const EditState& caret);
    // Moves the index by `delta` (clamped to the history) and returns the
    // state to restore, or nullptr when the index cannot move. An empty
    // history first records the current state and never moves.
    const EditState* step(const std::string& text, const EditState& caret, int delta);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    int index() const { return index_; }  // -1 while empty
    // The state at the index; nullptr while empty.
    const EditState* current() const { return entries_.empty() ? nullptr : &state_; }
    void clear();
    // Bytes of text held: the current state's and every stored change's.
    std::size_t storedBytes() const;

private:
    // Between the text before and after an entry: the bytes at `start` that
    // the older text had (`removed`) and the newer one has (`inserted`).
    struct Change {
        int start = 0;
        std::string removed;
        std::string inserted;
    };
    struct Entry {
        int cursor = 0;
        int selectionAnchor = 0;
        int selectionHead = 0;
        Change fromPrevious;  // unused for the oldest entry
    };
    void moveTo(int target);

    std::vector<Entry> entries_;
    int index_ = -1;
    EditState state_;
};

}  // namespace KAVRYN::TextEdit
