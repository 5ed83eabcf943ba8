/*
 * Defines the process-wide frame state. clearFrameInput resets only the per-pass fields; held
 * keys, button states and the pointer position survive it.
 */
#include "input/state.h"

namespace KAVRYN {

FrameState State;

void FrameState::clearFrameInput() {
    textInput.clear();
    for (bool& pressed : keysPressed) pressed = false;
    mousePressed = false;
    mouseReleased = false;
    rightMousePressed = false;
    rightMouseReleased = false;
    scrollDeltaX = 0.0f;
    scrollDeltaY = 0.0f;
    mouseMoved = false;
    pressTaken_ = false;
    textTaken_ = false;
}

// Gives an empty string once the text was taken.
const std::string& FrameState::freeText() const {
    static const std::string kNothing;
    return textTaken_ ? kNothing : textInput;
}

}  // namespace KAVRYN
