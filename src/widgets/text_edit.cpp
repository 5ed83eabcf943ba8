#include "widgets/text_edit.h"

#include <algorithm>

namespace KAVRYN::TextEdit {

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int Length(const std::string& text) { return static_cast<int>(text.size()); }

int ClampOffset(const std::string& text, int offset) { return std::clamp(offset, 0, Length(text)); }

}  // namespace

// ---- UTF-8 character boundaries ----

bool IsCharBoundary(const std::string& text, int offset) {
    if (offset <= 0 || offset >= Length(text)) return offset == 0 || offset == Length(text);
    return !IsContinuationByte(text[offset]);
}

int ClampToCharBoundary(const std::string& text, int offset) {
    offset = ClampOffset(text, offset);
    while (offset > 0 && offset < Length(text) && IsContinuationByte(text[offset])) --offset;
    return offset;
}

int PrevCharBoundary(const std::string& text, int offset) {
    offset = ClampOffset(text, offset);
    if (offset == 0) return 0;
    --offset;
    while (offset > 0 && IsContinuationByte(text[offset])) --offset;
    return offset;
}

int NextCharBoundary(const std::string& text, int offset) {
    const int length = Length(text);
    offset = ClampOffset(text, offset);
    if (offset == length) return length;
    ++offset;
    while (offset < length && IsContinuationByte(text[offset])) ++offset;
    return offset;
}

// ---- lines ----

std::vector<int> LineStarts(const std::string& text) {
    std::vector<int> starts{0};
    for (int i = 0; i < Length(text); ++i)
        if (text[i] == '\n') starts.push_back(i + 1);
    return starts;
}

int LineStartAt(const std::string& text, int offset) {
    offset = ClampOffset(text, offset);
    if (offset == 0) return 0;
    const std::size_t previousBreak = text.rfind('\n', static_cast<std::size_t>(offset - 1));
    return previousBreak == std::string::npos ? 0 : static_cast<int>(previousBreak) + 1;
}

int LineEndAt(const std::string& text, int offset) {
    const std::size_t nextBreak = text.find('\n', static_cast<std::size_t>(ClampOffset(text, offset)));
    return nextBreak == std::string::npos ? Length(text) : static_cast<int>(nextBreak);
}

void NormalizeLineBreaks(std::string& text) {
    if (text.find('\r') == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    text.swap(out);
}

void RemoveLineBreaks(std::string& text) { text.erase(std::remove(text.begin(), text.end(), '\n'), text.end()); }

// ---- measuring ----

float MeasureRun(const std::string& text, int begin, int end, const CharWidthFn& charWidth) {
    begin = ClampOffset(text, begin);
    end = ClampOffset(text, end);
    float width = 0.0f;
    for (int i = begin; i < end;) {
        const int next = std::min(NextCharBoundary(text, i), end);
        width += charWidth(text, i, next);
        i = next;
    }
    return width;
}

int OffsetAtX(const std::string& text, int begin, int end, float x, const CharWidthFn& charWidth) {
    begin = ClampOffset(text, begin);
    end = ClampOffset(text, end);
    float sum = 0.0f;
    for (int i = begin; i < end;) {
        const int next = std::min(NextCharBoundary(text, i), end);
        const float width = charWidth(text, i, next);
        if (x < sum + width * 0.5f) return i;
        sum += width;
        i = next;
    }
    return end;
}

// ---- wrapping ----

namespace {

// The last blank in (lineStart, cursor), or -1. A blank that starts the line
// is never chosen: breaking there would only add an empty line.
int LastBlankBeforeCursor(const std::string& text, int lineStart, int cursor) {
    for (int i = cursor - 1; i > lineStart; --i)
        if (IsBlank(text[i])) return i;
    return -1;
}

// The first character of [lineStart, lineEnd) whose right edge exceeds
// `available`, or -1.
int FirstOverflowingChar(const std::string& text, int lineStart, int lineEnd, float available,
                         const CharWidthFn& charWidth) {
    float right = 0.0f;
    for (int i = lineStart; i < lineEnd;) {
        const int next = NextCharBoundary(text, i);
        right += charWidth(text, i, next);
        if (right > available) return i;
        i = next;
    }
    return -1;
}

// Removes the blanks right after the break at `breakAt`, keeping the caret on
// the character it was on.
void RemoveBlanksAfterBreak(std::string& text, int breakAt, int& cursor) {
    const int first = breakAt + 1;
    int last = first;
    while (last < Length(text) && IsBlank(text[last])) ++last;
    if (last == first) return;
    text.erase(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first));
    cursor -= std::clamp(cursor - first, 0, last - first);
}

}  // namespace

void WrapCursorLine(std::string& text, int& cursor, float available, const CharWidthFn& charWidth) {
    for (int round = 0; round < kMaxWrapRounds; ++round) {
        const int lineStart = LineStartAt(text, cursor);
        const int lineEnd = LineEndAt(text, cursor);
        if (MeasureRun(text, lineStart, lineEnd, charWidth) <= available) return;

        int breakAt = LastBlankBeforeCursor(text, lineStart, cursor);
        if (breakAt >= 0) {
            text[breakAt] = '\n';
        } else {
            breakAt = FirstOverflowingChar(text, lineStart, lineEnd, available, charWidth);
            if (breakAt <= lineStart) return;
            if (IsBlank(text[breakAt])) {
                text[breakAt] = '\n';
            } else {
                text.insert(static_cast<std::size_t>(breakAt), 1, '\n');
                if (cursor >= breakAt) ++cursor;
            }
        }
        RemoveBlanksAfterBreak(text, breakAt, cursor);
    }
}

// ---- undo history ----

bool operator==(const EditState& a, const EditState& b) {
    return a.cursor == b.cursor && a.selectionAnchor == b.selectionAnchor && a.selectionHead == b.selectionHead &&
           a.text == b.text;
}

void PushUndoEntry(std::vector<EditState>& stack, int& index, const EditState& current) {
    if (stack.empty()) {
        stack.push_back(current);
        index = 0;
        return;
    }
    index = std::clamp(index, 0, static_cast<int>(stack.size()) - 1);
    if (stack[index] == current) return;
    stack.erase(stack.begin() + index + 1, stack.end());
    stack.push_back(current);
    if (stack.size() > kUndoLimit) stack.erase(stack.begin());
    index = static_cast<int>(stack.size()) - 1;
}

const EditState* StepUndoIndex(std::vector<EditState>& stack, int& index, const EditState& current, int delta) {
    if (stack.empty()) {
        // A history of one entry has nowhere to move to.
        stack.push_back(current);
        index = 0;
        return nullptr;
    }
    const int last = static_cast<int>(stack.size()) - 1;
    index = std::clamp(index, 0, last);
    const int target = static_cast<int>(std::clamp<long long>(static_cast<long long>(index) + delta, 0, last));
    if (target == index) return nullptr;
    index = target;
    return &stack[index];
}

}  // namespace KAVRYN::TextEdit
