// The ordered input queue between the window callbacks and the composition
// passes.
//
// The callbacks (and the testing kit) append events in arrival order. Each
// pass takes events from the front up to the first one that would conflict
// with what the pass already holds, and builds the per-pass fields of the
// frame state from exactly those events; the rest waits for the next pass.
// So every event is seen by exactly one pass, in order: a key is never merged
// with a second press of itself, text never jumps over a key typed between
// its characters, and a click never happens where the pointer went after it.
// Everything runs on the frame-loop thread, so nothing is locked.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "input/state.h"

namespace KAVRYN {

enum class InputKind { Key, Text, Button, Wheel, Motion };

// Key actions, with the values the window system's key callback reports.
enum class KeyAction { Release = 0, Press = 1, Repeat = 2 };

enum class PointerButton { Left = 0, Right = 1 };

struct InputEvent {
    InputKind kind = InputKind::Motion;
    int code = 0;            // Key: the key code; Button: a PointerButton
    int action = 0;          // Key: a KeyAction; Button: 1 down, 0 up
    float x = 0.0f;          // Motion: logical position; Wheel: offsets
    float y = 0.0f;
    std::string text;        // Text: UTF-8

    static InputEvent Key(int key, KeyAction action) {
        return {InputKind::Key, key, static_cast<int>(action), 0.0f, 0.0f, {}};
    }
    static InputEvent Text(std::string utf8) { return {InputKind::Text, 0, 0, 0.0f, 0.0f, std::move(utf8)}; }
    static InputEvent Button(PointerButton button, bool down) {
        return {InputKind::Button, static_cast<int>(button), down ? 1 : 0, 0.0f, 0.0f, {}};
    }
    static InputEvent Wheel(float dx, float dy) { return {InputKind::Wheel, 0, 0, dx, dy, {}}; }
    static InputEvent Motion(float x, float y) { return {InputKind::Motion, 0, 0, x, y, {}}; }
};

class InputQueue {
public:
    // Events that could never reach a pass (an unknown key, a wheel turn of
    // nothing) are dropped here.
    void push(InputEvent event);
    bool empty() const { return events_.empty(); }
    void clear() { events_.clear(); }

    // Clears the per-pass fields of `state`, then applies the events of one
    // pass from the front of the queue to it. Returns how many were taken.
    std::size_t takePass(FrameState& state);

private:
    std::deque<InputEvent> events_;
};

// The queue of the running application (one per process, like State).
InputQueue& PendingInput();

}  // namespace KAVRYN
