/*
 * Lays out, selects and draws a label's text. A plain label is one measured run; a text block is
 * broken into lines by TextLines::BreakLines using the shared per-character measure, then placed
 * in its box by the alignments. The result is cached in layout_ and rebuilt only when one of the
 * inputs it records differs. lines(), paintBounds, offsetAt, drawSelection and draw all read that
 * cache through layOut(). update() runs the click handlers first, then the selection: presses,
 * drags, double clicks and the Ctrl shortcuts, with the offsets reset whenever the text changes.
 */
#include "widgets/label.h"

#include <algorithm>
#include <cmath>

#include "input/platform_services.h"
#include "input/state.h"
#include "renderer/renderer.h"
#include "widgets/widget_paint.h"

namespace KAVRYN {

namespace {

// A text block's lines are this many font sizes apart; the baseline sits
// this far below a line's top (half the leading, then the ascent).
constexpr float kLineHeightFactor = 1.3f;
constexpr float kBaselineFactor = 0.95f;

const char* const kEllipsis = "\xE2\x80\xA6";  // U+2026
const char* const kAsciiEllipsis = "...";

// The ellipsis character where the fonts have it, three dots otherwise.
const char* EllipsisFor(float scale, const TextFont& font) {
    return Renderer::MeasureTextWidth(kEllipsis, scale, font) > 0.0f ? kEllipsis : kAsciiEllipsis;
}

// Half-open: a point on the right or bottom edge is outside.
bool FrameContains(const RectFrame& frame, float x, float y) {
    return x >= frame.x && x < frame.x + frame.width && y >= frame.y && y < frame.y + frame.height;
}

}  // namespace

// textFont() is read at each call, so characters are measured in the font and weight currently
// declared.
LabelNode::LabelNode(std::string id)
    : UINode(std::move(id)), measure_([this](const std::string& character, float scale) {
          return Renderer::MeasureTextWidth(character, scale, textFont());
      }) {}

void LabelNode::resetDefaults() {
    primitive = UIPrimitive{};
    ResetProperties<LabelProperties>(*this);
}

bool LabelNode::isTextBlock() const {
    return wrap || maxLines > 0 || align != TextAlign::Unset || valign != TextVAlign::Unset;
}

float LabelNode::lineHeight() const { return kLineHeightFactor * fontSize; }

// Every read of the measure goes through this sync, so widths and offsets always refer to the
// current text, size and face.
TextEdit::TextMeasure& LabelNode::syncedMeasure() const {
    measure_.sync(text, FontScale(fontSize), FontKey(textFont()));
    return measure_;
}

// An empty or reversed range is 0 and skips the sync.
float LabelNode::widthOf(int begin, int end) const { return end > begin ? syncedMeasure().width(begin, end) : 0.0f; }

// Every input is compared, including the primitive's box size, since a layout can resize the
// label. A fresh Layout has valid false, so the first call always lays out.
bool LabelNode::layoutCurrent() const {
    const Layout& l = layout_;
    return l.valid && l.block == isTextBlock() && l.text == text && l.fontSize == fontSize &&
           l.face == FontKey(textFont()) && l.boxWidth == primitive.width && l.boxHeight == primitive.height &&
           l.wrap == wrap && l.maxLines == maxLines && l.align == align && l.valign == valign;
}

void LabelNode::layOut() const {
    if (layoutCurrent()) return;
    Layout& l = layout_;
    // The inputs are recorded and valid is set before the lines are made. A plain label keeps
    // width and height 0; layoutBounds measures it separately.
    l = Layout{text, fontSize, primitive.width, primitive.height, FontKey(textFont()), maxLines, align, valign,
               wrap, isTextBlock(), true, {}, 0.0f, 0.0f};
    const int length = static_cast<int>(text.size());
    if (!l.block) {
        // One line over the whole text at x 0 and baseline 0, since a plain label's position is
        // its baseline start.
        l.lines.push_back({0, length, false, 0.0f, 0.0f, widthOf(0, length)});
        return;
    }
    const float scale = FontScale(fontSize);
    const TextFont face = textFont();
    TextLines::BreakOptions options;
    // A negative declared width breaks like a zero one.
    options.maxWidth = std::max(primitive.width, 0.0f);
    options.wrap = wrap;
    options.maxLines = maxLines;
    // The width of whichever ellipsis lineText will append, so a truncated line is measured with
    // it.
    options.ellipsisWidth = Renderer::MeasureTextWidth(EllipsisFor(scale, face), scale, face);
    float natural = 0.0f;
    for (const TextLines::Line& line : TextLines::BreakLines(text, options, syncedMeasure().charWidthFn())) {
        // A line's width includes its ellipsis. natural is the widest line, used as the box width
        // when none is declared.
        const float width = line.width + (line.ellipsis ? options.ellipsisWidth : 0.0f);
        natural = std::max(natural, width);
        l.lines.push_back({line.begin, line.end, line.ellipsis, 0.0f, 0.0f, width});
    }
    const float step = lineHeight();
    const float textHeight = step * static_cast<float>(l.lines.size());
    l.width = primitive.width > 0.0f ? primitive.width : natural;
    l.height = primitive.height > 0.0f ? primitive.height : textHeight;
    // The spare height is shared by valign. For example, a box 100 high with two lines at font
    // size 20 has step 26, text height 52 and 48 spare; a share of 0.5 puts top at 24.
    const float top = (l.height - textHeight) * AlignShare(valign);
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        PlacedLine& line = l.lines[i];
        line.x = (l.width - line.width) * AlignShare(align);
        // Continuing the example: baselines at 24 + 19 = 43 and 24 + 26 + 19 = 69.
        line.baseline = top + step * static_cast<float>(i) + kBaselineFactor * fontSize;
    }
}

const std::vector<LabelNode::PlacedLine>& LabelNode::lines() const {
    layOut();
    return layout_.lines;
}

std::string LabelNode::lineText(const PlacedLine& line) const {
    // The line's own bytes, then the ellipsis if the line was cut short, matching the width layOut
    // gave it.
    std::string out = text.substr(static_cast<std::size_t>(line.begin), line.end - line.begin);
    if (line.ellipsis) out += EllipsisFor(FontScale(fontSize), textFont());
    return out;
}

// An empty plain label still takes a line's height in a layout.
RectFrame LabelNode::layoutBounds() const {
    if (isTextBlock()) {
        layOut();
        return {0.0f, 0.0f, layout_.width, layout_.height};
    }
    RectFrame bounds = Renderer::MeasureTextBounds(text, FontScale(fontSize), textFont());
    // Empty bounds (for example empty text) fall back to a sliver 1 wide and 0.8 font sizes high,
    // at least 1; font size 24 gives 19.2.
    if (bounds.width <= 0.0f && bounds.height <= 0.0f) {
        bounds.width = 1.0f;
        bounds.height = std::max(1.0f, 0.8f * fontSize);
    }
    return bounds;
}

// Scale and rotation are not included. A text block's glyphs may reach past
// its box (a declared box smaller than its text), and a selectable label
// highlights whole line heights.
RectFrame LabelNode::paintBounds() const {
    const RectFrame position = PrimitiveFrame(primitive);
    const float ox = position.x + primitive.translateX;
    const float oy = position.y + primitive.translateY;
    const RectFrame box = layoutBounds();
    RectFrame painted{ox + box.x, oy + box.y, box.width, box.height};
    // A plain label that is not selectable paints only its measured box.
    if (!isTextBlock() && !selectable) return painted;
    const float scale = FontScale(fontSize);
    for (const PlacedLine& line : lines()) {
        const RectFrame ink = Renderer::MeasureTextBounds(lineText(line), scale, textFont());
        // Ink bounds are relative to the pen start and baseline of each line.
        painted = UnionRect(painted, {ox + line.x + ink.x, oy + line.baseline + ink.y, ink.width, ink.height});
        if (selectable) {
            // The highlight drawSelection can paint: a full line height from the line's top, at
            // least 1 wide so an empty line still counts.
            painted = UnionRect(painted, {ox + line.x, oy + line.baseline - kBaselineFactor * fontSize,
                                          std::max(line.width, 1.0f), lineHeight()});
        }
    }
    return painted;
}

// ---- selection ----

RectFrame LabelNode::selectionFrame() const {
    // The box here leaves out the translation, as hitFrame does, so presses also land on the
    // untranslated box.
    RectFrame frame = paintBounds();
    const RectFrame position = PrimitiveFrame(primitive);
    const RectFrame box = layoutBounds();
    return UnionRect(frame, {position.x + box.x, position.y + box.y, box.width, box.height});
}

int LabelNode::offsetAt(float x, float y) const {
    const std::vector<PlacedLine>& placed = lines();
    const RectFrame position = PrimitiveFrame(primitive);
    const float ox = position.x + primitive.translateX;
    const float oy = position.y + primitive.translateY;
    std::size_t row = 0;
    while (row + 1 < placed.size() && oy + placed[row + 1].baseline - kBaselineFactor * fontSize <= y) ++row;
    const PlacedLine& line = placed[row];
    // x is made relative to the line's pen start. Snapping keeps the offset off the middle of a
    // cluster.
    const int offset = syncedMeasure().offsetAtX(line.begin, line.end, x - (ox + line.x));
    return TextLines::SnapToCluster(text, offset);
}

std::string LabelNode::selectedText() const {
    const int start = selectionStart();
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(selectionEnd() - start));
}

// Both ends are clamped to the text and snapped, and the node is marked dirty only when something
// changed.
void LabelNode::setSelection(int anchor, int head) {
    const int length = static_cast<int>(text.size());
    anchor = TextLines::SnapToCluster(text, std::clamp(anchor, 0, length));
    head = TextLines::SnapToCluster(text, std::clamp(head, 0, length));
    if (anchor == selectionAnchor_ && head == selectionHead_) return;
    selectionAnchor_ = anchor;
    selectionHead_ = head;
    markDirty();
}

void LabelNode::clearSelection() {
    holdsSelection_ = false;
    dragging_ = false;
    setSelection(0, 0);
}

// A press taken by a node above counts as a press elsewhere.
void LabelNode::pressTakenAbove() { clearSelection(); }

void LabelNode::update() {
    UpdateClickHandlers(*this, click, *this);
    updateSelection();
}

void LabelNode::updateSelection() {
    if (!selectable) {
        // Turning selectable off drops any selection and the hold on the shortcuts.
        if (holdsSelection_ || selectionAnchor_ != selectionHead_) clearSelection();
        return;
    }
    // Offsets into another text mean nothing.
    if (text != selectionSource_) {
        // Reset without markDirty: the changed text already changes what is drawn.
        selectionSource_ = text;
        selectionAnchor_ = selectionHead_ = 0;
        dragging_ = false;
    }
    // A disabled label is never hovered, so a press on it clears the selection.
    const bool hovered = primitive.enabled && FrameContains(selectionFrame(), State.mouseX, State.mouseY);
    handlePointer(hovered);
    handleShortcuts();
}

void LabelNode::handlePointer(bool hovered) {
    if (State.pressFree()) {
        // A press outside the selection frame gives up the selection and the shortcuts.
        if (!hovered) {
            clearSelection();
            return;
        }
        const int offset = offsetAt(State.mouseX, State.mouseY);
        const bool doubleClick = IsSecondPress(lastPressTime_, lastPressX_, lastPressY_);
        lastPressTime_ = doubleClick ? -1.0 : State.time;  // a third press starts afresh
        lastPressX_ = State.mouseX;
        lastPressY_ = State.mouseY;
        holdsSelection_ = true;
        // A double click selects the word around the press and starts no drag. A single press
        // collapses the selection there and starts a drag that keeps this anchor.
        if (doubleClick) {
            const auto word = TextLines::WordAt(text, offset);
            setSelection(word.first, word.second);
            dragging_ = false;
        } else {
            setSelection(offset, offset);
            dragging_ = true;
        }
        return;
    }
    // Release ends the drag.
    if (!State.mouseDown) {
        dragging_ = false;
        return;
    }
    // Only the head follows the pointer, even outside the label, since wantsContinuousUpdate keeps
    // updates coming while dragging.
    if (dragging_) setSelection(selectionAnchor_, offsetAt(State.mouseX, State.mouseY));
}

void LabelNode::handleShortcuts() {
    // The shortcuts apply only while this label holds the selection.
    const bool ctrl = holdsSelection_ && ControlDown();
    if (selectAllKey_.fired(ctrl && KeyDownOrPressed(Key::A))) setSelection(0, static_cast<int>(text.size()));
    // Copy writes nothing for an empty selection.
    if (copyKey_.fired(ctrl && KeyDownOrPressed(Key::C)) && selectionStart() < selectionEnd()) {
        WriteClipboard(selectedText());
    }
}

// ---- drawing ----

void LabelNode::drawSelection(float originX, float originY) const {
    const int start = selectionStart();
    const int end = selectionEnd();
    if (start >= end) return;
    const Color color = ApplyOpacity(SelectionColor(), primitive.opacity);
    for (const PlacedLine& line : lines()) {
        // Clips the selection to this line's bytes. An ellipsis is never highlighted, because it
        // lies past line.end.
        const int from = std::max(start, line.begin);
        const int to = std::min(end, line.end);
        if (from >= to) continue;
        // Starts at the pen start plus the width of the line's text before the selection.
        const float left = originX + line.x + widthOf(line.begin, from);
        FillRect(left, originY + line.baseline - kBaselineFactor * fontSize, widthOf(from, to), lineHeight(), color,
                 0.0f);
    }
}

// A declared size wins over the measured one, per side; the translation is not applied.
RectFrame LabelNode::hitFrame() const {
    const RectFrame position = PrimitiveFrame(primitive);
    const RectFrame text = layoutBounds();
    return {position.x + text.x, position.y + text.y, primitive.width > 0.0f ? primitive.width : text.width,
            primitive.height > 0.0f ? primitive.height : text.height};
}

void LabelNode::draw() {
    // Empty text draws nothing, a selection included.
    if (text.empty()) return;
    const RectFrame position = PrimitiveFrame(primitive);
    const float ox = position.x + primitive.translateX;
    const float oy = position.y + primitive.translateY;
    const Color color = ApplyOpacity(textColor(), primitive.opacity);
    const float scale = FontScale(fontSize);
    // The highlight goes down first so the text lies over it.
    if (selectable) drawSelection(ox, oy);
    if (!isTextBlock()) {
        Renderer::DrawTextStr(text, ox, oy, color, scale, primitive.rotation, 0.0f, 0.0f, false, textFont());
        return;
    }
    // The lines of a rotated block turn together about the box's centre.
    const RectFrame box = layoutBounds();
    const float pivotX = ox + box.width / 2.0f;
    const float pivotY = oy + box.height / 2.0f;
    for (const PlacedLine& line : lines()) {
        Renderer::DrawTextStr(lineText(line), ox + line.x, oy + line.baseline, color, scale, primitive.rotation, pivotX,
                              pivotY, true, textFont());
    }
}

}  // namespace KAVRYN
