// Pure text-editing logic behind the input box: UTF-8 character boundaries,
// lines, measuring through a caller-given character width, wrapping around
// the caret and the undo history. Nothing here draws or reads input, so it is
// tested directly.
//
// Offsets are byte offsets into UTF-8 text; a character boundary is an offset
// at the start or end of the text or at a byte that is not a continuation
// byte (10xxxxxx), so a multi-byte sequence is never split. Line breaks are
// "\n"; a line runs from a line start (0, or just after a "\n") to its "\n"
// or the end of the text.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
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

// ---- wrapping ----
constexpr int kMaxWrapRounds = 24;
// Breaks the line holding `cursor` until it fits `available` (at most
// kMaxWrapRounds breaks): at the last blank before the caret, else before the
// first character that overflows. Blanks right after a new break are removed.
// `cursor` keeps pointing at the same character.
void WrapCursorLine(std::string& text, int& cursor, float available, const CharWidthFn& charWidth);

// ---- undo history ----
struct EditState {
    std::string text;
    int cursor = 0;
    int selectionAnchor = 0;
    int selectionHead = 0;
};
bool operator==(const EditState& a, const EditState& b);
inline bool operator!=(const EditState& a, const EditState& b) { return !(a == b); }

constexpr std::size_t kUndoLimit = 160;

// Records `current` after the entry at `index` (dropping any redo branch)
// unless that entry already equals it; keeps the newest kUndoLimit entries.
void PushUndoEntry(std::vector<EditState>& stack, int& index, const EditState& current);
// Moves `index` by `delta` within the stack and returns the entry to restore,
// or nullptr when the index cannot move. An empty stack first records
// `current` and never moves.
const EditState* StepUndoIndex(std::vector<EditState>& stack, int& index, const EditState& current, int delta);

}  // namespace KAVRYN::TextEdit
