// LabelNode: text. Without an explicit colour it follows the current
// palette's text colour, read at draw time.
//
// A plain label is one run of text whose position is its baseline start.
// With any of align, valign, wrap or max_lines it is a text block instead:
// its position is the top-left corner of a box (the declared size; an
// undeclared side fits the text), "\n" starts a new line, and the lines are
// placed inside the box by the alignments.
//
// With click handlers a label takes the pointer and the keyboard focus over
// its frame (the laid-out box, or the text's box).
//
// A selectable label takes the pointer: a press places the selection, a drag
// extends it, a double click selects a word; while it holds the selection
// (until a press elsewhere) Ctrl+A selects all and Ctrl+C copies.
#pragma once

#include <string>
#include <vector>

#include "context/node.h"
#include "widgets/click_behavior.h"
#include "widgets/properties.h"
#include "widgets/shortcut_keys.h"
#include "widgets/text_lines.h"
#include "widgets/text_style.h"

namespace KAVRYN {

// LabelNode's own properties: (member, Python keyword, type, default).
#define KAVRYN_LABEL_PROPERTIES(P) \
    P(text, "text", std::string, ) \
    P(fontSize, "font_size", float, 24.0f) \
    P(color, "color", ColorOverride, ) \
    P(font, "font", FontFamilyRef, FontFamilyRef::Default) \
    P(weight, "weight", FontWeight, FontWeight::Regular) \
    P(align, "align", TextAlign, TextAlign::Unset) \
    P(valign, "valign", TextVAlign, TextVAlign::Unset) \
    P(wrap, "wrap", bool, false) \
    P(maxLines, "max_lines", int, 0) \
    P(selectable, "selectable", bool, false) \
    KAVRYN_CLICK_PROPERTIES(P)
KAVRYN_DECLARE_PROPERTIES(LabelProperties, KAVRYN_LABEL_PROPERTIES);

class LabelNode : public UINode, public LabelProperties {
public:
    static constexpr const char* TypeName = "LabelNode";

    class Builder : public NodeBuilderBase<LabelNode, Builder> {
    public:
        using NodeBuilderBase::NodeBuilderBase;
        KAVRYN_PROPERTY_SETTERS(KAVRYN_LABEL_PROPERTIES)
    };

    explicit LabelNode(std::string id);

    RectFrame paintBounds() const override;
    // A plain label: the measured text box, x and y its offset from the
    // label's position (the baseline start), so layouts align the glyphs,
    // not the baseline. A text block: its box, from the position.
    RectFrame layoutBounds() const override;
    bool usesCachedSurface() const override { return true; }
    const char* typeName() const override { return TypeName; }
    // A drag follows the pointer wherever it goes, off the label too.
    bool wantsContinuousUpdate() const override { return dragging_; }
    void update() override;
    void draw() override;
    void resetDefaults() override;
    void pressTakenAbove() override;
    bool takesPointer() const override { return selectable || HasClickHandlers(*this); }
    // The laid-out box where a layout gave it a size, else the text's box.
    RectFrame hitFrame() const override;
    bool focusable() const override { return static_cast<bool>(onClick); }

    // The colour the text is drawn in, before opacity.
    Color textColor() const { return color.valueOr(CurrentTheme->text); }
    TextFont textFont() const { return MakeTextFont(font, weight); }
    bool isTextBlock() const;

    ClickState click;

    // One line as drawn: bytes of `text`, whether the ellipsis follows, and
    // its pen start and baseline relative to the label's position.
    struct PlacedLine {
        int begin = 0, end = 0;
        bool ellipsis = false;
        float x = 0.0f, baseline = 0.0f, width = 0.0f;
    };
    const std::vector<PlacedLine>& lines() const;
    // The text of a line as drawn, ellipsis included.
    std::string lineText(const PlacedLine& line) const;

    // The selection as byte offsets on cluster boundaries (start <= end).
    int selectionStart() const { return std::min(selectionAnchor_, selectionHead_); }
    int selectionEnd() const { return std::max(selectionAnchor_, selectionHead_); }
    std::string selectedText() const;
    // The text offset nearest to a window point.
    int offsetAt(float x, float y) const;

private:
    struct Layout {
        // What the lines were made from.
        std::string text;
        float fontSize = 0, boxWidth = 0, boxHeight = 0;
        int face = 0, maxLines = 0;
        TextAlign align = TextAlign::Unset;
        TextVAlign valign = TextVAlign::Unset;
        bool wrap = false, block = false, valid = false;
        // What was made.
        std::vector<PlacedLine> lines;
        float width = 0, height = 0;  // of a text block's box
    };
    // The input box's per-character measure, brought up to date with the text.
    TextEdit::TextMeasure& syncedMeasure() const;
    void layOut() const;
    bool layoutCurrent() const;
    float lineHeight() const;
    float widthOf(int begin, int end) const;
    // Where a press selects: the text as drawn and the declared box.
    RectFrame selectionFrame() const;
    void updateSelection();
    void setSelection(int anchor, int head);
    void clearSelection();
    void handlePointer(bool hovered);
    void handleShortcuts();
    void drawSelection(float originX, float originY) const;

    mutable Layout layout_;
    mutable TextEdit::TextMeasure measure_;
    int selectionAnchor_ = 0, selectionHead_ = 0;
    std::string selectionSource_;  // the text the selection was made in
    bool holdsSelection_ = false;  // takes the shortcuts until a press elsewhere
    bool dragging_ = false;
    double lastPressTime_ = -1.0;
    float lastPressX_ = 0.0f, lastPressY_ = 0.0f;
    ShortcutLatch selectAllKey_, copyKey_;
};

}  // namespace KAVRYN
