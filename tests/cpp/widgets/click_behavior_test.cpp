/*
 * Exercises click behaviour through a PanelNode that records each handler call as a string. Each
 * Frame() call advances State.time by 1/60 s before one update. The tests cover the order of
 * hover, press, click and double-click, the time and distance limits on a double click, and
 * covered or disabled nodes. They also cover Space and Enter on a focused node, and a handler-free
 * panel that leaves presses alone.
 */
#include "widgets/click_behavior.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/state.h"
#include "widget_test_support.h"
#include "widgets/panel.h"

namespace KAVRYN {
namespace {

using Testing::PointerAt;
using Testing::PressAt;
using Testing::Release;

// A 100 x 40 panel at (10, 10) recording what its handlers receive.
class ClickBehaviorTest : public Testing::SyntheticInputTest {
protected:
    void SetUp() override {
        SyntheticInputTest::SetUp();
        panel.resetDefaults();
        // The panel spans x 10 to 110 and y 10 to 50. Handlers get coordinates relative to it, so
        // a press at (30, 20) is reported as "click 20,10".
        PanelBuilder(nullptr, panel)
            .position(10, 10)
            .size(100, 40)
            .onClick([this](float x, float y) { events.push_back("click " + Point(x, y)); })
            .onDoubleClick([this](float x, float y) { events.push_back("double " + Point(x, y)); })
            .onRightClick([this](float x, float y) { events.push_back("right " + Point(x, y)); })
            .onHover([this](bool on) { events.push_back(on ? "hover on" : "hover off"); })
            .onPress([this](bool on) { events.push_back(on ? "press on" : "press off"); });
    }
    static std::string Point(float x, float y) {
        // The coordinates are truncated to int so that events compare as plain text.
        return std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
    }
    // One frame a sixtieth of a second after the last.
    std::vector<std::string> Frame() {
        events.clear();
        // Advancing the clock each frame is what double-click timing is measured against.
        State.time += 1.0 / 60.0;
        panel.update();
        return events;
    }

    PanelNode panel{"panel"};
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// The frame table of click_behavior.h, row by row.
TEST_F(ClickBehaviorTest, FollowsTheFrameTable) {
    PointerAt(30, 20);
    EXPECT_EQ(Frame(), (Events{"hover on"}));
    PressAt(30, 20);
    EXPECT_EQ(Frame(), (Events{"press on", "click 20,10"}));
    EXPECT_FALSE(State.pressFree()) << "the press is used up";
    PointerAt(300, 300);
    // The button is still held after the pointer leaves, so only hover ends. The press ends on the
    // release frame.
    State.mouseDown = true;
    EXPECT_EQ(Frame(), (Events{"hover off"}));
    Release();
    EXPECT_EQ(Frame(), (Events{"press off"}));
    State.time += 1.0;  // the next two presses make a pair of their own
    PressAt(33, 22);
    Frame();
    Release();
    Frame();
    PressAt(35, 23);
    // This press comes 2/60 s after the previous one and 2 px right, 1 px down from it. The frame
    // reports press, click, then double, relative to the panel.
    EXPECT_EQ(Frame(), (Events{"press on", "click 25,13", "double 25,13"}));
    Release();
    Frame();
    // Clearing the frame input drops stale per-frame flags, so only the right press is seen. The
    // right-click handler consumes that flag.
    State.clearFrameInput();
    State.rightMousePressed = true;
    EXPECT_EQ(Frame(), (Events{"right 25,13"}));
    EXPECT_FALSE(State.rightMousePressed);
}

struct SecondPress {
    const char* what;
    double after;  // seconds after the first press
    float dx;      // pointer moved this far
    bool doubleClick;
};

TEST_F(ClickBehaviorTest, DoubleClickNeedsASecondPressSoonAndNearby) {
    // The second press comes c.after + 2/60 s after the first, counting the release frame and its
    // own frame. About 0.23 s doubles; about 0.63 s, or a 20 px move, does not.
    const SecondPress cases[] = {
        {"quick and still", 0.2, 0.0f, true},
        {"too slow", 0.6, 0.0f, false},
        {"moved away", 0.2, 20.0f, false},
    };
    for (const SecondPress& c : cases) {
        // A fresh ClickState keeps the previous case's press from pairing with this case's first
        // press.
        panel.click = ClickState{};
        PressAt(40, 20);
        Frame();
        Release();
        Frame();
        State.time += c.after;
        PressAt(40 + c.dx, 20);
        const Events seen = Frame();
        const bool doubled = seen.size() == 3 && seen[2].rfind("double", 0) == 0;
        EXPECT_EQ(doubled, c.doubleClick) << c.what;
        Release();
        Frame();
    }
}

TEST_F(ClickBehaviorTest, ACoveredOrDisabledNodeTakesNoPointer) {
    // A covered node reports nothing and leaves the press free for the node above it. A disabled
    // node behaves the same way below.
    panel.pointerCovered = true;
    PressAt(30, 20);
    EXPECT_EQ(Frame(), (Events{}));
    EXPECT_TRUE(State.pressFree()) << "left for the node that covers it";
    panel.pointerCovered = false;
    panel.primitive.enabled = false;
    PressAt(30, 20);
    EXPECT_EQ(Frame(), (Events{}));
}

TEST_F(ClickBehaviorTest, SpaceOrEnterClickAFocusedNodeAtItsCentreUnlessControlIsHeld) {
    State.keysPressed[Key::Space] = true;
    EXPECT_EQ(Frame(), (Events{})) << "not focused";
    // Once the panel is focused, each activation key clicks at the centre, 100 / 2 and 40 / 2, and
    // consumes the key.
    panel.setFocus(true);
    for (int key : {Key::Space, Key::Enter, Key::KeypadEnter}) {
        State.clearFrameInput();
        State.keysPressed[key] = true;
        EXPECT_EQ(Frame(), (Events{"click 50,20"})) << key;
        EXPECT_FALSE(State.keysPressed[key]) << "the key is used up";
    }
    State.clearFrameInput();
    // With Control held, Enter neither clicks nor is consumed.
    State.keys[Key::LeftControl] = true;
    State.keysPressed[Key::Enter] = true;
    EXPECT_EQ(Frame(), (Events{}));
    EXPECT_TRUE(State.keysPressed[Key::Enter]);
}

TEST(ClickBehaviorWithoutHandlers, APanelTakesNeitherPointerNorFocus) {
    // No fixture restores the shared frame state here, so it is reset both before and after the
    // test.
    Testing::ResetFrameState();
    PanelNode panel{"plain"};
    panel.resetDefaults();
    PanelBuilder(nullptr, panel).position(0, 0).size(50, 50);
    // Without handlers, the panel neither takes the pointer nor becomes focusable.
    EXPECT_FALSE(panel.takesPointer());
    EXPECT_FALSE(panel.focusable());
    PressAt(10, 10);
    panel.update();
    EXPECT_TRUE(State.pressFree()) << "a plain panel leaves the press to what lies beneath";
    Testing::ResetFrameState();
}

}  // namespace
}  // namespace KAVRYN
