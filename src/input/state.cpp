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
}

void FrameState::requestPassAfter(double seconds) {
    const double at = time + (seconds > 0.0 ? seconds : 0.0);
    if (at < nextPassTime) nextPassTime = at;
}

}  // namespace KAVRYN
