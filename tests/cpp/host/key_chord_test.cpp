/*
 * Checks three things. ParseKeyChord must turn text such as "ctrl+shift+z" into modifier codes in
 * the order written, a key code and the character the chord types. KeyName and KeyCodeForName must
 * agree with each other. Text that cannot be read must fail with an error naming the part that was
 * not understood. Each case table is checked entry by entry, and the entry's text is printed with
 * any failure.
 */
#include "host/key_chord.h"
#include "input/key_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace KAVRYN {
namespace {

// Modifier codes as ParseKeyChord stores them in KeyChord::modifiers; passing one of them to
// KeyName yields an empty name.
constexpr int kShift = 340, kControl = 341, kAlt = 342, kSuper = 343;

struct ChordCase {
    const char* text;
    std::vector<int> modifiers;
    int key;
    // The character the chord types, or 0 when it types none. In these cases only chords with no
    // modifier or with Shift alone carry one, and named keys such as enter carry none while space
    // types a blank.
    unsigned int character;
};

TEST(KeyChord, ParsesModifiersKeysAndTheCharacterTyped) {
    const ChordCase cases[] = {
        {"a", {}, 65, 'a'},
        {"shift+a", {kShift}, 65, 'A'},
        {"Ctrl+A", {kControl}, 65, 0},  // case-insensitive; Control types nothing
        {"ctrl+shift+z", {kControl, kShift}, 90, 0},
        {"alt+1", {kAlt}, 49, 0},
        {"super+space", {kSuper}, 32, 0},
        {"7", {}, 55, '7'},
        {"space", {}, 32, ' '},
        {"enter", {}, 257, 0},
        {"shift+Left", {kShift}, 263, 0},
        {"backspace", {}, 259, 0},
        {"escape", {}, 256, 0},
        {"pagedown", {}, 267, 0},
        {"f1", {}, 290, 0},
        {"F12", {}, 301, 0},
        {"/", {}, 47, '/'},
        {"ctrl+-", {kControl}, 45, 0},
    };
    for (const ChordCase& expected : cases) {
        KeyChord chord;
        std::string error;
        // ASSERT ends the loop at the first case that does not parse, because the field checks
        // below would otherwise compare an unfilled chord; the parser's error text is printed with
        // it.
        ASSERT_TRUE(ParseKeyChord(expected.text, chord, error)) << expected.text << ": " << error;
        EXPECT_EQ(chord.modifiers, expected.modifiers) << expected.text;
        EXPECT_EQ(chord.key, expected.key) << expected.text;
        EXPECT_EQ(chord.character, expected.character) << expected.text;
    }
}

// The application's key handler is told keys by these names; a shortcut
// written with the name must mean the same key.
TEST(KeyNames, EveryReportedNameReadsBackAsItsKey) {
    // Printable keys, space, and named keys from 256 upward. Code 335 is the one key here whose
    // name reads back as a different code, 257.
    const int keys[] = {'A', 'Z', '0', '9', ';', '`', 32, 256, 257, 258, 259, 261, 262, 265, 266, 269, 290, 301, 335};
    for (int key : keys) {
        const std::string name = KeyName(key);
        ASSERT_FALSE(name.empty()) << key;
        int read = 0;
        EXPECT_TRUE(KeyCodeForName(name, read)) << name;
        EXPECT_EQ(read, key == 335 ? 257 : key) << name;  // the keypad's Enter is reported as enter
    }
    EXPECT_EQ(KeyName(340), "") << "a modifier has no key name";
    EXPECT_EQ(KeyName(1000), "");
}

TEST(KeyChord, RejectsWhatItCannotName) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "no key in ''"},
        {"ctrl+", "no key in 'ctrl+'"},
        {"hyper+a", "unknown modifier 'hyper'"},
        {"a+b", "unknown modifier 'a'"},
        {"ctrl+nosuchkey", "unknown key 'nosuchkey'"},
        {"f13", "unknown key 'f13'"},
        {"f0", "unknown key 'f0'"},
        {"é", "unknown key"},
    };
    for (const auto& [text, message] : cases) {
        KeyChord chord;
        std::string error;
        EXPECT_FALSE(ParseKeyChord(text, chord, error)) << text;
        // Only a substring is checked, so the parser may add context around it; for "é" only the
        // "unknown key" part is required, not any quoted text.
        EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
    }
}

}  // namespace
}  // namespace KAVRYN
