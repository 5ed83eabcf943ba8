#include "input/input_queue.h"

#include <bitset>
#include <cmath>
#include <utility>

namespace KAVRYN {

namespace {

// Pointer motion below this (logical pixels) is not a move.
constexpr float kMoveThreshold = 0.01f;
constexpr int kFirstModifierKey = 340;  // Shift, Control, Alt, Super: 340 .. 347
constexpr int kLastModifierKey = 347;
constexpr int kFirstFunctionKey = 256;  // Escape and everything after it types nothing
constexpr int kLeftAlt = 342, kRightAlt = 346;

bool IsModifier(int key) { return key >= kFirstModifierKey && key <= kLastModifierKey; }

bool CommandModifierHeld(const FrameState& state) {
    return state.keys[Key::LeftControl] || state.keys[Key::RightControl] || state.keys[kLeftAlt] ||
           state.keys[kRightAlt];
}

// What the pass took so far, as far as it decides what may join it.
struct PassMarks {
    std::bitset<kKeyCount> keysChanged;
    bool anyKeyChanged = false;
    bool keyWentDown = false;  // a key other than a modifier went down or repeated
    bool commandKey = false;  // a key that acts (Return, an arrow, Control+V) went down
    bool text = false;
    bool buttonsChanged[2] = {false, false};
    bool anyButtonChanged = false;
    bool moved = false;
    bool wheeled = false;
};

// A key that does something other than typing: its place relative to the
// text around it matters.
bool IsCommandKey(const InputEvent& event, const FrameState& state) {
    if (event.action == static_cast<int>(KeyAction::Release) || IsModifier(event.code)) return false;
    return event.code >= kFirstFunctionKey || CommandModifierHeld(state);
}

// Whether `event` must wait for the next pass.
bool Conflicts(const InputEvent& event, const PassMarks& marks, const FrameState& state) {
    switch (event.kind) {
        case InputKind::Key:
            // A modifier that changes after a key went down would change what
            // that key means (Control released right after the A of Ctrl+A).
            return marks.keysChanged[static_cast<std::size_t>(event.code)] || marks.anyButtonChanged ||
                   (marks.text && IsCommandKey(event, state)) || (marks.keyWentDown && IsModifier(event.code));
        case InputKind::Text:
            return marks.commandKey || marks.anyButtonChanged;
        case InputKind::Button:
            return marks.buttonsChanged[event.code] || marks.moved || marks.wheeled || marks.anyKeyChanged ||
                   marks.text;
        case InputKind::Wheel:
            return marks.anyButtonChanged || marks.moved;
        case InputKind::Motion:
            return marks.anyButtonChanged || marks.wheeled;
    }
    return false;
}

void ApplyKey(const InputEvent& event, FrameState& state, PassMarks& marks) {
    const auto key = static_cast<std::size_t>(event.code);
    if (IsCommandKey(event, state)) marks.commandKey = true;
    if (!IsModifier(event.code) && event.action != static_cast<int>(KeyAction::Release)) marks.keyWentDown = true;
    switch (static_cast<KeyAction>(event.action)) {
        case KeyAction::Press:
            state.keys[key] = true;
            state.keysPressed[key] = true;
            break;
        case KeyAction::Repeat:
            state.keysPressed[key] = true;
            break;
        case KeyAction::Release:
            state.keys[key] = false;
            break;
    }
    marks.keysChanged[key] = true;
    marks.anyKeyChanged = true;
}

void ApplyButton(const InputEvent& event, FrameState& state, PassMarks& marks) {
    const bool down = event.action != 0;
    if (event.code == static_cast<int>(PointerButton::Left)) {
        state.mouseDown = down;
        (down ? state.mousePressed : state.mouseReleased) = true;
    } else {
        state.rightMouseDown = down;
        (down ? state.rightMousePressed : state.rightMouseReleased) = true;
    }
    marks.buttonsChanged[event.code] = true;
    marks.anyButtonChanged = true;
}

bool Moves(const InputEvent& motion, const FrameState& state);

void ApplyMotion(const InputEvent& event, FrameState& state, PassMarks& marks) {
    if (Moves(event, state)) {
        state.mouseMoved = true;
        marks.moved = true;
    }
    state.mouseX = event.x;
    state.mouseY = event.y;
}

void Apply(const InputEvent& event, FrameState& state, PassMarks& marks) {
    switch (event.kind) {
        case InputKind::Key:
            ApplyKey(event, state, marks);
            break;
        case InputKind::Text:
            state.textInput += event.text;
            marks.text = true;
            break;
        case InputKind::Button:
            ApplyButton(event, state, marks);
            break;
        case InputKind::Wheel:
            state.scrollDeltaX += event.x;
            state.scrollDeltaY += event.y;
            marks.wheeled = true;
            break;
        case InputKind::Motion:
            ApplyMotion(event, state, marks);
            break;
    }
}

bool Deliverable(const InputEvent& event) {
    switch (event.kind) {
        case InputKind::Key:
            return event.code >= 0 && event.code < kKeyCount && event.action >= 0 && event.action <= 2;
        case InputKind::Text:
            return !event.text.empty();
        case InputKind::Button:
            return event.code == 0 || event.code == 1;
        case InputKind::Wheel:
            return event.x != 0.0f || event.y != 0.0f;
        case InputKind::Motion:
            return std::isfinite(event.x) && std::isfinite(event.y);
    }
    return false;
}

bool Moves(const InputEvent& motion, const FrameState& state) {
    return std::fabs(motion.x - state.mouseX) > kMoveThreshold || std::fabs(motion.y - state.mouseY) > kMoveThreshold;
}

}  // namespace

// Successive motions would join one pass anyway: only the latest is kept. A
// report of the pointer where it already is asks for no pass at all.
void InputQueue::push(InputEvent event) {
    if (!Deliverable(event)) return;
    if (event.kind == InputKind::Motion) {
        if (!events_.empty() && events_.back().kind == InputKind::Motion) {
            events_.back() = std::move(event);
            return;
        }
        if (events_.empty() && !Moves(event, State)) return;
    }
    events_.push_back(std::move(event));
}

std::size_t InputQueue::takePass(FrameState& state) {
    state.clearFrameInput();
    PassMarks marks;
    std::size_t taken = 0;
    while (!events_.empty() && !Conflicts(events_.front(), marks, state)) {
        Apply(events_.front(), state, marks);
        events_.pop_front();
        ++taken;
    }
    return taken;
}

InputQueue& PendingInput() {
    static InputQueue queue;
    return queue;
}

}  // namespace KAVRYN
