// The one global record of frame and input state.
//
// The input queue (input/input_queue.h) fills the per-pass fields and the held
// states from the events one composition pass takes; the window callbacks
// write the display metrics; the frame loop writes the frame time and clears
// the per-pass fields after every pass. Widgets read it in update() and never
// write it: a node that takes the pass's press or text says so (takePress,
// takeText), and asks for passes and frames through `requests`. Everything
// runs on the frame-loop thread, so nothing is locked.
#pragma once

#include <string>

#include "input/frame_requests.h"

namespace KAVRYN {

constexpr int kKeyCount = 512;

struct FrameState {
    float mouseX = 0.0f;  // logical pixels, 0 .. screenWidth
    float mouseY = 0.0f;
    bool mouseDown = false;
    bool mousePressed = false;   // per pass
    bool mouseReleased = false;  // per pass
    bool rightMouseDown = false;
    bool rightMousePressed = false;   // per pass
    bool rightMouseReleased = false;  // per pass
    float deltaTime = 0.0f;  // seconds, at most 0.05
    float screenWidth = 800.0f;
    float screenHeight = 600.0f;
    float framebufferWidth = 800.0f;  // device pixels, at least 1
    float framebufferHeight = 600.0f;
    float dpiScaleX = 1.0f;
    float dpiScaleY = 1.0f;
    std::string textInput;            // UTF-8 typed; per pass
    bool keys[kKeyCount] = {};        // held, indexed by GLFW key code
    bool keysPressed[kKeyCount] = {}; // went down or repeated; per pass
    float scrollDeltaX = 0.0f;        // per pass
    float scrollDeltaY = 0.0f;        // per pass
    bool mouseMoved = false;          // per pass
    bool inputBlocked = false;
    double time = 0.0;  // seconds: the sum of the passes' frame times (uncapped)
    FrameRequests requests;

    // A node took this pass's left press or typed text: the nodes updated
    // after it (those beneath) leave it alone. The per-pass fields keep what
    // happened; these say what is still free.
    void takePress() { pressTaken_ = true; }
    void takeText() { textTaken_ = true; }
    bool pressFree() const { return mousePressed && !pressTaken_; }
    const std::string& freeText() const;

    // Clears the fields that describe one pass's input and what was taken of
    // it (held states, pointer position, metrics and requests are kept).
    void clearFrameInput();

private:
    bool pressTaken_ = false;
    bool textTaken_ = false;
};

extern FrameState State;

// GLFW key codes the framework reads.
namespace Key {
constexpr int Space = 32, A = 65, C = 67, V = 86, X = 88, Y = 89, Z = 90;
constexpr int Escape = 256, Enter = 257, Tab = 258, Backspace = 259, Delete = 261;
constexpr int Right = 262, Left = 263, Down = 264, Up = 265, PageUp = 266, PageDown = 267, Home = 268, End = 269;
constexpr int KeypadEnter = 335, LeftShift = 340, LeftControl = 341, LeftAlt = 342, LeftSuper = 343;
constexpr int RightShift = 344, RightControl = 345, RightAlt = 346, RightSuper = 347;
}  // namespace Key

}  // namespace KAVRYN
