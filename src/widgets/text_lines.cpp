/*
 * Lays text out into display lines. BreakLines runs a Breaker over each '\n'-delimited paragraph:
 * it either keeps the paragraph whole, or, when wrap is on and maxWidth is positive, breaks it at
 * blanks, next to CJK characters, or inside a word too wide for a line. It then limits the line
 * count and marks an ellipsis. A cluster here is one character plus every combining character
 * after it; breaking, SnapToCluster and WordAt all step by clusters. Widths come from
 * TextEdit::MeasureRun with the caller's CharWidthFn. Breaker keeps references to the text,
 * options and width function, so it lives only for one BreakLines call.
 */
#include "widgets/text_lines.h"

#include <algorithm>
#include <cctype>

#include "renderer/utf8.h"

namespace KAVRYN::TextLines {

namespace {

int Length(const std::string& text) { return static_cast<int>(text.size()); }

// The code point at a character boundary; false for an invalid byte.
bool CodepointAt(const std::string& text, int offset, unsigned int& codepoint) {
    std::size_t index = static_cast<std::size_t>(offset);
    return NextUtf8Codepoint(text, index, codepoint);
}

bool CombiningAt(const std::string& text, int offset) {
    unsigned int codepoint = 0;
    // The length check comes first because NextClusterBoundary asks about the offset at the end of
    // the text.
    return offset < Length(text) && CodepointAt(text, offset, codepoint) && IsCombining(codepoint);
}

bool CjkAt(const std::string& text, int offset) {
    unsigned int codepoint = 0;
    return CodepointAt(text, offset, codepoint) && IsCjk(codepoint);
}

enum class ClusterKind { Blank, Punctuation, Word };

ClusterKind KindAt(const std::string& text, int offset) {
    const unsigned char c = static_cast<unsigned char>(text[static_cast<std::size_t>(offset)]);
    // Any byte of 0x80 or above, so every non-ASCII character, counts as part of a word.
    if (TextEdit::IsBlank(static_cast<char>(c)) || c == '\n') return ClusterKind::Blank;
    if (c < 0x80 && !std::isalnum(c) && c != '_') return ClusterKind::Punctuation;
    return ClusterKind::Word;
}

// Cluster starts of [begin, end), in order.
std::vector<int> ClusterStarts(const std::string& text, int begin, int end) {
    std::vector<int> starts;
    for (int i = begin; i < end; i = NextClusterBoundary(text, i)) starts.push_back(i);
    return starts;
}

int TrimTrailingBlanks(const std::string& text, int begin, int end) {
    while (end > begin && TextEdit::IsBlank(text[static_cast<std::size_t>(end - 1)])) --end;
    return end;
}

class Breaker {
public:
    Breaker(const std::string& text, const BreakOptions& options, const TextEdit::CharWidthFn& charWidth)
        : text_(text), options_(options), charWidth_(charWidth) {}

    std::vector<Line> run() {
        // An empty text yields one empty line, and a text ending in '\n' yields an empty last
        // line: "a\n" gives (0,1) and (2,2).
        int start = 0;
        while (true) {
            const std::size_t newline = text_.find('\n', static_cast<std::size_t>(start));
            const int end = newline == std::string::npos ? Length(text_) : static_cast<int>(newline);
            if (options_.wrap && options_.maxWidth > 0.0f) breakParagraph(start, end);
            else pushLine(start, end);
            if (end == Length(text_)) break;
            start = end + 1;
        }
        cutToMaxLines();
        return std::move(lines_);
    }

private:
    float width(int begin, int end) const { return TextEdit::MeasureRun(text_, begin, end, charWidth_); }

    void pushLine(int begin, int end) {
        end = TrimTrailingBlanks(text_, begin, end);
        // Trailing blanks are cut from the line and from its width; the ellipsis starts off.
        lines_.push_back({begin, end, width(begin, end), false});
    }

    // One paragraph (no "\n" inside) into lines of at most maxWidth.
    void breakParagraph(int begin, int end) {
        const float maxWidth = options_.maxWidth;
        int lineStart = begin;
        float lineWidth = 0.0f;
        // breakEnd excludes the blanks at a break opportunity, while breakNext lies after them.
        int breakEnd = -1, breakNext = -1;  // the last opportunity: content end, next line start
        bool previousCjk = false;
        bool softStart = false;  // the line began at a break this function made
        int i = begin;
        while (i < end) {
            if (TextEdit::IsBlank(text_[static_cast<std::size_t>(i)])) {
                int k = i;
                while (k < end && TextEdit::IsBlank(text_[static_cast<std::size_t>(k)])) ++k;
                // Blanks that begin a wrapped line are skipped, but blanks that begin a paragraph
                // are kept.
                if (i == lineStart && softStart) {
                    lineStart = k;  // blanks at a break belong to neither line
                } else {
                    if (i > lineStart) breakEnd = i, breakNext = k;
                    // Blanks add to the line width but never trigger a break themselves; only the
                    // next non-blank cluster is checked against maxWidth.
                    lineWidth += width(i, k);
                }
                i = k;
                previousCjk = false;
                continue;
            }
            const int next = NextClusterBoundary(text_, i);
            const bool cjk = CjkAt(text_, i);
            // Break opportunities lie before and after every CJK cluster, so "漢字" can break
            // between its two characters. breakNext != i keeps an opportunity already recorded at
            // i.
            if ((cjk || previousCjk) && i > lineStart && breakNext != i) breakEnd = i, breakNext = i;
            const float w = width(i, next);
            // Requiring i > lineStart gives every line at least one cluster, so the loop always
            // moves forward.
            if (lineWidth + w > maxWidth && i > lineStart) {
                if (breakNext > lineStart) {
                    pushLine(lineStart, breakEnd);
                    lineStart = breakNext;
                    // The clusters already walked past the break carry over as the new line's
                    // width.
                    lineWidth = width(lineStart, i);
                } else {
                    pushLine(lineStart, i);  // a word wider than the line
                    lineStart = i;
                    lineWidth = 0.0f;
                }
                breakEnd = breakNext = -1;
                softStart = true;
                continue;  // the same cluster again, on the new line
            }
            lineWidth += w;
            i = next;
            previousCjk = cjk;
        }
        // The last line is skipped only when a wrap left nothing after it, for example when blanks
        // after the break ran to the paragraph end.
        if (lineStart < end || !softStart) pushLine(lineStart, end);
    }

    // Keeps maxLines lines; the last kept one gets the ellipsis when lines
    // were cut after it or it overflows the width, and loses clusters from
    // its end until the ellipsis fits.
    void cutToMaxLines() {
        const int maxLines = options_.maxLines;
        // A maxLines of zero or less means no limit.
        if (maxLines <= 0 || lines_.empty()) return;
        const bool cut = static_cast<int>(lines_.size()) > maxLines;
        if (cut) lines_.resize(static_cast<std::size_t>(maxLines));
        Line& last = lines_.back();
        // A wrapped line can only overflow when a single cluster is wider than maxWidth; an
        // unwrapped one can overflow freely.
        const bool overflows = options_.maxWidth > 0.0f && last.width > options_.maxWidth;
        if (!cut && !overflows) return;
        last.ellipsis = true;
        // Without a width limit the ellipsis is marked, but nothing is trimmed.
        if (options_.maxWidth <= 0.0f) return;
        std::vector<int> starts = ClusterStarts(text_, last.begin, last.end);
        // Each step drops the last cluster and any blanks before it until the line plus the
        // ellipsis fits: with maxWidth 100 and ellipsisWidth 12, the line must shrink to 88 or
        // less, down to empty if needed.
        while (!starts.empty() && width(last.begin, last.end) + options_.ellipsisWidth > options_.maxWidth) {
            last.end = TrimTrailingBlanks(text_, last.begin, starts.back());
            starts.pop_back();
        }
        last.width = width(last.begin, last.end);
    }

    const std::string& text_;
    const BreakOptions& options_;
    const TextEdit::CharWidthFn& charWidth_;
    std::vector<Line> lines_;
};

}  // namespace

bool IsCombining(unsigned int cp) {
    // A fixed set of code-point ranges and single values; any code point outside them is not
    // combining.
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
           (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xFE20 && cp <= 0xFE2F) ||
           cp == 0x200D || cp == 0x3099 || cp == 0x309A || (cp >= 0xE0100 && cp <= 0xE01EF);
}

bool IsCjk(unsigned int cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

int NextClusterBoundary(const std::string& text, int offset) {
    int end = TextEdit::NextCharBoundary(text, offset);
    while (CombiningAt(text, end)) end = TextEdit::NextCharBoundary(text, end);
    return end;
}

int SnapToCluster(const std::string& text, int offset) {
    offset = TextEdit::ClampToCharBoundary(text, offset);
    while (offset > 0 && CombiningAt(text, offset)) offset = TextEdit::NextCharBoundary(text, offset);
    return offset;
}

std::pair<int, int> WordAt(const std::string& text, int offset) {
    const int length = Length(text);
    if (length == 0) return {0, 0};
    const int lineStart = TextEdit::LineStartAt(text, std::min(offset, length));
    const int lineEnd = TextEdit::LineEndAt(text, std::min(offset, length));
    const std::vector<int> starts = ClusterStarts(text, lineStart, lineEnd);
    // A line with no clusters gives an empty range at its start.
    if (starts.empty()) return {lineStart, lineStart};
    std::size_t hit = 0;
    while (hit + 1 < starts.size() && starts[hit + 1] <= offset) ++hit;
    const ClusterKind kind = KindAt(text, starts[hit]);
    std::size_t first = hit, last = hit;
    // Only word clusters extend to their neighbours, so a blank or punctuation mark selects itself
    // alone: "foo, bar" at the comma gives {3, 4}.
    if (kind == ClusterKind::Word) {
        while (first > 0 && KindAt(text, starts[first - 1]) == kind) --first;
        while (last + 1 < starts.size() && KindAt(text, starts[last + 1]) == kind) ++last;
    }
    // The range ends at the start of the next cluster, or at the line end.
    const int end = last + 1 < starts.size() ? starts[last + 1] : lineEnd;
    return {starts[first], end};
}

std::vector<Line> BreakLines(const std::string& text, const BreakOptions& options,
                             const TextEdit::CharWidthFn& charWidth) {
    return Breaker(text, options, charWidth).run();
}

}  // namespace KAVRYN::TextLines
