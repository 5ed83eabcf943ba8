// The editable text field: single- or multi-line UTF-8 text with a caret,
// mouse and keyboard selection, Ctrl clipboard and undo shortcuts, wrapping
// while typing (multi-line) and horizontal scrolling (single-line).
//
// The text is declared like every property and reset by every build; the
// application keeps it and re-declares what onChange reported. Caret,
// selection, undo history, scroll and focus are the node's own state and
// survive builds. Offsets (cursor, selection ends) are byte offsets on UTF-8
// character boundaries.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "context/node.h"
#include "widgets/properties.h"
#include "widgets/text_edit.h"
#include "widgets/text_style.h"

namespace KAVRYN {

// InputBoxNode's own properties: (member, Python keyword, type, default).
#define KAVRYN_INPUT_BOX_PROPERTIES(P) \
    P(text, "text", std::string, ) \
    P(placeholder, "placeholder", std::string, ) \
    P(fontSize, "font_size", float, 20.0f) \
    P(multiline, "multiline", bool, false) \
    P(onChange, "on_change", std::function<void(const std::string&)>, ) \
    P(onEnter, "on_enter", std::function<void()>, ) \
    P(font, "font", FontFamilyRef, FontFamilyRef::Default) \
    P(weight, "weight", FontWeight, FontWeight::Regular)
KAVRYN_DECLARE_PROPERTIES(InputBoxProperties, KAVRYN_INPUT_BOX_PROPERTIES);

class InputBoxNode : public UINode, public InputBoxProperties {
public:
    static constexpr const char* TypeName = "InputBoxNode";

    // A box at least this high edits several lines even without `multiline`.
    static constexpr float kMultilineMinHeight = 56.0f;

    using UndoState = TextEdit::EditState;

    class Builder : public NodeBuilderBase<InputBoxNode, Builder> {
    public:
        using NodeBuilderBase::NodeBuilderBase;

        KAVRYN_PROPERTY_SETTERS(KAVRYN_INPUT_BOX_PROPERTIES)
    };

    explicit InputBoxNode(std::string id);

    const char* typeName() const override { return TypeName; }
    bool wantsContinuousUpdate() const override;
    void update() override;
    void draw() override;
    void resetDefaults() override;
    void pressTakenAbove() override;
    bool focusedCaretBounds(RectFrame& out) const override;
    bool focusable() const override { return true; }
    // Its editing keys: typing, the caret and deletion keys, Enter and the
    // Control letters of the clipboard and the history.
    bool ownsKey(int key, unsigned modifiers) const override;
    // The focused box has a border of its own.
    bool showsFocusRing() const override { return false; }
    void setFocus(bool focus) override;

    // ---- editing operations ----
    // Replaces the selection (or inserts at the caret), wraps the caret's line
    // in multi-line mode and collapses the selection at the caret.
    void insertAtCursor(const std::string& s);
    void pushUndoState();
    // Moves through the history by `delta`; true when the text changed.
    bool restoreUndoState(int delta);
    // Up (-1) or down (+1) keeping the column in `preferredX`; multi-line only.
    void moveCursorVertical(int direction, bool extend);
    void syncSingleLineScroll();
    std::vector<int> lineStarts() const;
    int hitTestCursor(float x, float y) const;
    // Width of text[begin, end): a space counts 0.3 of the font size, every
    // other character its measured advance at `scale`.
    float measureWidth(int begin, int end, float scale) const;
    static void normalizeLineBreaks(std::string& s);

    bool isMultiline() const;

    bool focused = false;
    double blinkStartTime = 0.0;  // State.time when the caret last turned on
    double nextBlinkTime = 0.0;   // State.time of the next caret phase
    int cursor = 0;
    bool caretVisible = true;
    float hoverProgress = 0.0f;
    float focusProgress = 0.0f;
    int selectionAnchor = 0;
    int selectionHead = 0;
    int dragAnchor = 0;
    bool dragging = false;
    float preferredX = -1.0f;
    float scrollX = 0.0f;
    bool shortcutKeysDown[6] = {};  // Ctrl + A, C, X, V, Z, Y
    int shortcutTextGuard = 0;
    // The edit history; only its current entry holds the whole text.
    TextEdit::UndoHistory undoHistory;

private:
    struct TextGeometry {
        RectFrame frame;
        float left;           // where unscrolled text starts
        float textX;          // where the text is drawn (scrolled in single-line mode)
        float lineHeight;
        float firstBaseline;
    };
    TextGeometry geometry() const;
    float textScale() const { return fontSize / 24.0f; }
    TextFont textFont() const { return MakeTextFont(font, weight); }
    // The measure brought up to date with `text`; widthBetween, charWidthFn
    // and offsetAtX assume it was synced since the text last changed.
    TextEdit::TextMeasure& syncedMeasure() const;
    float widthBetween(int begin, int end) const { return measure_.width(begin, end); }
    TextEdit::CharWidthFn charWidthFn() const { return syncedMeasure().charWidthFn(); }
    int offsetAtX(int begin, int end, float x) const { return measure_.offsetAtX(begin, end, x); }
    // What of the node can be seen: its cached surface, or the window when
    // it is drawn live. Only text there is drawn.
    RectFrame visibleRegion() const;
    bool lineVisible(float baseline, const RectFrame& visible) const;
    // Calls `visit(lineStart, lineEnd, baseline)` for each line of a
    // multi-line box from the first down to the last one above the bottom of
    // `visible`.
    void forEachLineAbove(const TextGeometry& g, const RectFrame& visible,
                          const std::function<void(int, int, float)>& visit) const;
    // The byte range of [begin, end) that can reach the visible region when
    // drawn from x = `left` (always whole characters).
    std::pair<int, int> visibleRange(int begin, int end, float left, const RectFrame& visible) const;
    int lineIndexAt(int offset) const;

    bool hasSelection() const { return selectionAnchor != selectionHead; }
    int selectionStart() const;
    int selectionEnd() const;
    std::string selectedText() const;
    // Cursor and selection ends, without the text.
    UndoState currentCaret() const;

    // Sets `dirty`, invalidates the layer and keeps frames coming briefly.
    void repaint();
    void restartBlink();
    void clampOffsets();
    // After every edit of `text`: the measure follows it, offsets stay on characters.
    void textChanged();
    void clampSingleLineScroll();
    bool collapseSelection();
    void eraseSelection();
    // The one caret move rule: Shift (`extend`) grows the selection.
    void moveCaret(int position, bool extend);
    void startDrag();
    void loseFocus();
    void animateProgress(float& progress, float target);

    // The steps of update(); the bool results report an edit.
    void handlePointer(bool hovered);
    void advanceBlink();
    bool handleShortcuts(bool ctrl, bool shift, bool& historyChangedText);
    bool handleNavigation(bool shift);  // true after Left, Right, Home or End
    bool handleDeletion();
    bool handleEnter(bool ctrl);
    bool handleTypedText(bool ctrl);
    // Inserts pasted or typed text with normalised line breaks (none in
    // single-line mode); false when nothing was left to insert.
    bool insertFiltered(std::string s);

    mutable TextEdit::TextMeasure measure_;

    void drawSelection(const TextGeometry& g);
    void drawText(const TextGeometry& g);
    void drawCaret(const TextGeometry& g);
    RectFrame caretRect(const TextGeometry& g) const;
};

}  // namespace KAVRYN
