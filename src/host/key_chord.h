// Key combinations written as text ("ctrl+a", "shift+Left", "enter"), as the
// testing kit's press() takes them, turned into GLFW key codes.
#pragma once

#include <string>
#include <vector>

namespace KAVRYN {

struct KeyChord {
    std::vector<int> modifiers;  // the left-hand modifier keys, in the order written
    unsigned modifierBits = 0;   // the same as Modifier bits (input/key_names.h)
    int key = 0;
    // The character the key types when no Control, Alt or Super is held
    // (Shift makes letters capitals), or 0 for keys that type nothing.
    unsigned int character = 0;
};

// Names are case-insensitive and joined by '+': modifiers and keys as
// input/key_names.h spells them. On failure
// returns false with a message naming the offending part.
bool ParseKeyChord(const std::string& text, KeyChord& chord, std::string& error);

}  // namespace KAVRYN
