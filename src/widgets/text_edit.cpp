/*
 * Byte-offset editing helpers for UTF-8 text. Character boundaries are whatever NextUtf8Codepoint
 * decodes, lines end at '\n', widths come from a caller's per-character function, and the caret's
 * line is wrapped in place. TextMeasure memoises character widths and keeps running widths at
 * checkpoints over the text handed to sync; width and offsetAtX read that synced copy, so sync
 * must come first whenever the text changes. UndoHistory holds one full text in state_ and a byte
 * diff per entry; moveTo replays the diffs backward or forward from the current index.
 * CommonPrefix is shared by TextMeasure::sync and UndoHistory::push.
 */
#include "widgets/text_edit.h"

#include <algorithm>
#include <cstring>

#include "renderer/utf8.h"

namespace KAVRYN::TextEdit {

namespace {

// A continuation byte has the bit pattern 10xxxxxx.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int Length(const std::string& text) { return static_cast<int>(text.size()); }

int ClampOffset(const std::string& text, int offset) { return std::clamp(offset, 0, Length(text)); }

// Length of the common prefix of `a` and `b`: whole blocks through memcmp
// first, since a long text usually differs from its neighbour in a few bytes.
std::size_t CommonPrefix(const std::string& a, const std::string& b) {
    // Compare 256-byte blocks with memcmp first, then finish the remaining bytes one by one.
    constexpr std::size_t kBlock = 256;
    const std::size_t limit = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i + kBlock <= limit && std::memcmp(a.data() + i, b.data() + i, kBlock) == 0) i += kBlock;
    while (i < limit && a[i] == b[i]) ++i;
    return i;
}

// Bytes of the character starting at `offset` (< length): a well-formed
// sequence, or one byte that does not start one.
int CharLengthAt(const std::string& text, int offset) {
    std::size_t next = static_cast<std::size_t>(offset);
    unsigned int codepoint = 0;
    // The decoder's return value is ignored: the length is however far it advanced `next`, which
    // is also how an invalid byte is stepped over.
    NextUtf8Codepoint(text, next, codepoint);
    return static_cast<int>(next) - offset;
}

// The well-formed sequence holding a continuation byte starts at the nearest
// byte before it that is not a continuation, at most three bytes back.
int SequenceStartBefore(const std::string& text, int offset) {
    // Look back at most three bytes, because a UTF-8 sequence has at most four bytes.
    for (int i = offset - 1; i >= 0 && i >= offset - 3; --i)
        if (!IsContinuationByte(text[i])) return i;
    return -1;
}

}  // namespace

// ---- UTF-8 character boundaries ----

bool IsCharBoundary(const std::string& text, int offset) {
    // Outside the open range (0, length), only the two ends are boundaries. Negative or past-end
    // offsets give false.
    if (offset <= 0 || offset >= Length(text)) return offset == 0 || offset == Length(text);
    // Any byte that is not a continuation byte starts a character.
    if (!IsContinuationByte(text[offset])) return true;
    const int start = SequenceStartBefore(text, offset);
    // A continuation byte is a boundary when it is stray: either no lead byte lies within three
    // bytes before it, or the lead's sequence ends at or before it. In "é" (C3 A9), offset 1 gives
    // 0 + 2 > 1, so it is not a boundary; in "a" followed by A9, offset 1 gives 0 + 1 <= 1, so it
    // is.
    return start < 0 || start + CharLengthAt(text, start) <= offset;
}

int ClampToCharBoundary(const std::string& text, int offset) {
    offset = ClampOffset(text, offset);
    while (!IsCharBoundary(text, offset)) --offset;
    return offset;
}

int PrevCharBoundary(const std::string& text, int offset) {
    offset = ClampOffset(text, offset);
    if (offset == 0) return 0;
    // For "aé" (61 C3 A9) and offset 3, this snaps 2 back to 1, the start of "é".
    return ClampToCharBoundary(text, offset - 1);
}

int NextCharBoundary(const std::string& text, int offset) {
    // An offset inside a sequence snaps back first, so the result is the end of the character that
    // holds it.
    offset = ClampToCharBoundary(text, offset);
    if (offset == Length(text)) return offset;
    return offset + CharLengthAt(text, offset);
}

// ---- lines ----

std::vector<int> LineStarts(const std::string& text) {
    // There is always at least one line, and a trailing '\n' adds an empty last line: "a\nb\n"
    // gives {0, 2, 4}.
    std::vector<int> starts{0};
    for (int i = 0; i < Length(text); ++i)
        if (text[i] == '\n') starts.push_back(i + 1);
    return starts;
}

int LineStartAt(const std::string& text, int offset) {
    offset = ClampOffset(text, offset);
    if (offset == 0) return 0;
    // The search starts at offset - 1, so a '\n' sitting exactly at `offset` ends this line and
    // does not start a new one.
    const std::size_t previousBreak = text.rfind('\n', static_cast<std::size_t>(offset - 1));
    return previousBreak == std::string::npos ? 0 : static_cast<int>(previousBreak) + 1;
}

int LineEndAt(const std::string& text, int offset) {
    // An offset on a '\n' returns that same offset.
    const std::size_t nextBreak = text.find('\n', static_cast<std::size_t>(ClampOffset(text, offset)));
    return nextBreak == std::string::npos ? Length(text) : static_cast<int>(nextBreak);
}

void NormalizeLineBreaks(std::string& text) {
    // Text without '\r' is left untouched and never copied.
    if (text.find('\r') == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        // A "\r\n" pair produces one '\n' and consumes both bytes.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    text.swap(out);
}

// Only '\n' is removed; any '\r' stays.
void RemoveLineBreaks(std::string& text) { text.erase(std::remove(text.begin(), text.end(), '\n'), text.end()); }

// ---- measuring ----

float MeasureRun(const std::string& text, int begin, int end, const CharWidthFn& charWidth) {
    begin = ClampOffset(text, begin);
    end = ClampOffset(text, end);
    float width = 0.0f;
    for (int i = begin; i < end;) {
        // Capping at `end` means an `end` that falls inside a character still bounds the last
        // piece measured.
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
        // Characters 10 px wide with x = 14: the first fails 14 < 5, so sum becomes 10; the second
        // passes 14 < 15, so the result is the offset after the first character.
        if (x < sum + width * 0.5f) return i;
        sum += width;
        i = next;
    }
    return end;
}

// ---- measuring long texts ----

namespace {

// Keys below this index a flat table; every other key goes into the sorted otherWidths_.
constexpr unsigned int kLowCodepoints = 0x800;
// Keys for bytes that are not part of a well-formed sequence.
constexpr unsigned int kInvalidByteKey = 0x110000;

}  // namespace

TextMeasure::TextMeasure(MeasureCharFn measureChar)
    : measureChar_(std::move(measureChar)), lowWidths_(kLowCodepoints, -1.0f) {}

void TextMeasure::sync(const std::string& text, float scale, int face) {
    // A new scale or face invalidates every width and checkpoint. scale_ starts at -1, so the
    // first sync at any non-negative scale resets everything.
    if (scale != scale_ || face != face_) {
        scale_ = scale;
        face_ = face;
        lowWidths_.assign(kLowCodepoints, -1.0f);
        otherWidths_.clear();
        checkpoints_.clear();
    }
    // An identical text keeps every cache and skips the copy.
    if (text.size() == text_.size() && std::memcmp(text.data(), text_.data(), text.size()) == 0) return;
    // A change at `first` can alter how the sequence just before it decodes.
    const int first = static_cast<int>(CommonPrefix(text, text_));
    while (!checkpoints_.empty() && checkpoints_.back().offset > first - 4) checkpoints_.pop_back();
    // The kept checkpoints all have offsets at most first - 4. For example, with first = 10000
    // only checkpoints at 9996 or before survive, so their prefix widths cover only unchanged
    // bytes.
    text_ = text;
}

float TextMeasure::charWidthIn(const std::string& text, int begin, int end) {
    std::size_t next = static_cast<std::size_t>(begin);
    unsigned int codepoint = 0;
    // A character counts as well formed only if the decoder succeeds and consumes exactly [begin,
    // end). Anything else is keyed by its first byte placed above 0x10FFFF, so it cannot collide
    // with a code point.
    const bool wellFormed = NextUtf8Codepoint(text, next, codepoint) && static_cast<int>(next) == end;
    const unsigned int key = wellFormed ? codepoint : kInvalidByteKey + static_cast<unsigned char>(text[begin]);
    if (key < kLowCodepoints && lowWidths_[key] >= 0.0f) return lowWidths_[key];
    // The lower_bound position is reused at the insert below, which keeps otherWidths_ sorted by
    // key.
    auto other = std::lower_bound(otherWidths_.begin(), otherWidths_.end(), key,
                                  [](const std::pair<unsigned int, float>& e, unsigned int k) { return e.first < k; });
    if (other != otherWidths_.end() && other->first == key) return other->second;

    const float width = measureChar_(text.substr(static_cast<std::size_t>(begin), end - begin), scale_);
    // A width of 0 may mean no loaded font has the character yet; it is
    // measured again next time, so a font registered later is seen.
    if (width <= 0.0f) return width;
    if (key < kLowCodepoints) lowWidths_[key] = width;
    else otherWidths_.insert(other, {key, width});
    return width;
}

CharWidthFn TextMeasure::charWidthFn() {
    // The returned function captures `this`, so it must not be called after this TextMeasure is
    // gone.
    return [this](const std::string& text, int begin, int end) { return charWidthIn(text, begin, end); };
}

const TextMeasure::Checkpoint& TextMeasure::checkpointAtOrBefore(int offset) {
    // The checkpoint at offset 0 with width 0 is created lazily.
    if (checkpoints_.empty()) checkpoints_.push_back(Checkpoint{0, 0.0});
    while (checkpoints_.back().offset + kCheckpointBytes <= offset) {
        const Checkpoint& last = checkpoints_.back();
        // Each new checkpoint sits at the end of the character holding byte last + 2047. If that
        // byte starts a 3-byte character, a block from 0 yields a checkpoint at 2050, which is
        // still a boundary. Widths add up as double, so drift stays small across megabytes.
        const int next = NextCharBoundary(text_, ClampToCharBoundary(text_, last.offset + kCheckpointBytes - 1));
        double width = last.width;
        for (int i = last.offset; i < next;) {
            const int after = NextCharBoundary(text_, i);
            width += charWidthIn(text_, i, after);
            i = after;
        }
        checkpoints_.push_back(Checkpoint{next, width});
    }
    // The first checkpoint is at 0 and offsets are non-negative here, so the element before
    // upper_bound always exists: it is the last checkpoint at or before `offset`.
    const auto it = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), offset,
                                     [](int o, const Checkpoint& c) { return o < c.offset; });
    return *(it - 1);
}

double TextMeasure::widthFromStart(int offset) {
    offset = ClampToCharBoundary(text_, offset);
    const Checkpoint& from = checkpointAtOrBefore(offset);
    double width = from.width;
    for (int i = from.offset; i < offset;) {
        const int after = NextCharBoundary(text_, i);
        width += charWidthIn(text_, i, after);
        i = after;
    }
    return width;
}

float TextMeasure::width(int begin, int end) {
    begin = ClampOffset(text_, begin);
    end = ClampOffset(text_, end);
    // Runs of at most 4096 bytes are summed directly. Longer ones are the difference of two prefix
    // widths, and each prefix walks at most one partial block past a checkpoint.
    if (end - begin <= 2 * kCheckpointBytes) return MeasureRun(text_, begin, end, charWidthFn());
    return static_cast<float>(widthFromStart(end) - widthFromStart(begin));
}

int TextMeasure::offsetAtX(int begin, int end, float x) {
    begin = ClampOffset(text_, begin);
    end = ClampOffset(text_, end);
    if (end - begin > 2 * kCheckpointBytes) {
        // Start the walk at the last checkpoint left of `x`.
        const double origin = widthFromStart(begin);
        // This extends the checkpoints up to `end` before they are scanned.
        checkpointAtOrBefore(end);
        for (auto it = checkpoints_.rbegin(); it != checkpoints_.rend(); ++it) {
            // Scanning from the right, take the last checkpoint strictly inside (begin, end) whose
            // width measured from `begin` does not exceed x, then walk on from it with x reduced
            // by that width.
            if (it->offset <= begin || it->offset >= end) continue;
            if (it->width - origin <= x) {
                const float skipped = static_cast<float>(it->width - origin);
                return OffsetAtX(text_, it->offset, end, x - skipped, charWidthFn());
            }
        }
    }
    // Short runs, and an x lying left of every checkpoint, walk the whole run from `begin`.
    return OffsetAtX(text_, begin, end, x, charWidthFn());
}

// ---- wrapping ----

namespace {

// The last blank in (lineStart, cursor), or -1. A blank that starts the line
// is never chosen: breaking there would only add an empty line.
int LastBlankBeforeCursor(const std::string& text, int lineStart, int cursor) {
    // The loop stops before reaching lineStart, so a blank at the start of the line is never
    // chosen.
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
        // The character returned is the one whose right edge first crosses `available`.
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
    // A caret before the blanks stays put, one inside them moves to `first`, and one after shifts
    // left by their count. With first = 5 and last = 8, cursor 6 becomes 5 and cursor 10 becomes
    // 7.
    cursor -= std::clamp(cursor - first, 0, last - first);
}

}  // namespace

void WrapCursorLine(std::string& text, int& cursor, float available, const CharWidthFn& charWidth) {
    // Each round re-reads the line holding the caret, which after a break is the part that
    // contains it.
    for (int round = 0; round < kMaxWrapRounds; ++round) {
        const int lineStart = LineStartAt(text, cursor);
        const int lineEnd = LineEndAt(text, cursor);
        // Stops at the first overflowing character: a pasted line of a
        // megabyte is not measured whole.
        const int overflow = FirstOverflowingChar(text, lineStart, lineEnd, available, charWidth);
        if (overflow < 0) return;

        int breakAt = LastBlankBeforeCursor(text, lineStart, cursor);
        if (breakAt >= 0) {
            // Swapping a blank for '\n' keeps the length, so the caret offset needs no change.
            text[breakAt] = '\n';
        } else {
            breakAt = overflow;
            // An overflow at the line start means the first character alone is wider than
            // `available`, and no break can help.
            if (breakAt <= lineStart) return;
            if (IsBlank(text[breakAt])) {
                text[breakAt] = '\n';
            } else {
                text.insert(static_cast<std::size_t>(breakAt), 1, '\n');
                // The inserted byte shifts a caret at or after it by one, so it stays on the same
                // character.
                if (cursor >= breakAt) ++cursor;
            }
        }
        RemoveBlanksAfterBreak(text, breakAt, cursor);
    }
}

// ---- undo history ----

bool operator==(const EditState& a, const EditState& b) {
    // The offsets are compared before the text, as they are cheaper to check.
    return a.cursor == b.cursor && a.selectionAnchor == b.selectionAnchor && a.selectionHead == b.selectionHead &&
           a.text == b.text;
}

namespace {

// Length of the common suffix of `a` and `b` that does not reach into their
// first `prefix` bytes.
std::size_t CommonSuffix(const std::string& a, const std::string& b, std::size_t prefix) {
    // The limit keeps the suffix out of the shared prefix, so the two never overlap.
    const std::size_t limit = std::min(a.size(), b.size()) - prefix;
    std::size_t n = 0;
    while (n < limit && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
    return n;
}

}  // namespace

void UndoHistory::clear() {
    entries_.clear();
    // An index of -1 marks the empty history.
    index_ = -1;
    state_ = EditState{};
}

std::size_t UndoHistory::storedBytes() const {
    std::size_t bytes = state_.text.size();
    for (const Entry& entry : entries_) bytes += entry.fromPrevious.removed.size() + entry.fromPrevious.inserted.size();
    return bytes;
}

void UndoHistory::push(const std::string& text, const EditState& caret) {
    const bool sameCaret = state_.cursor == caret.cursor && state_.selectionAnchor == caret.selectionAnchor &&
                           state_.selectionHead == caret.selectionHead;
    // A repeat of the current state is skipped, but only once an entry exists.
    if (!entries_.empty() && sameCaret && state_.text == text) return;
    state_.cursor = caret.cursor;
    state_.selectionAnchor = caret.selectionAnchor;
    state_.selectionHead = caret.selectionHead;
    if (entries_.empty()) {
        // The first entry has no change; its whole text lives in state_.
        entries_.push_back(Entry{caret.cursor, caret.selectionAnchor, caret.selectionHead, {}});
        index_ = 0;
        state_.text = text;
        return;
    }
    // Recording after an undo drops every entry past the index, which is the redo branch.
    entries_.erase(entries_.begin() + index_ + 1, entries_.end());

    // For "hello world" followed by "hello there world": prefix 6, suffix limited to 5 ("world"),
    // removed "" and inserted "there ".
    const std::size_t prefix = CommonPrefix(state_.text, text);
    const std::size_t suffix = CommonSuffix(state_.text, text, prefix);
    Change change;
    change.start = static_cast<int>(prefix);
    change.removed = state_.text.substr(prefix, state_.text.size() - suffix - prefix);
    change.inserted = text.substr(prefix, text.size() - suffix - prefix);
    // Applying the change brings state_.text up to `text` without copying the unchanged bytes.
    state_.text.replace(prefix, change.removed.size(), change.inserted);
    entries_.push_back(Entry{caret.cursor, caret.selectionAnchor, caret.selectionHead, std::move(change)});

    if (entries_.size() > kUndoLimit) {
        entries_.erase(entries_.begin());
        // Dropping the oldest entry leaves the new oldest without a predecessor.
        entries_.front().fromPrevious = Change{};  // nothing older to step back to
    }
    index_ = static_cast<int>(entries_.size()) - 1;
}

const EditState* UndoHistory::step(const std::string& text, const EditState& caret, int delta) {
    if (entries_.empty()) {
        // A history of one entry has nowhere to move to.
        push(text, caret);
        return nullptr;
    }
    const int last = static_cast<int>(entries_.size()) - 1;
    // Widening to long long keeps index_ + delta from overflowing for any int delta.
    const int target = static_cast<int>(std::clamp<long long>(static_cast<long long>(index_) + delta, 0, last));
    if (target == index_) return nullptr;
    moveTo(target);
    // The pointer is to state_ and reflects later push, step or clear calls.
    return &state_;
}

void UndoHistory::moveTo(int target) {
    // Undo puts back each entry's removed bytes in place of its inserted ones, newest first. Redo
    // re-applies the changes oldest first. Each change is only valid against its neighbour's text,
    // so this order is required.
    while (index_ > target) {
        const Change& change = entries_[index_].fromPrevious;
        state_.text.replace(static_cast<std::size_t>(change.start), change.inserted.size(), change.removed);
        --index_;
    }
    while (index_ < target) {
        ++index_;
        const Change& change = entries_[index_].fromPrevious;
        state_.text.replace(static_cast<std::size_t>(change.start), change.removed.size(), change.inserted);
    }
    const Entry& entry = entries_[index_];
    state_.cursor = entry.cursor;
    state_.selectionAnchor = entry.selectionAnchor;
    state_.selectionHead = entry.selectionHead;
}

}  // namespace KAVRYN::TextEdit
