// The names keys and modifiers are written with ("ctrl", "a", "5", "enter",
// "pageup", "f5"), shared by the key combinations the testing kit presses,
// the shortcuts an application declares and the keys reported to it.
#pragma once

#include <string>

namespace KAVRYN {

// Modifier bits of a key combination.
namespace Modifier {
constexpr unsigned Ctrl = 1u, Shift = 2u, Alt = 4u, Super = 8u;
}  // namespace Modifier

// The GLFW code of a key name (lower case): a-z, 0-9, the punctuation keys
// ' , - . / ; = [ \ ] ` (by their character), space, enter (return),
// escape (esc), tab, backspace, insert, delete, the arrows, home, end,
// pageup, pagedown, f1-f12. False for anything else.
bool KeyCodeForName(const std::string& name, int& key);
// The name of a GLFW key code, the first spelling above; "" for keys
// without one (modifiers among them).
std::string KeyName(int key);

// The modifier bit and the left-hand key of a modifier name (ctrl/control,
// shift, alt, super/meta, lower case). False for anything else.
bool ModifierForName(const std::string& name, unsigned& bit, int& leftKey);
// The modifier bit a GLFW key code is one of (left or right), or 0.
unsigned ModifierBitOfKey(int key);
// The name of one modifier bit ("ctrl", "shift", "alt", "super").
const char* ModifierName(unsigned bit);

}  // namespace KAVRYN
