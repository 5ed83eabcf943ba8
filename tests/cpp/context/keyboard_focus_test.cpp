// The context's side of the keyboard: Tab order, losing the focus, shortcuts
// against the keys a focused node uses, and Escape.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/ui_context.h"
#include "input/key_names.h"
#include "input/state.h"
#include "support/test_node.h"

namespace KAVRYN {
namespace {

using Testing::Declare;
using Testing::TestNode;

constexpr int kS = 'S';

class KeyboardFocus : public ::testing::Test {
protected:
    void SetUp() override { State = FrameState{}; }
    void TearDown() override { State = FrameState{}; }

    // One pass: the nodes named, focusable, in this order (a '-' prefix
    // declares the node disabled), then update() with `key` pressed.
    void pass(const std::vector<std::string>& ids, int key = -1, unsigned modifiers = 0) {
        context.begin("");
        for (const std::string& name : ids) {
            const bool disabled = name[0] == '-';
            TestNode::Builder builder = Declare(context, disabled ? name.substr(1) : name);
            builder.node().config.focusable = true;
            builder.node().config.ownedKey = kS;
            builder.position(0, 0).size(10, 10).enabled(!disabled).build();
        }
        context.addShortcut(kS, modifiers, [this] { ++shortcutRuns; });
        context.end();
        State.clearFrameInput();
        if (key >= 0) State.keysPressed[key] = true;
        if (modifiers & Modifier::Shift) State.keysPressed[Key::LeftShift] = true;
        context.update();
    }
    std::string focused() const { return context.focusedId(); }

    UIContext context;
    int shortcutRuns = 0;
};

TEST_F(KeyboardFocus, TabSkipsDisabledNodesAndWrapsAround) {
    const std::vector<std::string> ids{"a", "-b", "c"};
    pass(ids, Key::Tab);
    EXPECT_EQ(focused(), context.fullId("a"));
    pass(ids, Key::Tab);
    EXPECT_EQ(focused(), context.fullId("c"));
    pass(ids, Key::Tab);
    EXPECT_EQ(focused(), context.fullId("a"));
    pass(ids, Key::Tab, Modifier::Shift);
    EXPECT_EQ(focused(), context.fullId("c"));
    EXPECT_TRUE(context.focusRingShown());
}

TEST_F(KeyboardFocus, TheFocusLeavesANodeThatIsGoneOrDisabled) {
    pass({"a", "b"}, Key::Tab);
    UINode* a = context.findNode(context.fullId("a"));
    ASSERT_TRUE(a && a->hasFocus);
    pass({"b"});
    EXPECT_EQ(focused(), "");
    EXPECT_FALSE(a->hasFocus);
    pass({"a", "b"}, Key::Tab);
    pass({"-a", "b"});
    EXPECT_EQ(focused(), "");
}

TEST_F(KeyboardFocus, AShortcutLeavesTheFocusedNodesKeysAlone) {
    pass({"a"}, kS);
    EXPECT_EQ(shortcutRuns, 1);
    pass({"a"}, Key::Tab);
    pass({"a"}, kS);
    EXPECT_EQ(shortcutRuns, 1) << "the focused node uses S";
}

TEST_F(KeyboardFocus, AnUnusedEscapeAsksToCloseOnce) {
    pass({"a"}, Key::Escape);
    EXPECT_TRUE(context.takeEscapeClose());
    EXPECT_FALSE(context.takeEscapeClose());
    // Held down, it repeats: the repeats ask nothing; a new press asks again.
    State.keys[Key::Escape] = true;
    context.update();
    EXPECT_TRUE(context.takeEscapeClose());
    context.update();
    EXPECT_FALSE(context.takeEscapeClose()) << "a repeat";
    State.keys[Key::Escape] = false;
    State.keysPressed[Key::Escape] = false;
    context.update();
    State.keysPressed[Key::Escape] = true;
    context.update();
    EXPECT_TRUE(context.takeEscapeClose()) << "pressed again after the release";
    context.setKeyHandler([](int key, unsigned, const std::string&) { return key == Key::Escape; });
    context.update();  // the same Escape, now handled by the application
    EXPECT_FALSE(context.takeEscapeClose());
}

}  // namespace
}  // namespace KAVRYN
