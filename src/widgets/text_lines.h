// Breaking a label's text into lines that fit a width, and the character
// clusters selection and breaking work in. Pure: widths come from a
// caller-given function, so this is tested without a font.
//
// A cluster is a character with the combining marks (and joiners and
// variation selectors) that follow it: it is never split by a line break or a
// selection end. Lines break at "\n", after a run of blanks, and before or
// after a CJK character; a word wider than the whole line is broken between
// clusters. Blanks at a break are dropped from both lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "widgets/text_edit.h"

namespace KAVRYN::TextLines {

bool IsCombining(unsigned int codepoint);
// Ideographs, kana, Hangul and their punctuation: a line may break on either side.
bool IsCjk(unsigned int codepoint);

// End of the cluster starting at the character boundary at or before `offset`.
int NextClusterBoundary(const std::string& text, int offset);
// `offset` moved forward to the end of the cluster it lies inside (a
// character boundary that starts a cluster is kept).
int SnapToCluster(const std::string& text, int offset);
// The word around `offset`: the run of clusters that are neither blanks nor
// ASCII punctuation (a lone blank or mark selects itself).
std::pair<int, int> WordAt(const std::string& text, int offset);

struct Line {
    int begin = 0, end = 0;  // bytes of the text, blanks at a break left out
    float width = 0.0f;
    bool ellipsis = false;  // drawn with the ellipsis after it (later lines were cut)
};

struct BreakOptions {
    float maxWidth = 0.0f;  // the box's width; <= 0: unbounded
    bool wrap = false;      // break lines to fit maxWidth; otherwise only at "\n"
    int maxLines = 0;       // > 0: lines past it are cut, the last kept one ends in an ellipsis
    float ellipsisWidth = 0.0f;
};

// The lines of `text`. Every cluster lands on exactly one line unless
// `maxLines` cuts it; no line is wider than `maxWidth` unless it holds a
// single cluster that is.
std::vector<Line> BreakLines(const std::string& text, const BreakOptions& options,
                             const TextEdit::CharWidthFn& charWidth);

}  // namespace KAVRYN::TextLines
