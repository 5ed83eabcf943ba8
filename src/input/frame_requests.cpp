/*
 * Keeps frame and pass requests. Asking only lengthens timed frames or moves a pass earlier; the
 * loop's frameDrawn and passRan consume them.
 */
#include "input/frame_requests.h"

namespace KAVRYN {

void FrameRequests::framesFor(float seconds) {
    frameNow_ = true;
    if (seconds > framesLeft_) framesLeft_ = seconds;
}

void FrameRequests::passAt(double time) {
    if (time < passAt_) passAt_ = time;
}

// A one-frame request is used before timed frames. After framesFor(0.5), a frame drawn 0.1 s later
// only clears frameNow; the next leaves 0.4.
void FrameRequests::frameDrawn(float frameTime) {
    if (frameNow_) {
        frameNow_ = false;
    } else if (framesLeft_ > 0.0f) {
        framesLeft_ -= frameTime;
    }
}

void FrameRequests::passRan(double time) {
    passNow_ = false;
    if (time >= passAt_) passAt_ = kNoPassRequested;
}

void FrameRequests::forgetPasses() {
    passNow_ = false;
    passAt_ = kNoPassRequested;
}

void FrameRequests::clear() {
    frameNow_ = false;
    framesLeft_ = 0.0f;
    forgetPasses();
}

}  // namespace KAVRYN
