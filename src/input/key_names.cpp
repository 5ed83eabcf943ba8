/*
 * Translates between lowercase key or modifier names and GLFW key codes, both ways, using two
 * tables plus rules for single characters and f1-f12. A name is tried as a single character, then
 * against the table, then as an f-number. Reverse lookup returns the first table spelling, so 257
 * reads "enter". The keypad key 335 also reads "enter", but no name yields it.
 */
#include "input/key_names.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace KAVRYN {
namespace {

// F1 to F12 are contiguous, so "f5" gives 290 + 4 = 294.
constexpr int kF1 = 290, kF12 = 301;

struct NamedKey {
    const char* name;
    int key;
};

// The first spelling of a key is the one it is reported with.
constexpr NamedKey kNamedKeys[] = {
    {"space", 32},     {"enter", 257},    {"return", 257},   {"escape", 256}, {"esc", 256},
    {"tab", 258},      {"backspace", 259}, {"insert", 260},  {"delete", 261}, {"right", 262},
    {"left", 263},     {"down", 264},     {"up", 265},       {"pageup", 266}, {"pagedown", 267},
    {"home", 268},     {"end", 269},      {"enter", 335}};  // the keypad's Enter is reported as enter

struct NamedModifier {
    const char* name;
    unsigned bit;
    int leftKey;
    int rightKey;
};

constexpr NamedModifier kModifiers[] = {
    {"ctrl", Modifier::Ctrl, 341, 345},  {"control", Modifier::Ctrl, 341, 345}, {"shift", Modifier::Shift, 340, 344},
    {"alt", Modifier::Alt, 342, 346},    {"super", Modifier::Super, 343, 347},  {"meta", Modifier::Super, 343, 347}};

// The punctuation keys GLFW codes by their ASCII character (US layout).
constexpr const char* kPunctuation = "',-./;=[\\]`";

// key > 0 is needed because strchr also matches the terminating NUL; below 128 keeps the value a
// plain ASCII character.
bool IsPunctuationKey(int key) { return key > 0 && key < 128 && std::strchr(kPunctuation, key) != nullptr; }

bool IsSingleKeyCharacter(const std::string& name) {
    if (name.size() != 1) return false;
    const unsigned char c = static_cast<unsigned char>(name[0]);
    return std::isalnum(c) != 0 || IsPunctuationKey(c);
}

}  // namespace

bool KeyCodeForName(const std::string& name, int& key) {
    if (IsSingleKeyCharacter(name)) {
        // "a" gives 65; digits and punctuation are unchanged by toupper.
        key = std::toupper(static_cast<unsigned char>(name[0]));  // GLFW uses the ASCII capital
        return true;
    }
    for (const NamedKey& named : kNamedKeys) {
        // The keypad entry (335) is never produced from a name.
        if (name == named.name && named.key != 335) {
            key = named.key;
            return true;
        }
    }
    // "f5" gives 294, "f0" and "f13" give false, and "f01" is read as 1 and gives F1.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
        std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
        const int number = std::stoi(name.substr(1));
        if (number < 1 || number > 12) return false;
        key = kF1 + number - 1;
        return true;
    }
    return false;
}

std::string KeyName(int key) {
    // Lowercases the code, so 65 gives "a".
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || IsPunctuationKey(key)) {
        return std::string(1, static_cast<char>(std::tolower(key)));
    }
    if (key >= kF1 && key <= kF12) return "f" + std::to_string(key - kF1 + 1);
    for (const NamedKey& named : kNamedKeys) {
        if (named.key == key) return named.name;
    }
    return "";
}

// "ctrl" and "control" both give the Ctrl bit and left key 341.
bool ModifierForName(const std::string& name, unsigned& bit, int& leftKey) {
    for (const NamedModifier& modifier : kModifiers) {
        if (name == modifier.name) {
            bit = modifier.bit;
            leftKey = modifier.leftKey;
            return true;
        }
    }
    return false;
}

// Either hand's key matches, so 344 gives Shift.
unsigned ModifierBitOfKey(int key) {
    for (const NamedModifier& modifier : kModifiers) {
        if (key == modifier.leftKey || key == modifier.rightKey) return modifier.bit;
    }
    return 0;
}

// Returns the first spelling for the bit: Super gives "super", not "meta".
const char* ModifierName(unsigned bit) {
    for (const NamedModifier& modifier : kModifiers) {
        if (bit == modifier.bit) return modifier.name;
    }
    return "";
}

}  // namespace KAVRYN
