// Pointer and keyboard behaviour shared by every clickable node: hover, a
// held left button, clicks, double clicks, right clicks and the Space/Enter
// press of a focused node. Buttons, toggles, segmented controls and panels,
// labels and images with click handlers all run it, so a click means the
// same everywhere.
//
// One node, frame by frame (the pointer is "over" the node when it is inside
// it, the node is enabled, and no node above that takes the pointer is hit):
//
//   frame  input                                   hovered  held   outcome
//   1      pointer moves over the node             yes      no     hoverChanged
//   2      left button goes down over it           yes      yes    heldChanged, clicked at (x, y)
//   3      button still down, pointer moves off    no       yes    hoverChanged
//   4      button released anywhere                no       no     heldChanged
//   5      left press over it again within         yes      yes    heldChanged, clicked,
//          kDoubleClickSeconds, near the first                     doubleClicked
//   6      right button goes down over it          yes      -      rightClicked at (x, y)
//   any    Space or Enter while it has the         -        -      clicked at its centre;
//          keyboard focus (no Ctrl/Alt/Super)                      the key is used up
//
// A click happens on the press, not on the release. With `consumePress`
// the press (left or right) is used up, so nodes beneath do not see it; a
// press that clicks a focusable node asks for the keyboard focus (without
// the focus ring: it came from the pointer).
#pragma once

#include <functional>

#include "style/types.h"
#include "widgets/properties.h"

namespace KAVRYN {

class UINode;

// The longest pause between the presses of a double click, and how far
// apart they may be, in logical pixels.
constexpr double kDoubleClickSeconds = 0.4;
constexpr float kDoubleClickDistance = 6.0f;

// Whether a left press now, at the pointer, is the second press of a double
// click after one at `lastPressTime` and (lastX, lastY).
bool IsSecondPress(double lastPressTime, float lastX, float lastY);

// A clickable node's pointer state, kept across frames.
struct ClickState {
    bool hovered = false;
    bool held = false;
    double lastPressTime = -1e300;  // State.time of the last left press that clicked
    Point2 lastPressAt;             // in window coordinates
};

struct ClickOutcome {
    bool hoverChanged = false;
    bool heldChanged = false;
    bool clicked = false;
    bool doubleClicked = false;
    bool rightClicked = false;
    bool byKey = false;  // the click came from Space or Enter
    Point2 at;           // where, relative to the node's top-left corner
};

// Whether the pointer is over `node` in this frame (see the table).
bool PointerOver(const UINode& node);

struct ClickOptions {
    bool consumePress = false;  // nodes beneath do not see a press taken here
    bool rightClicks = false;   // right presses are taken at all
    bool keyClicks = true;      // Space and Enter click the focused node
};

// Runs one frame of the table for `node`.
ClickOutcome UpdateClick(UINode& node, ClickState& state, const ClickOptions& options);

// Whether Space or Enter went down this frame for the focused `node` (no
// Ctrl, Alt or Super held); the key is used up when it did.
bool TakeActivationKey(UINode& node);

// Whether `key` went down (or repeated) this frame, without Ctrl, Alt or
// Super held, for the focused `node`; the key is used up when it did.
bool TakeFocusedKey(UINode& node, int key);

// The click handlers a panel, label or image takes, for their property
// lists: (member, Python keyword, type, default). Positions are relative to
// the node's top-left corner.
#define KAVRYN_CLICK_PROPERTIES(P)                                              \
    P(onClick, "on_click", std::function<void(double, double)>, )               \
    P(onDoubleClick, "on_double_click", std::function<void(double, double)>, )  \
    P(onRightClick, "on_right_click", std::function<void(double, double)>, )    \
    P(onHover, "on_hover", std::function<void(bool)>, )                         \
    P(onPress, "on_press", std::function<void(bool)>, )

using PointHandler = std::function<void(double, double)>;
using StateHandler = std::function<void(bool)>;

// One frame of a node whose only input is these handlers: runs the table
// (using up the presses it handles) and calls them. Without any handler the
// node keeps no pointer state.
void RunClickHandlers(UINode& node, ClickState& state, const PointHandler& onClick, const PointHandler& onDoubleClick,
                      const PointHandler& onRightClick, const StateHandler& onHover, const StateHandler& onPress);

// The same for a node holding the KAVRYN_CLICK_PROPERTIES members.
template <class Handlers>
bool HasClickHandlers(const Handlers& h) {
    return h.onClick || h.onDoubleClick || h.onRightClick || h.onHover || h.onPress;
}
template <class Handlers>
void UpdateClickHandlers(UINode& node, ClickState& state, const Handlers& h) {
    RunClickHandlers(node, state, h.onClick, h.onDoubleClick, h.onRightClick, h.onHover, h.onPress);
}

}  // namespace KAVRYN
