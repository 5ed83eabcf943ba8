// ---- sections ----
// builder and defaults
// measuring and text geometry
// editing operations
// undo history
// update: pointer, blink, shortcuts, keys, typed text
// drawing
#include "widgets/input_box.h"

#include <algorithm>
#include <cmath>

#include "input/platform_services.h"
#include "input/key_names.h"
#include "input/state.h"
#include "renderer/renderer.h"
#include "renderer/utf8.h"
#include "style/animation.h"
#include "widgets/shortcut_keys.h"
#include "widgets/widget_paint.h"

namespace KAVRYN {

namespace {

// How long repaint() keeps asking for frames after marking the node dirty, so that a change and
// the animation it starts are drawn.
constexpr float kRepaintSeconds = 0.18f;
constexpr unsigned int kReplacementCharacter = 0xFFFD;

// Text from outside (a clipboard another program filled; typed text is
// encoded from code points and always valid) with every byte
// that does not start a well-formed sequence replaced by U+FFFD, so the
// application is always handed valid UTF-8.
std::string ReplaceInvalidUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // The loop has no increment of its own: it relies on NextUtf8Codepoint moving index forward
    // whether or not the sequence is well formed.
    for (std::size_t index = 0; index < text.size();) {
        unsigned int codepoint = 0;
        const std::size_t start = index;
        if (NextUtf8Codepoint(text, index, codepoint)) {
            // The original bytes of a well-formed sequence are copied as they are, not encoded
            // again from the code point. Following the rule above, "a", one bad byte, "b" becomes
            // "a", U+FFFD, "b", and the output grows by two bytes because U+FFFD takes three bytes
            // in UTF-8.
            out.append(text, start, index - start);
        } else {
            AppendUtf8Codepoint(out, kReplacementCharacter);
        }
    }
    return out;
}
// Padding between the frame's left edge and the text; it is also subtracted twice from the frame
// width to get the width the text may use.
constexpr float kTextInset = 10.0f;
// A space is given a fixed width rather than a measured one: 0.3 * 24 * scale, which is 7.2 px at
// scale 1.
constexpr float kSpaceWidthFactor = 0.3f;
// Each update moves a progress value by 15 * deltaTime of the way to its target, which is a
// quarter of the remaining distance at a 1/60 s step.
constexpr float kProgressSpeed = 15.0f;
// After a Ctrl shortcut fires, typed text is ignored for this many following updates.
constexpr int kShortcutGuardFrames = 2;

// Ctrl + these letters, in the order their actions run.
enum ShortcutSlot { kSelectAll, kCopy, kCut, kPaste, kUndo, kRedo, kShortcutCount };
// Indexed by ShortcutSlot, so the order here must match the enum.
constexpr int kShortcutKeys[kShortcutCount] = {Key::A, Key::C, Key::X, Key::V, Key::Z, Key::Y};

// Long lines are drawn only where they can be seen; shorter ones whole.
constexpr int kClipLineBytes = 256;

float CharWidth(const std::string& character, float scale, const TextFont& font) {
    if (character == " ") return kSpaceWidthFactor * 24.0f * scale;
    return Renderer::MeasureTextWidth(character, scale, font);
}

}  // namespace

// ---- builder and defaults ----

InputBoxNode::InputBoxNode(std::string id)
    : UINode(std::move(id)),
      measure_([this](const std::string& character, float scale) { return CharWidth(character, scale, textFont()); }) {}

// Starts from a fresh primitive at 220 x 36 and then resets every InputBoxProperties member to its
// declared default.
void InputBoxNode::resetDefaults() {
    primitive = UIPrimitive{};
    primitive.width = 220.0f;
    primitive.height = 36.0f;
    ResetProperties<InputBoxProperties>(*this);
}

// Also true while either hover or focus progress is still moving toward its target.
bool InputBoxNode::wantsContinuousUpdate() const {
    // A focused box needs no frame between two caret phases: the blink asks
    // for a pass when its next phase starts, and is updated in that pass.
    return (focused && State.time >= nextBlinkTime) || IsAnimating(hoverProgress) || IsAnimating(focusProgress);
}

// A box tall enough (kMultilineMinHeight or more) is multi-line even when the multiline property
// is false.
bool InputBoxNode::isMultiline() const { return multiline || primitive.height >= kMultilineMinHeight; }

// ---- measuring and text geometry ----

float InputBoxNode::measureWidth(int begin, int end, float scale) const {
    // At the node's own text scale, the synced cache answers. Any other scale measures the run
    // character by character through CharWidth.
    if (scale == textScale()) return syncedMeasure().width(begin, end);
    return TextEdit::MeasureRun(text, begin, end, [this, scale](const std::string& s, int b, int e) {
        return CharWidth(s.substr(static_cast<std::size_t>(b), e - b), scale, textFont());
    });
}

// Callers that go on to use widthBetween or offsetAtX call this first, so the cached widths match
// the current text, scale and font.
TextEdit::TextMeasure& InputBoxNode::syncedMeasure() const {
    measure_.sync(text, textScale(), FontKey(textFont()));
    return measure_;
}

InputBoxNode::TextGeometry InputBoxNode::geometry() const {
    const RectFrame frame = PrimitiveFrame(primitive);
    TextGeometry g;
    g.frame = frame;
    g.left = frame.x + kTextInset;
    // Whichever is larger wins: at font size 16 that is 24 (8 + 16) rather than 21.6, and at 40 it
    // is 54 (1.35 * 40) rather than 48.
    g.lineHeight = std::max(1.35f * fontSize, 8.0f + fontSize);
    if (isMultiline()) {
        g.textX = g.left;
        g.firstBaseline = frame.y + kTextInset + fontSize;
    } else {
        // Only a single line scrolls sideways; multi-line text always starts at the inset.
        g.textX = g.left - scrollX;
        // The baseline sits a quarter font size below the vertical centre: for a 36 px frame at y
        // 0 and font size 16, that is 18 + 4 = 22.
        g.firstBaseline = frame.y + frame.height * 0.5f + 0.25f * fontSize;
    }
    return g;
}

std::vector<int> InputBoxNode::lineStarts() const { return TextEdit::LineStarts(text); }

// Counts the line breaks before the clamped offset, so offset 0 and any offset on the first line
// give 0.
int InputBoxNode::lineIndexAt(int offset) const {
    offset = std::clamp(offset, 0, static_cast<int>(text.size()));
    return static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

int InputBoxNode::hitTestCursor(float x, float y) const {
    syncedMeasure();
    const TextGeometry g = geometry();
    const float a = x - g.left;
    // Adding scrollX turns the pointer's x into a position along the unscrolled text.
    if (!isMultiline()) return offsetAtX(0, static_cast<int>(text.size()), a + scrollX);

    const std::vector<int> starts = lineStarts();
    const int lastLine = static_cast<int>(starts.size()) - 1;
    const float row = (y - (g.frame.y + kTextInset)) / g.lineHeight;
    int line = 0;
    if (row >= static_cast<float>(lastLine)) line = lastLine;
    else if (row > 0.0f) line = static_cast<int>(row);
    const int begin = starts[line];
    return offsetAtX(begin, TextEdit::LineEndAt(text, begin), a);
}

// Keeps the caret inside the visible width of a single line; multi-line boxes never scroll
// sideways.
void InputBoxNode::syncSingleLineScroll() {
    if (isMultiline()) {
        scrollX = 0.0f;
        return;
    }
    syncedMeasure();
    const RectFrame frame = PrimitiveFrame(primitive);
    const int caret = TextEdit::ClampToCharBoundary(text, cursor);
    const float beforeCaret = widthBetween(0, caret);
    const float total = beforeCaret + widthBetween(caret, static_cast<int>(text.size()));
    const float available = std::max(frame.width - 2.0f * kTextInset, 1.0f);
    // Text that fits entirely needs no scroll, whatever the scroll was before.
    if (total <= available) {
        scrollX = 0.0f;
        return;
    }
    const float margin = std::max(available - kTextInset, 6.0f);
    float s = scrollX;
    // A caret left of the view pulls the scroll back to it; a caret past the margin pushes the
    // scroll so that the caret sits at the margin.
    if (beforeCaret - s < 0.0f) s = beforeCaret;
    else if (beforeCaret - s > margin) s = beforeCaret - margin;
    // Example: a 220 px frame gives available 200 and margin 190. With total 500, caret at 400 and
    // scroll 0, s becomes 210, within the maximum of 500 - 200 + 10 = 310.
    scrollX = std::clamp(s, 0.0f, std::max(total - available + kTextInset, 0.0f));
}

// The declared text may have become shorter (or the box wider) since the
// scroll was last synced: keep the scroll within what the current text can
// use, so the text and caret are not drawn left of the box and presses hit
// the characters under the pointer.
void InputBoxNode::clampSingleLineScroll() {
    // update runs this right after syncedMeasure and clampOffsets, so the widths match the
    // declared text.
    if (isMultiline() || scrollX == 0.0f) return;
    const float total = widthBetween(0, static_cast<int>(text.size()));
    const float available = std::max(PrimitiveFrame(primitive).width - 2.0f * kTextInset, 1.0f);
    scrollX = total <= available ? 0.0f : std::clamp(scrollX, 0.0f, total - available + kTextInset);
}

// ---- editing operations ----

void InputBoxNode::normalizeLineBreaks(std::string& s) { TextEdit::NormalizeLineBreaks(s); }

// The anchor may lie after the head (selecting backwards), hence min and max.
int InputBoxNode::selectionStart() const {
    return TextEdit::ClampToCharBoundary(text, std::min(selectionAnchor, selectionHead));
}

int InputBoxNode::selectionEnd() const {
    return TextEdit::ClampToCharBoundary(text, std::max(selectionAnchor, selectionHead));
}

// All four offsets are snapped, including dragAnchor, so a drag in progress cannot continue from
// the middle of a character.
void InputBoxNode::clampOffsets() {
    cursor = TextEdit::ClampToCharBoundary(text, cursor);
    selectionAnchor = TextEdit::ClampToCharBoundary(text, selectionAnchor);
    selectionHead = TextEdit::ClampToCharBoundary(text, selectionHead);
    dragAnchor = TextEdit::ClampToCharBoundary(text, dragAnchor);
}

// Reports a change only when anchor or head differed from the cursor; dragAnchor is reset without
// being compared.
bool InputBoxNode::collapseSelection() {
    const bool changed = selectionAnchor != cursor || selectionHead != cursor;
    selectionAnchor = selectionHead = dragAnchor = cursor;
    return changed;
}

void InputBoxNode::eraseSelection() {
    const int start = selectionStart();
    text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(selectionEnd() - start));
    cursor = start;
    collapseSelection();
    textChanged();
    preferredX = -1.0f;
}

// Removing or inserting bytes can join invalid bytes on both sides into one
// well-formed character; an offset inside it moves back to its start.
void InputBoxNode::textChanged() {
    syncedMeasure();
    clampOffsets();
}

// A selection is replaced by the insertion; otherwise the caret is first moved to a character
// boundary so the insert does not split a character.
void InputBoxNode::insertAtCursor(const std::string& s) {
    if (hasSelection()) {
        eraseSelection();
    } else {
        cursor = TextEdit::ClampToCharBoundary(text, cursor);
    }
    text.insert(static_cast<std::size_t>(cursor), s);
    cursor += static_cast<int>(s.size());

    // Wrapping is done only in multi-line boxes with more than 24 px of usable text width.
    const float available = PrimitiveFrame(primitive).width - 2.0f * kTextInset;
    if (isMultiline() && available > 24.0f) TextEdit::WrapCursorLine(text, cursor, available, charWidthFn());

    collapseSelection();
    textChanged();
    preferredX = -1.0f;
}

// When extending without a selection, the old caret becomes the anchor. dragAnchor is left as it
// was in that case.
void InputBoxNode::moveCaret(int position, bool extend) {
    if (extend) {
        if (!hasSelection()) selectionAnchor = cursor;
        cursor = selectionHead = position;
    } else {
        cursor = selectionAnchor = selectionHead = dragAnchor = position;
    }
    repaint();
}

void InputBoxNode::moveCursorVertical(int direction, bool extend) {
    if (!isMultiline()) return;
    syncedMeasure();
    const std::vector<int> starts = lineStarts();
    const int caret = TextEdit::ClampToCharBoundary(text, cursor);
    const int line = lineIndexAt(caret);
    // The column is measured only when none is kept, so successive Up and Down presses keep
    // returning to the same x across short lines. Edits and sideways moves reset it to -1.
    if (preferredX < 0.0f) preferredX = widthBetween(starts[line], caret);
    const int target = std::clamp(line + direction, 0, static_cast<int>(starts.size()) - 1);
    const int begin = starts[target];
    moveCaret(offsetAtX(begin, TextEdit::LineEndAt(text, begin), preferredX), extend);
}

// ---- undo history ----

InputBoxNode::UndoState InputBoxNode::currentCaret() const { return UndoState{{}, cursor, selectionAnchor, selectionHead}; }

void InputBoxNode::pushUndoState() { undoHistory.push(text, currentCaret()); }

// delta -1 steps back and +1 steps forward. Returns false both when there is no entry and when the
// entry differs only in caret or selection.
bool InputBoxNode::restoreUndoState(int delta) {
    const UndoState* entry = undoHistory.step(text, currentCaret(), delta);
    if (!entry) return false;
    const bool textChanged = entry->text != text;
    text = entry->text;
    syncedMeasure();
    cursor = TextEdit::ClampToCharBoundary(text, entry->cursor);
    selectionAnchor = TextEdit::ClampToCharBoundary(text, entry->selectionAnchor);
    selectionHead = TextEdit::ClampToCharBoundary(text, entry->selectionHead);
    // The drag anchor follows the restored anchor, so a drag that starts afterwards extends from
    // there.
    dragAnchor = selectionAnchor;
    preferredX = -1.0f;
    restartBlink();
    syncSingleLineScroll();
    repaint();
    return textChanged;
}

// ---- update: pointer, blink, shortcuts, keys, typed text ----

void InputBoxNode::repaint() {
    markDirty();
    State.requests.framesFor(kRepaintSeconds);
}

void InputBoxNode::restartBlink() {
    blinkStartTime = State.time;
    caretVisible = true;
}

void InputBoxNode::animateProgress(float& progress, float target) {
    // Nothing is done once the value has settled, so no repaint is requested.
    if (std::fabs(progress - target) <= kSettleEpsilon) return;
    const float before = progress;
    progress = Lerp(progress, target, kProgressSpeed * State.deltaTime);
    // Snaps the last hundredth so the value reaches its target instead of approaching it forever.
    if (std::fabs(progress - target) <= 0.01f) progress = target;
    // Moves too small to see do not cause a repaint.
    if (std::fabs(progress - before) > kChangeEpsilon) repaint();
}

void InputBoxNode::update() {
    syncedMeasure();  // the declaration may have changed the text
    clampOffsets();
    clampSingleLineScroll();
    // The first update records the initial text, so the first undo has a state to return to.
    if (undoHistory.empty()) pushUndoState();

    if (!primitive.enabled) loseFocus();

    // While input is blocked, only a box on the popup layer can be hovered.
    const bool hovered = primitive.enabled && (!State.inputBlocked || primitive.layer == RenderLayer::Popup) &&
                         PrimitiveContains(primitive, State.mouseX, State.mouseY);
    animateProgress(hoverProgress, hovered ? 1.0f : 0.0f);
    animateProgress(focusProgress, focused ? 1.0f : 0.0f);

    // The pointer is handled before the keys, so a press that focuses the box this frame lets keys
    // in the same frame edit it.
    handlePointer(hovered);
    // An unfocused box keeps its blink restarted, so the caret appears solid the moment it gains
    // focus.
    if (!focused) {
        restartBlink();
        return;
    }
    advanceBlink();

    const bool ctrl = ControlDown();
    const bool shift = State.keys[Key::LeftShift] || State.keys[Key::RightShift];
    bool historyChangedText = false;
    // The order is shortcuts, navigation, deletion, Enter, then typed text, so a paste and a typed
    // character in one frame both land, in that order.
    bool edited = handleShortcuts(ctrl, shift, historyChangedText);
    const bool movedAlongLine = handleNavigation(shift);
    edited |= handleDeletion();
    edited |= handleEnter(ctrl);
    edited |= handleTypedText(ctrl);

    // Undo and redo change the text without pushing a state, so stepping through history does not
    // cut off the redo entries.
    if (edited) pushUndoState();
    if (edited || historyChangedText) {
        syncSingleLineScroll();
        if (onChange) onChange(text);
        restartBlink();
        repaint();
    } else if (movedAlongLine) {
        syncSingleLineScroll();
    }
}

void InputBoxNode::loseFocus() {
    if (!focused) return;
    focused = false;
    shortcutTextGuard = 0;
    dragging = false;
    collapseSelection();
    repaint();
}

// With Ctrl held, the box claims its shortcut letters, Enter, Backspace, Delete and the keys from
// Right to End.
bool InputBoxNode::ownsKey(int key, unsigned modifiers) const {
    if (!focused) return false;
    if (modifiers & Modifier::Ctrl) {
        return std::find(std::begin(kShortcutKeys), std::end(kShortcutKeys), key) != std::end(kShortcutKeys) ||
               key == Key::Enter || key == Key::KeypadEnter || (key >= Key::Right && key <= Key::End) ||
               key == Key::Backspace || key == Key::Delete;
    }
    if (modifiers & (Modifier::Alt | Modifier::Super)) return false;
    // Typing keys are those numbered from Space up to, but not including, Escape.
    const bool typing = key >= Key::Space && key < Key::Escape;
    const bool editing = key == Key::Enter || key == Key::KeypadEnter || key == Key::Backspace || key == Key::Delete ||
                         (key >= Key::Right && key <= Key::End);
    return typing || editing;
}

void InputBoxNode::setFocus(bool focus) {
    // The base class is told first; losing focus then goes through loseFocus so the drag, guard
    // and selection are cleared as for a press outside.
    UINode::setFocus(focus);
    if (!focus) {
        loseFocus();
        return;
    }
    // Focusing an already focused box does not restart the blink.
    if (focused) return;
    focused = true;
    shortcutTextGuard = 0;
    restartBlink();
    repaint();
}

// The press went to a widget above this box (a checkbox, a switch): it is a
// press outside the box all the same.
void InputBoxNode::pressTakenAbove() { loseFocus(); }

void InputBoxNode::startDrag() {
    // All four offsets meet at the pressed character, collapsing any previous selection.
    cursor = selectionAnchor = selectionHead = dragAnchor = hitTestCursor(State.mouseX, State.mouseY);
    dragging = true;
    preferredX = -1.0f;
    syncSingleLineScroll();
    repaint();
}

void InputBoxNode::handlePointer(bool hovered) {
    // A drag that starts this frame has just placed the caret under the
    // pointer. Starting it may scroll the text (a press in the padding of an
    // overflowing single line); hit-testing again with that scroll would
    // turn a plain click into a selection. Dragging selects from the next
    // frame on.
    bool startedNow = false;
    // A press this frame moves focus to the box if it lies over it and away if it does not.
    if (State.pressFree()) {
        if (hovered) focusRequested = true;
        if (hovered != focused) {
            focused = hovered;
            // The guard belongs to the shortcut's focus: frames come only
            // with input, so it could otherwise outlive it and eat the first
            // character typed after the box is focused again.
            shortcutTextGuard = 0;
            restartBlink();
            repaint();
        }
        if (hovered) {
            startDrag();
            startedNow = true;
        } else {
            // A press outside ends any drag and drops the selection, repainting only if there was
            // one.
            dragging = false;
            if (collapseSelection()) repaint();
        }
    }
    // Releasing the button ends the drag; the selection made so far stays.
    if (!State.mouseDown) {
        dragging = false;
        return;
    }
    if (!focused) return;
    // A button already held when the pointer is over a focused box that is not dragging starts a
    // drag here, as a press would.
    if (!dragging && hovered) {
        startDrag();
        startedNow = true;
    }
    if (!dragging || startedNow) return;
    const int position = hitTestCursor(State.mouseX, State.mouseY);
    // Nothing moved since the last frame, so no repaint is needed.
    if (position == cursor && position == selectionHead && selectionAnchor == dragAnchor) return;
    cursor = selectionHead = position;
    // The anchor returns to where the drag began, so dragging back past it turns the selection the
    // other way.
    selectionAnchor = dragAnchor;
    preferredX = -1.0f;
    syncSingleLineScroll();
    repaint();
}

void InputBoxNode::advanceBlink() {
    // Frame time, not the capped deltaTime: there are no passes between two
    // phases. The microsecond absorbs rounding at the pass a phase asked for.
    const double phase = std::fmod(std::max(0.0, State.time - blinkStartTime) + 1e-6, 1.0);
    // Example: 0.7 s after the restart the phase is 0.700001, so the caret is hidden, and the next
    // phase begins 0.299999 s later, at the 1.0 s mark.
    const bool visible = phase < 0.5;
    const double untilNextPhase = 0.5 - std::fmod(phase, 0.5);
    nextBlinkTime = State.time + untilNextPhase;
    // Asks for an update pass exactly when the next phase begins.
    State.requests.passAt(nextBlinkTime);
    if (visible == caretVisible) return;
    caretVisible = visible;
    markDirty();
    State.requests.frameNow();  // one frame, not a continuous refresh
}

bool InputBoxNode::handleShortcuts(bool ctrl, bool shift, bool& historyChangedText) {
    bool fired[kShortcutCount];
    bool anyFired = false;
    for (int i = 0; i < kShortcutCount; ++i) {
        // A shortcut fires only on the update its key goes from up to down with Ctrl held; holding
        // the key does not repeat it.
        const bool down = ctrl && KeyDownOrPressed(kShortcutKeys[i]);
        fired[i] = down && !shortcutKeysDown[i];
        shortcutKeysDown[i] = down;
        anyFired |= fired[i];
    }
    // Any fired shortcut re-arms the guard; otherwise the guard counts down by one per update.
    if (anyFired) shortcutTextGuard = kShortcutGuardFrames;
    else if (shortcutTextGuard > 0) --shortcutTextGuard;

    bool edited = false;
    if (fired[kSelectAll]) {
        selectionAnchor = dragAnchor = 0;
        cursor = selectionHead = static_cast<int>(text.size());
        preferredX = -1.0f;
        repaint();
    }
    if (fired[kCopy]) {
        // Copy without a selection leaves the clipboard untouched but still repaints.
        if (hasSelection()) WriteClipboard(selectedText());
        repaint();
    }
    if (fired[kCut] && hasSelection()) {
        WriteClipboard(selectedText());
        eraseSelection();
        edited = true;
    }
    if (fired[kPaste]) {
        std::string pasted;
        // Nothing happens when the clipboard cannot be read. Clipboard bytes are made valid UTF-8
        // before the line-break filtering.
        if (ReadClipboard(pasted)) edited |= insertFiltered(ReplaceInvalidUtf8(pasted));
    }
    // Ctrl+Shift+Z redoes, and plain Ctrl+Z undoes.
    if (fired[kUndo]) historyChangedText |= restoreUndoState(shift ? 1 : -1);
    if (fired[kRedo]) historyChangedText |= restoreUndoState(1);
    return edited;
}

std::string InputBoxNode::selectedText() const {
    const int start = selectionStart();
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(selectionEnd() - start));
}

// Line breaks are normalised first. A single-line box removes them, so pasting only a line break
// there inserts nothing, returns false and leaves any selection in place.
bool InputBoxNode::insertFiltered(std::string s) {
    normalizeLineBreaks(s);
    if (!isMultiline()) TextEdit::RemoveLineBreaks(s);
    if (s.empty()) return false;
    insertAtCursor(s);
    return true;
}

bool InputBoxNode::handleNavigation(bool shift) {
    // Each pressed key is applied in turn, so several arrow keys pressed in one frame all take
    // effect.
    const bool* pressed = State.keysPressed;
    const int length = static_cast<int>(text.size());
    bool moved = false;
    if (pressed[Key::Left]) {
        preferredX = -1.0f;
        moveCaret(TextEdit::PrevCharBoundary(text, cursor), shift);
        moved = true;
    }
    if (pressed[Key::Right]) {
        preferredX = -1.0f;
        moveCaret(TextEdit::NextCharBoundary(text, cursor), shift);
        moved = true;
    }
    if (pressed[Key::Home]) {
        preferredX = -1.0f;
        moveCaret(isMultiline() ? TextEdit::LineStartAt(text, cursor) : 0, shift);
        moved = true;
    }
    if (pressed[Key::End]) {
        preferredX = -1.0f;
        moveCaret(isMultiline() ? TextEdit::LineEndAt(text, cursor) : length, shift);
        moved = true;
    }
    if (pressed[Key::Up]) moveCursorVertical(-1, shift);
    if (pressed[Key::Down]) moveCursorVertical(1, shift);
    // Up and Down are not counted, because they act only in multi-line boxes, where the sideways
    // scroll is always zero.
    return moved;
}

bool InputBoxNode::handleDeletion() {
    bool edited = false;
    if (State.keysPressed[Key::Backspace]) {
        if (hasSelection()) {
            eraseSelection();
            edited = true;
        } else if (cursor > 0) {
            // Steps back over a whole character, so a multi-byte character is deleted in one
            // press.
            const int start = TextEdit::PrevCharBoundary(text, cursor);
            text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(cursor - start));
            cursor = start;
            collapseSelection();
            textChanged();
            preferredX = -1.0f;
            edited = true;
        }
    }
    if (State.keysPressed[Key::Delete]) {
        if (hasSelection()) {
            eraseSelection();
            edited = true;
        } else if (cursor < static_cast<int>(text.size())) {
            const int end = TextEdit::NextCharBoundary(text, cursor);
            // The caret stays where it is, and so does the column kept for Up and Down.
            text.erase(static_cast<std::size_t>(cursor), static_cast<std::size_t>(end - cursor));
            collapseSelection();
            textChanged();
            edited = true;
        }
    }
    return edited;
}

bool InputBoxNode::handleEnter(bool ctrl) {
    // Enter and keypad Enter act alike.
    if (!State.keysPressed[Key::Enter] && !State.keysPressed[Key::KeypadEnter]) return false;
    bool edited = false;
    // In a multi-line box, Ctrl+Enter calls onEnter instead of inserting a line break.
    if (isMultiline() && !ctrl) {
        insertAtCursor("\n");
        edited = true;
    } else if (onEnter) {
        onEnter();
    }
    repaint();
    return edited;
}

bool InputBoxNode::handleTypedText(bool ctrl) {
    const std::string& typed = State.freeText();
    // Typed text is left for others while Ctrl is held and for the guard frames after a shortcut,
    // so the shortcut's letter is not typed.
    if (typed.empty() || ctrl || shortcutTextGuard >= 1) return false;
    // Text that filters down to nothing is not taken, so widgets beneath still receive it.
    if (!insertFiltered(typed)) return false;
    State.takeText();  // widgets beneath must not type it again
    return true;
}

// ---- drawing ----

void InputBoxNode::draw() {
    syncedMeasure();
    const Theme& theme = *CurrentTheme;
    const float opacity = primitive.opacity;
    // A rounding of zero or less falls back to 6.
    const float radius = primitive.rounding > 0.0f ? primitive.rounding : 6.0f;
    const float focus = std::clamp(focusProgress, 0.0f, 1.0f);
    const float hover = std::clamp(hoverProgress, 0.0f, 1.0f);
    const TextGeometry g = geometry();
    const RectFrame& frame = g.frame;
    const Color noShadow{0, 0, 0, 0};

    Color base = theme.surface;
    Color hoverColor = theme.surface_hover;
    // A visible custom background replaces the surface colour, and its hover colour lies 65% of
    // the way toward the theme's hover colour.
    if (primitive.background.a > 0.0f) {
        base = primitive.background;
        hoverColor = Lerp(primitive.background, theme.surface_hover, 0.65f);
    }
    RectStyle style = MakeStyle(primitive);
    // The fill moves from base toward the active surface as focus grows, then toward the hover
    // colour as hover grows.
    style.color = ApplyOpacity(Lerp(Lerp(base, theme.surface_active, focus), hoverColor, hover), opacity);
    style.rounding = radius;
    Renderer::DrawRect(frame.x, frame.y, frame.width, frame.height, style);

    const float edge = radius > 2.0f ? 2.0f : 1.5f;
    // A strip of border colour along the top edge; it is 2 px thick when the corners are rounder
    // than 2, otherwise 1.5 px.
    Renderer::DrawRect(frame.x, frame.y - 0.5f, frame.width, edge, ApplyOpacity(theme.border, opacity), radius, 0.0f,
                       0.0f, 0.0f, 0.0f, noShadow);
    if (focus > 0.01f) {
        // The focus strip fades in with the focus progress, at least 2 px thick.
        const Color focusColor{theme.primary.r, theme.primary.g, theme.primary.b, focus};
        Renderer::DrawRect(frame.x, frame.y - 0.5f, frame.width, std::max(edge, 2.0f),
                           ApplyOpacity(focusColor, opacity), radius, 0.0f, 0.0f, 0.0f, 0.0f, noShadow);
    }

    // The selection is drawn under the text and the caret above it.
    if (hasSelection()) drawSelection(g);
    drawText(g);
    if (focused && caretVisible) drawCaret(g);
}

RectFrame InputBoxNode::visibleRegion() const {
    // With blur or without a cached surface, the whole screen counts as visible; otherwise only
    // the node's paint bounds.
    if (primitive.blur > 0.0f || !usesCachedSurface()) return RectFrame{0.0f, 0.0f, State.screenWidth, State.screenHeight};
    return paintBounds();
}

bool InputBoxNode::lineVisible(float baseline, const RectFrame& visible) const {
    // A line covers from two font sizes above its baseline to one below: at font size 16 and
    // baseline 100, that is 68 to 116.
    const float top = baseline - 2.0f * fontSize;
    const float bottom = baseline + fontSize;
    return bottom >= visible.y && top <= visible.y + visible.height;
}

std::pair<int, int> InputBoxNode::visibleRange(int begin, int end, float left, const RectFrame& visible) const {
    // Lines of at most 256 bytes are drawn whole.
    if (end - begin <= kClipLineBytes) return {begin, end};
    // A margin of two font sizes keeps glyphs that overhang their advance.
    const float margin = 2.0f * fontSize;
    // Both ends are widened to the neighbouring character boundaries, so the cut never splits a
    // character.
    const int first = TextEdit::PrevCharBoundary(text, offsetAtX(begin, end, visible.x - left - margin));
    const int last = TextEdit::NextCharBoundary(text, offsetAtX(begin, end, visible.x + visible.width - left + margin));
    return {std::max(first, begin), std::min(last, end)};
}

void InputBoxNode::forEachLineAbove(const TextGeometry& g, const RectFrame& visible,
                                    const std::function<void(int, int, float)>& visit) const {
    const int length = static_cast<int>(text.size());
    const float bottom = visible.y + visible.height;
    float baseline = g.firstBaseline;
    // Stops once a line's top passes the visible bottom. The <= lets an empty last line after a
    // trailing break be visited: "a\n" visits [0, 1) and then [2, 2).
    for (int lineStart = 0; lineStart <= length && baseline - 2.0f * fontSize <= bottom; baseline += g.lineHeight) {
        const int lineEnd = TextEdit::LineEndAt(text, lineStart);
        visit(lineStart, lineEnd, baseline);
        lineStart = lineEnd + 1;
    }
}

void InputBoxNode::drawSelection(const TextGeometry& g) {
    const Color color = ApplyOpacity(SelectionColor(), primitive.opacity);
    const float height = std::max(fontSize + 4.0f, 16.0f);
    const int start = selectionStart();
    const int end = selectionEnd();
    const int length = static_cast<int>(text.size());
    const RectFrame visible = visibleRegion();

    // One line [lineStart, lineEnd) drawn from `x`; a selected line break
    // shows as a sliver so selected empty lines stay visible.
    auto drawLinePart = [&](int lineStart, int lineEnd, int lineLimit, float x, float baseline) {
        const int from = std::max(start, lineStart);
        const int to = std::min(end, lineLimit);
        if (from >= to || !lineVisible(baseline, visible)) return;
        // Both ends are clamped to just outside the visible region, so very long selections draw
        // only what can be seen.
        const float x0 = std::max(x + widthBetween(lineStart, from), visible.x - 1.0f);
        const float x1 = std::min(x + widthBetween(lineStart, std::min(to, lineEnd)), visible.x + visible.width + 1.0f);
        // The minimum width of 1 px is what turns a selected line break on an empty line into a
        // visible sliver.
        Renderer::DrawRect(x0, baseline - fontSize, std::max(x1 - x0, 1.0f), height, color, 3.0f, 0.0f, 0.0f, 0.0f,
                           0.0f, Color{0, 0, 0, 0});
    };

    if (!isMultiline()) {
        drawLinePart(0, length, length, g.textX, g.firstBaseline);
        return;
    }
    forEachLineAbove(g, visible, [&](int lineStart, int lineEnd, float baseline) {
        // The limit includes the line's break, so a selection crossing it reaches this line even
        // when the line is empty; on the last line there is no break to include.
        drawLinePart(lineStart, lineEnd, lineEnd < length ? lineEnd + 1 : lineEnd, g.textX, baseline);
    });
}

void InputBoxNode::drawText(const TextGeometry& g) {
    const Theme& theme = *CurrentTheme;
    const float scale = textScale();
    if (text.empty()) {
        if (placeholder.empty()) return;
        const Color hint{theme.text.r, theme.text.g, theme.text.b, 0.5f};
        // The placeholder is drawn at half the text's alpha from the unscrolled left edge.
        Renderer::DrawTextStr(placeholder, g.left, g.firstBaseline, ApplyOpacity(hint, primitive.opacity), scale, 0.0f,
                              0.0f, 0.0f, false, textFont());
        return;
    }
    const Color color = ApplyOpacity(theme.text, primitive.opacity);
    const RectFrame visible = visibleRegion();
    auto drawLine = [&](int lineStart, int lineEnd, float baseline) {
        // Empty lines and lines out of view draw nothing.
        if (lineEnd == lineStart || !lineVisible(baseline, visible)) return;
        const auto [from, to] = visibleRange(lineStart, lineEnd, g.textX, visible);
        if (from >= to) return;
        // The drawn part starts after the width of the skipped prefix, so clipped text stays where
        // it would be if drawn whole.
        Renderer::DrawTextStr(text.substr(static_cast<std::size_t>(from), to - from),
                              g.textX + widthBetween(lineStart, from), baseline, color, scale, 0.0f, 0.0f, 0.0f, false,
                              textFont());
    };
    if (!isMultiline()) {
        drawLine(0, static_cast<int>(text.size()), g.firstBaseline);
        return;
    }
    forEachLineAbove(g, visible, drawLine);
}

RectFrame InputBoxNode::caretRect(const TextGeometry& g) const {
    const int caret = TextEdit::ClampToCharBoundary(text, cursor);
    const int lineStart = isMultiline() ? TextEdit::LineStartAt(text, caret) : 0;
    const float baseline = g.firstBaseline + static_cast<float>(isMultiline() ? lineIndexAt(caret) : 0) * g.lineHeight;
    const float x = g.textX + widthBetween(lineStart, caret);
    // The caret is 2 px wide and as tall as a selection band.
    return {x, baseline - fontSize, 2.0f, std::max(fontSize + 4.0f, 16.0f)};
}

bool InputBoxNode::focusedCaretBounds(RectFrame& out) const {
    // Returns false without touching out when the box is not focused.
    if (!focused) return false;
    out = caretRect(geometry());
    return true;
}

void InputBoxNode::drawCaret(const TextGeometry& g) {
    const RectFrame r = caretRect(g);
    Renderer::DrawRect(r.x, r.y, r.width, r.height, ApplyOpacity(CurrentTheme->primary, primitive.opacity), 1.0f, 0.0f,
                       0.0f, 0.0f, 0.0f, Color{0, 0, 0, 0});
}

}  // namespace KAVRYN
