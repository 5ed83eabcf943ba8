/*
 * Parses a '+'-joined chord: the text is lowercased and split, every part but the last must be a
 * modifier name and the last a key name, and the typed character is then dropped when Control, Alt
 * or Super is held, or uppercased for a letter under Shift.
 */
#include "host/key_chord.h"

#include <algorithm>
#include <cctype>

#include "input/key_names.h"
#include "input/state.h"

namespace KAVRYN {
namespace {

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::vector<std::string> SplitOnPlus(const std::string& text) {
    // Starting with one empty part makes a trailing '+' yield an empty last part, which
    // ParseKeyChord reports as no key; e.g. "ctrl+" gives ["ctrl", ""].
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
    if (!KeyCodeForName(name, key)) return false;
    character = 0;
    // Only a one-character name types itself, e.g. "a" gives 'a'; named keys other than space type
    // nothing.
    if (name.size() == 1) character = static_cast<unsigned int>(name[0]);
    if (key == Key::Space) character = ' ';
    return true;
}

}  // namespace

bool ParseKeyChord(const std::string& text, KeyChord& chord, std::string& error) {
    // Resetting first means a failed parse leaves no modifiers from an earlier chord.
    chord = KeyChord{};
    const std::vector<std::string> parts = SplitOnPlus(Lowercase(text));
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        unsigned bit = 0;
        int modifierKey = 0;
        if (!ModifierForName(parts[i], bit, modifierKey)) {
            error = "unknown modifier '" + parts[i] + "' in '" + text + "'";
            return false;
        }
        chord.modifiers.push_back(modifierKey);
        chord.modifierBits |= bit;
    }
    if (!KeyCode(parts.back(), chord.key, chord.character)) {
        error = parts.back().empty() ? "no key in '" + text + "'"
                                     : "unknown key '" + parts.back() + "' in '" + text + "'";
        return false;
    }
    const auto held = [&](int code) {
        return std::find(chord.modifiers.begin(), chord.modifiers.end(), code) != chord.modifiers.end();
    };
    if (held(Key::LeftControl) || held(Key::LeftAlt) || held(Key::LeftSuper)) chord.character = 0;
    if (held(Key::LeftShift) && std::isalpha(static_cast<int>(chord.character))) {
        chord.character = static_cast<unsigned int>(std::toupper(static_cast<int>(chord.character)));
    }
    return true;
}

}  // namespace KAVRYN
