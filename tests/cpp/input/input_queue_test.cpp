/*
 * Checks how InputQueue splits a burst of queued events into passes, and which events push drops
 * before queuing. Each table case pushes its burst into a fresh queue, then calls takePass until
 * the queue is empty. After each pass, Describe turns the filled FrameState into a short string,
 * so a case can list what each pass saw, in order. The second test relies on the shared State
 * holding the pointer's place, so it sets State before pushing and resets it at the end.
 */
#include "input/input_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace KAVRYN {
namespace {

using E = InputEvent;
// Short names for the keys Describe reports; the expected strings spell each key by its numeric
// value after 'P'.
constexpr int kA = Key::A, kLeft = Key::Left, kCtrl = Key::LeftControl, kShift = Key::LeftShift;

// What one pass saw, in a form a case can spell out.
std::string Describe(const FrameState& s) {
    std::string seen;
    // Only these five keys are looked at, so a press of any other key leaves no trace in the
    // string.
    for (int key : {kA, kLeft, kCtrl, kShift, Key::Backspace}) {
        if (s.keysPressed[key]) seen += "P" + std::to_string(key) + " ";
    }
    if (!s.textInput.empty()) seen += "'" + s.textInput + "' ";
    if (s.mousePressed) seen += "down ";
    if (s.mouseReleased) seen += "up ";
    // The wheel amount is truncated to an int; the cases use whole steps, so turns of 1 and 2 show
    // as 'wheel3'.
    if (s.scrollDeltaY != 0.0f) seen += "wheel" + std::to_string(static_cast<int>(s.scrollDeltaY)) + " ";
    // Only x is printed for motion; y is 10 in every motion case.
    if (s.mouseMoved) seen += "moved" + std::to_string(static_cast<int>(s.mouseX)) + " ";
    return seen;
}

// One burst: the events pushed together and the string expected from each pass. An empty string is
// a pass that changed nothing Describe reports, such as a lone key or modifier release.
struct BurstCase {
    const char* name;
    std::vector<InputEvent> events;
    std::vector<std::string> passes;  // what each pass sees, in order
};

TEST(InputQueue, EachPassTakesEventsUpToTheFirstConflict) {
    const BurstCase cases[] = {
        {"text joins one pass", {E::Text("a"), E::Text("b"), E::Text("c")}, {"'abc' "}},
        {"a typed key and its text share a pass", {E::Key(kA, KeyAction::Press), E::Text("a")}, {"P65 'a' "}},
        {"a second press of a key waits",
         {E::Key(kA, KeyAction::Press), E::Key(kA, KeyAction::Release), E::Key(kA, KeyAction::Press)},
         {"P65 ", "", "P65 "}},
        {"an acting key after text waits, and text after it",
         {E::Text("x"), E::Key(kLeft, KeyAction::Press), E::Text("y")}, {"'x' ", "P263 ", "'y' "}},
        {"repeats are presses of their own",
         {E::Key(Key::Backspace, KeyAction::Press), E::Key(Key::Backspace, KeyAction::Repeat)}, {"P259 ", "P259 "}},
        {"a modifier pressed before a key shares its pass",
         {E::Key(kShift, KeyAction::Press), E::Key(kA, KeyAction::Press), E::Text("A")}, {"P65 P340 'A' "}},
        {"a modifier released after a key went down waits",
         {E::Key(kCtrl, KeyAction::Press), E::Key(kA, KeyAction::Press), E::Key(kCtrl, KeyAction::Release)},
         {"P65 P341 ", ""}},
        {"press, release, press of a button",
         {E::Button(PointerButton::Left, true), E::Button(PointerButton::Left, false),
          E::Button(PointerButton::Left, true)},
         {"down ", "up ", "down "}},
        {"motion before a press, motion after it",
         {E::Motion(10, 10), E::Button(PointerButton::Left, true), E::Motion(90, 10)},
         {"moved10 ", "down ", "moved90 "}},
        {"wheel turns add up, a click between them splits",
         {E::Wheel(0, 1), E::Wheel(0, 2), E::Button(PointerButton::Left, true), E::Wheel(0, 4)},
         {"wheel3 ", "down ", "wheel4 "}},
        {"a key and a click wait for each other",
         {E::Text("q"), E::Button(PointerButton::Left, true), E::Key(kA, KeyAction::Press)},
         {"'q' ", "down ", "P65 "}},
    };
    // The FrameState is reused across the passes of a case, so the empty expected strings depend
    // on takePass clearing the previous pass's presses and text.
    for (const BurstCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrameState state;
        InputQueue queue;
        for (const InputEvent& event : c.events) queue.push(event);
        std::vector<std::string> seen;
        while (!queue.empty()) {
            // Every pass must consume at least one event, or this loop would never end.
            ASSERT_GT(queue.takePass(state), 0u);
            seen.push_back(Describe(state));
        }
        EXPECT_EQ(seen, c.passes);
    }
}

TEST(InputQueue, EventsThatCannotReachAPassAreNotQueued) {
    FrameState state;
    state.mouseX = 5.0f;
    state.mouseY = 5.0f;
    InputQueue queue;
    // Set before the pushes: Motion(5, 5) matches this place and is dropped, while Motion(6, 5)
    // differs and is queued.
    State = state;  // the queue compares a motion with the pointer's place
    // Key codes below 0 or at kKeyCount, empty text and a zero wheel turn are all expected to be
    // dropped here.
    queue.push(E::Key(-1, KeyAction::Press));
    queue.push(E::Key(kKeyCount, KeyAction::Press));
    queue.push(E::Text(""));
    queue.push(E::Wheel(0, 0));
    queue.push(E::Motion(5, 5));
    EXPECT_TRUE(queue.empty());
    queue.push(E::Motion(6, 5));
    queue.push(E::Motion(7, 5));
    // The two motions are counted as one event, so the pass holds one and leaves the pointer at
    // the later x of 7.
    EXPECT_EQ(queue.takePass(state), 1u) << "successive motions collapse into the latest";
    EXPECT_FLOAT_EQ(state.mouseX, 7.0f);
    // Restores the shared State so that later tests do not find the pointer at 5, 5.
    State = FrameState{};
}

}  // namespace
}  // namespace KAVRYN
