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
#include <vector>

#include "widgets/node.h"
#include "widgets/text_edit.h"

namespace KAVRYN {

class InputBoxNode : public UINode {
public:
    static constexpr const char* TypeName = "InputBoxNode";

    // A box at least this high edits several lines even without `multiline`.
    static constexpr float kMultilineMinHeight = 56.0f;

    using UndoState = TextEdit::EditState;

    class Builder : public NodeBuilderBase<InputBoxNode, Builder> {
    public:
        using NodeBuilderBase::NodeBuilderBase;

        Builder& text(std::string value);
        Builder& placeholder(std::string value);
        Builder& fontSize(float value);
        Builder& multiline(bool value);
        Builder& onChange(std::function<void(const std::string&)> callback);
        Builder& onEnter(std::function<void()> callback);
    };

    explicit InputBoxNode(std::string id);

    const char* typeName() const override { return TypeName; }
    bool wantsContinuousUpdate() const override;
    void update() override;
    void draw() override;
    void resetDefaults() override;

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

    std::string placeholder;
    std::string text;
    float fontSize = 20.0f;
    bool multiline = false;
    std::function<void(const std::string&)> onChange;
    std::function<void()> onEnter;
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
    std::vector<UndoState> undoStack;
    int undoIndex = -1;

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
    float widthBetween(int begin, int end) const { return measureWidth(begin, end, textScale()); }
    TextEdit::CharWidthFn charWidthFn() const;
    int lineIndexAt(int offset) const;

    bool hasSelection() const { return selectionAnchor != selectionHead; }
    int selectionStart() const;
    int selectionEnd() const;
    std::string selectedText() const;
    UndoState currentState() const;

    // Sets `dirty`, invalidates the layer and keeps frames coming briefly.
    void repaint();
    void restartBlink();
    void clampOffsets();
    void clampSingleLineScroll();
    bool collapseSelection();
    void eraseSelection();
    // The one caret move rule: Shift (`extend`) grows the selection.
    void moveCaret(int position, bool extend);
    void startDrag();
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

    void drawSelection(const TextGeometry& g);
    void drawText(const TextGeometry& g);
    void drawCaret(const TextGeometry& g);
};

}  // namespace KAVRYN
