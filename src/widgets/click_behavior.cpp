/*
 * Implements the shared click table. UpdateClick is the per-frame entry point: it reads the global
 * input State against the node's hit area and the ClickState kept between frames, and reports
 * every change in a ClickOutcome. Press records a left press: its time and position for
 * double-click checks, the held flag and a focus request. It can also use the press up.
 * TakeFocusedKey and TakeActivationKey turn Space or Enter on a focused node into a click.
 * RunClickHandlers wraps UpdateClick for nodes whose only input is callbacks.
 */
#include "widgets/click_behavior.h"

#include <cmath>

#include "context/node.h"
#include "input/key_names.h"
#include "input/state.h"

namespace KAVRYN {
namespace {

bool KeyHeld(int left, int right) {
    // A modifier counts when either side is held or went down this frame, so a chord pressed
    // within one frame still blocks the key.
    return State.keys[left] || State.keys[right] || State.keysPressed[left] || State.keysPressed[right];
}

Point2 Relative(const UINode& node, float x, float y) {
    const RectFrame frame = node.hitFrame();
    // Positions are made relative to the hit frame's top-left corner, the origin that handlers
    // receive.
    return {x - frame.x, y - frame.y};
}

bool NearLastPress(const ClickState& state) {
    return IsSecondPress(state.lastPressTime, state.lastPressAt.x, state.lastPressAt.y);
}

void Press(UINode& node, ClickState& state, bool consumePress, ClickOutcome& outcome) {
    outcome.clicked = true;
    // This is compared against the previous press before lastPressTime is overwritten below.
    outcome.doubleClicked = NearLastPress(state);
    outcome.at = Relative(node, State.mouseX, State.mouseY);
    // A third press starts a new pair rather than making another double click.
    state.lastPressTime = outcome.doubleClicked ? -1e300 : State.time;
    state.lastPressAt = {State.mouseX, State.mouseY};
    // heldChanged is reported only on the false-to-true edge.
    if (!state.held) outcome.heldChanged = true;
    state.held = true;
    if (node.focusable()) node.focusRequested = true;
    if (consumePress) State.takePress();
}

}  // namespace

bool IsSecondPress(double lastPressTime, float lastX, float lastY) {
    // All three limits are inclusive. Example: a press 0.3 s later and 4 px away counts, but one
    // 0.5 s later does not. The initial -1e300 keeps a first press from ever qualifying.
    return State.time - lastPressTime <= kDoubleClickSeconds && std::fabs(State.mouseX - lastX) <= kDoubleClickDistance &&
           std::fabs(State.mouseY - lastY) <= kDoubleClickDistance;
}

// containsPointer refuses input under a blocking popup unless the node
// itself lives in the popup layer.
bool PointerOver(const UINode& node) {
    return node.primitive.enabled && !node.pointerCovered && node.containsPointer(State.mouseX, State.mouseY);
}

bool TakeFocusedKey(UINode& node, int key) {
    // The node needs focus and must be enabled, and the key must have gone down this frame.
    if (!node.hasFocus || !node.primitive.enabled || !State.keysPressed[key]) return false;
    if (KeyHeld(Key::LeftControl, Key::RightControl) || KeyHeld(Key::LeftAlt, Key::RightAlt) ||
        KeyHeld(Key::LeftSuper, Key::RightSuper)) {
        return false;
    }
    // Clearing the key keeps any other node from taking the same press.
    State.keysPressed[key] = false;
    return true;
}

bool TakeActivationKey(UINode& node) {
    // Short-circuit order tries Space, then Enter, then the keypad Enter, so at most one key is
    // used up per frame.
    return TakeFocusedKey(node, Key::Space) || TakeFocusedKey(node, Key::Enter) ||
           TakeFocusedKey(node, Key::KeypadEnter);
}

ClickOutcome UpdateClick(UINode& node, ClickState& state, const ClickOptions& options) {
    const bool consumePress = options.consumePress;
    ClickOutcome outcome;
    const bool over = PointerOver(node);
    // Hover is reported only when it flips, not every frame while it holds.
    if (over != state.hovered) {
        state.hovered = over;
        outcome.hoverChanged = true;
    }
    // The click needs the pointer over the node and a press nobody has taken yet, so it happens on
    // the frame of the press.
    if (over && State.pressFree()) Press(node, state, consumePress, outcome);
    // Release clears held wherever the pointer is, so a press dragged off the node still ends.
    if (state.held && !State.mouseDown) {
        state.held = false;
        outcome.heldChanged = true;
    }
    if (options.rightClicks && over && State.rightMousePressed) {
        outcome.rightClicked = true;
        outcome.at = Relative(node, State.mouseX, State.mouseY);
        if (consumePress) State.rightMousePressed = false;
    }
    // Keys are tried only when the pointer did not already click this frame, so one frame never
    // yields two clicks and no key is used up for nothing.
    if (options.keyClicks && !outcome.clicked && TakeActivationKey(node)) {
        const RectFrame frame = node.hitFrame();
        outcome.clicked = outcome.byKey = true;
        // A key click reports the node's centre as its position.
        outcome.at = {frame.width / 2, frame.height / 2};
    }
    return outcome;
}

void RunClickHandlers(UINode& node, ClickState& state, const PointHandler& onClick, const PointHandler& onDoubleClick,
                      const PointHandler& onRightClick, const StateHandler& onHover, const StateHandler& onPress) {
    // With no handlers the state resets, so hovered and held start from false when a handler
    // appears and its first edge is reported.
    if (!onClick && !onDoubleClick && !onRightClick && !onHover && !onPress) {
        state = ClickState{};
        return;
    }
    // Presses are always consumed; right clicks are taken only when a right-click handler exists,
    // and key clicks stay on.
    const ClickOutcome outcome = UpdateClick(node, state, {true, static_cast<bool>(onRightClick), true});
    bool called = false;
    const auto call = [&called](bool happened, const auto& handler, auto... arguments) {
        if (!happened || !handler) return;
        handler(arguments...);
        called = true;
    };
    // Handlers run in a fixed order: hover, press, click, double click, right click.
    call(outcome.hoverChanged, onHover, state.hovered);
    call(outcome.heldChanged, onPress, state.held);
    call(outcome.clicked, onClick, outcome.at.x, outcome.at.y);
    call(outcome.doubleClicked, onDoubleClick, outcome.at.x, outcome.at.y);
    call(outcome.rightClicked, onRightClick, outcome.at.x, outcome.at.y);
    // What the handlers changed shows in this frame, not the next one.
    if (called) node.recomposeRequested = true;
}

}  // namespace KAVRYN
