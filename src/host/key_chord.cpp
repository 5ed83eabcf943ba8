#include "host/key_chord.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace KAVRYN {
namespace {

// GLFW key codes.
constexpr int kLeftShift = 340, kLeftControl = 341, kLeftAlt = 342, kLeftSuper = 343;
constexpr int kF1 = 290;

const std::map<std::string, int>& ModifierCodes() {
    static const std::map<std::string, int> codes{
        {"ctrl", kLeftControl}, {"control", kLeftControl}, {"shift", kLeftShift},
        {"alt", kLeftAlt},      {"super", kLeftSuper},     {"meta", kLeftSuper}};
    return codes;
}

const std::map<std::string, int>& NamedKeyCodes() {
    static const std::map<std::string, int> codes{
        {"space", 32},     {"enter", 257}, {"return", 257}, {"escape", 256},   {"esc", 256},
        {"tab", 258},      {"backspace", 259}, {"insert", 260}, {"delete", 261}, {"right", 262},
        {"left", 263},     {"down", 264},  {"up", 265},     {"pageup", 266},   {"pagedown", 267},
        {"home", 268},     {"end", 269}};
    return codes;
}

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::vector<std::string> SplitOnPlus(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '+') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// A letter, digit, named or function key: its code and the character it types.
bool KeyCode(const std::string& name, int& key, unsigned int& character) {
    character = 0;
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        key = std::toupper(static_cast<unsigned char>(name[0]));  // GLFW uses the ASCII capital
        character = static_cast<unsigned int>(name[0]);
        return true;
    }
    const auto named = NamedKeyCodes().find(name);
    if (named != NamedKeyCodes().end()) {
        key = named->second;
        if (key == 32) character = ' ';
        return true;
    }
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
        std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c); })) {
        const int number = std::stoi(name.substr(1));
        if (number < 1 || number > 12) return false;
        key = kF1 + number - 1;
        return true;
    }
    return false;
}

}  // namespace

bool ParseKeyChord(const std::string& text, KeyChord& chord, std::string& error) {
    chord = KeyChord{};
    const std::vector<std::string> parts = SplitOnPlus(Lowercase(text));
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const auto modifier = ModifierCodes().find(parts[i]);
        if (modifier == ModifierCodes().end()) {
            error = "unknown modifier '" + parts[i] + "' in '" + text + "'";
            return false;
        }
        chord.modifiers.push_back(modifier->second);
    }
    if (!KeyCode(parts.back(), chord.key, chord.character)) {
        error = parts.back().empty() ? "no key in '" + text + "'"
                                     : "unknown key '" + parts.back() + "' in '" + text + "'";
        return false;
    }
    const auto held = [&](int code) {
        return std::find(chord.modifiers.begin(), chord.modifiers.end(), code) != chord.modifiers.end();
    };
    if (held(kLeftControl) || held(kLeftAlt) || held(kLeftSuper)) chord.character = 0;
    if (held(kLeftShift) && std::isalpha(static_cast<int>(chord.character))) {
        chord.character = static_cast<unsigned int>(std::toupper(static_cast<int>(chord.character)));
    }
    return true;
}

}  // namespace KAVRYN
