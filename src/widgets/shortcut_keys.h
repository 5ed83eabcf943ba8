// Keys as the widgets that take Ctrl shortcuts read them. A key counts in a
// frame when it is held or went down during it, so a press and release
// between two compositions is not lost.
#pragma once

#include "input/state.h"

namespace KAVRYN {

inline bool KeyDownOrPressed(int key) { return State.keys[key] || State.keysPressed[key]; }
inline bool ControlDown() { return KeyDownOrPressed(Key::LeftControl) || KeyDownOrPressed(Key::RightControl); }

// A shortcut fires once per press: in the first frame its chord is down.
class ShortcutLatch {
public:
    bool fired(bool chordDown) {
        const bool fire = chordDown && !down_;
        down_ = chordDown;
        return fire;
    }

private:
    bool down_ = false;
};

}  // namespace KAVRYN
