// Draw order and update dispatch: who runs update() in which kind of frame.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/ui_context.h"
#include "input/state.h"
#include "support/test_node.h"

namespace KAVRYN {
namespace {

using Testing::Declare;
using Testing::TestNode;
using Ids = std::vector<std::string>;

// Pointer-only frames update several nodes in no order the tests depend on, so such lists are
// compared after sorting.
Ids Sorted(Ids ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

void QuietInput() {
    State.clearFrameInput();
    State.mouseDown = false;
    State.rightMouseDown = false;
    State.inputBlocked = false;
    // Parks the pointer at -1000, far outside every box, which sit between 0 and 500, so no node
    // is under it.
    State.mouseX = State.mouseY = -1000.0f;
}

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        QuietInput();
        // TestNode appends its id to this trace each time its update() runs.
        Testing::UpdateTrace = &trace;
    }
    void TearDown() override {
        Testing::UpdateTrace = nullptr;
        QuietInput();
    }

    // One build; afterwards every node is clean, as after a drawn frame.
    void build(const std::function<void()>& declarations) {
        context.begin("");
        declarations();
        context.end();
        // Clears dirty flags that the build set, so later frames start from nodes with nothing to
        // draw.
        for (UINode* node : context.currentBuildOrder()) node->dirty = false;
    }
    TestNode::Builder box(const std::string& id, float x, float y) {
        return Declare(context, id).position(x, y).size(100, 100);
    }
    void threeBoxesInARow() {
        build([&] {
            box("A", 0, 0).build();
            box("B", 200, 0).build();
            box("C", 400, 0).build();
        });
    }
    // Every node these tests declare comes from Declare, so the cast to TestNode holds.
    TestNode& node(const std::string& id) { return *static_cast<TestNode*>(context.findNode(id)); }

    std::vector<std::string> updateWithPointerMovedTo(float x, float y) {
        // Clears the rest of the frame's input first, so motion is the only input and the frame is
        // pointer-only.
        QuietInput();
        State.mouseMoved = true;
        State.mouseX = x;
        State.mouseY = y;
        return runUpdate();
    }
    std::vector<std::string> runUpdate() {
        trace.clear();
        context.update();
        return trace;
    }
    std::vector<std::string> drawOrderIds() const {
        std::vector<std::string> ids;
        for (const UINode* n : context.currentDrawOrder()) ids.push_back(n->id);
        return ids;
    }

    UIContext context;
    std::vector<std::string> trace;
};

// ---- draw order ----

TEST_F(Dispatch, DrawOrderSortsByLayerThenZIndexKeepingDeclarationOrder) {
    // Backdrop sorts before content before chrome, and a smaller zIndex sorts first within a
    // layer: f (layer 7, counted as backdrop, default z) comes before e (z 10), then c (z -1),
    // then a and d in declaration order, and b (chrome) last.
    build([&] {
        box("a", 0, 0).build();
        box("b", 0, 0).layer(RenderLayer::Chrome).zIndex(-5).build();
        box("c", 0, 0).zIndex(-1).build();
        box("d", 0, 0).build();
        box("e", 0, 0).layer(RenderLayer::Backdrop).zIndex(10).build();
        box("f", 0, 0).layer(static_cast<RenderLayer>(7)).build();  // counts as the backdrop
    });
    context.ensureDrawOrder();
    EXPECT_EQ(drawOrderIds(), (Ids{"f", "e", "c", "a", "d", "b"}));
}

TEST_F(Dispatch, DrawOrderKeepsDeclarationOrderAmongManyEquals) {
    Ids content, chrome;
    build([&] {
        // i % 3 == 1 makes 20 chrome and 40 content nodes, all with equal keys inside their layer,
        // so any sort that is not stable would reorder them.
        for (int i = 0; i < 60; ++i) {
            const std::string id = "n" + std::to_string(i);
            const bool isChrome = i % 3 == 1;
            box(id, 0, 0).layer(isChrome ? RenderLayer::Chrome : RenderLayer::Content).build();
            (isChrome ? chrome : content).push_back(id);
        }
    });
    Ids expected = content;
    expected.insert(expected.end(), chrome.begin(), chrome.end());
    context.ensureDrawOrder();
    EXPECT_EQ(drawOrderIds(), expected);
}

TEST_F(Dispatch, DrawOrderIsSortedAgainOnlyWhenTheBuildChanges) {
    auto declare = [&](int zOfB) {
        build([&] {
            box("a", 0, 0).build();
            box("b", 0, 0).zIndex(zOfB).build();
            box("c", 0, 0).build();
        });
        context.update();
    };
    // The same declarations twice give the same signature, so the second update reuses the first
    // sort.
    declare(5);
    declare(5);
    EXPECT_EQ(context.drawOrderSortCount(), 1u);
    EXPECT_EQ(drawOrderIds(), (Ids{"a", "c", "b"}));

    // Moving b to z -5 changes the signature, so a second sort puts b first.
    declare(-5);
    EXPECT_EQ(context.drawOrderSortCount(), 2u);
    EXPECT_EQ(drawOrderIds(), (Ids{"b", "a", "c"}));

    // Dropping b and c also changes the signature: a third sort.
    build([&] { box("a", 0, 0).build(); });
    context.update();
    EXPECT_EQ(context.drawOrderSortCount(), 3u);
    EXPECT_EQ(drawOrderIds(), (Ids{"a"}));
}

TEST_F(Dispatch, DrawOrderSignatureStartsAtTheSeedAndNormalisesLayers) {
    EXPECT_EQ(context.computeDrawOrderSignature(), kSignatureSeed);

    build([&] { box("a", 0, 0).layer(RenderLayer::Backdrop).build(); });
    const std::uint64_t backdrop = context.computeDrawOrderSignature();
    EXPECT_NE(backdrop, kSignatureSeed);
    // A layer below the known range hashes like the backdrop, so the signature is unchanged.
    node("a").primitive.layer = static_cast<RenderLayer>(-3);
    EXPECT_EQ(context.computeDrawOrderSignature(), backdrop);
    node("a").primitive.layer = RenderLayer::Popup;
    EXPECT_NE(context.computeDrawOrderSignature(), backdrop);
    node("a").primitive.layer = RenderLayer::Backdrop;
    // Setting the hasZIndex flag alone changes the signature although the zIndex value stays the
    // same.
    node("a").primitive.hasZIndex = true;
    EXPECT_NE(context.computeDrawOrderSignature(), backdrop);
}

// ---- pointer-only frames ----

TEST_F(Dispatch, PointerOnlyFrameUpdatesTheHitNodeAndThePreviousTarget) {
    threeBoxesInARow();
    // A sits at x 0 to 100, B at 200 to 300 and C at 400 to 500; moving from A to B updates both,
    // moving inside B only B.
    EXPECT_EQ(updateWithPointerMovedTo(50, 50), (Ids{"A"}));
    EXPECT_EQ(Sorted(updateWithPointerMovedTo(250, 50)), Sorted(Ids{"A", "B"}));
    EXPECT_EQ(updateWithPointerMovedTo(250, 60), (Ids{"B"}));
    EXPECT_EQ(updateWithPointerMovedTo(150, 50), (Ids{"B"}));  // leaving B, onto nothing
    EXPECT_TRUE(updateWithPointerMovedTo(150, 60).empty());
}

// A quiet or input frame in between must not make the node under the
// pointer miss the pointer leaving it (a hover highlight would stay on).
TEST_F(Dispatch, NodeUnderThePointerInAnyFrameSeesThePointerLeave) {
    threeBoxesInARow();
    // Leaves mouseMoved unset, so the frame is quiet unless pressed is true, which makes it an
    // input frame that updates all three boxes.
    auto frameWithPointerStill = [&](bool pressed) {
        State.clearFrameInput();  // the pointer stays where it is
        State.mousePressed = pressed;
        return runUpdate();
    };
    updateWithPointerMovedTo(50, 50);
    EXPECT_TRUE(frameWithPointerStill(false).empty());
    // A stays the previous pointer target across the quiet frame, so it is still updated when the
    // pointer moves to B.
    EXPECT_EQ(Sorted(updateWithPointerMovedTo(250, 50)), Sorted(Ids{"A", "B"}));

    EXPECT_EQ(frameWithPointerStill(true).size(), 3u);
    // After the input frame B is still the previous target and receives the leave.
    EXPECT_EQ(Sorted(updateWithPointerMovedTo(450, 50)), Sorted(Ids{"B", "C"}));

    frameWithPointerStill(false);
    EXPECT_EQ(updateWithPointerMovedTo(150, 50), (Ids{"C"}));  // onto nothing
    EXPECT_TRUE(updateWithPointerMovedTo(150, 60).empty());
}

TEST_F(Dispatch, LaterDeclaredNodeIsHitUnlessDisabledOrInvisible) {
    auto declare = [&](bool topEnabled, bool topVisible) {
        build([&] {
            box("below", 0, 0).build();
            box("above", 0, 0).enabled(topEnabled).visible(topVisible).build();
        });
        QuietInput();
        // A frame with the pointer parked away resets which node counts as the previous pointer
        // target, so each declaration starts fresh.
        runUpdate();  // forget earlier pointer targets
    };
    declare(true, true);
    // Both boxes cover (10, 10); the one declared later is on top and takes the hit.
    EXPECT_EQ(updateWithPointerMovedTo(10, 10), (Ids{"above"}));
    declare(false, true);
    EXPECT_EQ(updateWithPointerMovedTo(10, 10), (Ids{"below"}));
    declare(true, false);
    EXPECT_EQ(updateWithPointerMovedTo(10, 10), (Ids{"below"}));
}

TEST_F(Dispatch, BlockingNodeLetsOnlyPopupsTakeThePointer) {
    build([&] {
        box("content", 0, 0).build();
        box("blocker", 300, 300).build();
    });
    node("blocker").config.blocksInput = true;
    // The blocker lies far from (10, 10) yet still keeps the pointer from the content box and sets
    // State.inputBlocked.
    EXPECT_TRUE(updateWithPointerMovedTo(10, 10).empty());
    EXPECT_TRUE(State.inputBlocked);

    build([&] {
        box("content", 0, 0).layer(RenderLayer::Popup).build();
        box("blocker", 300, 300).build();
    });
    QuietInput();
    runUpdate();
    // A content box in the popup layer still takes the pointer while the blocker is there.
    EXPECT_EQ(updateWithPointerMovedTo(10, 10), (Ids{"content"}));

    build([&] {
        box("content", 0, 0).build();
        box("blocker", 300, 300).visible(false).build();
    });
    // An invisible blocker blocks nothing and leaves State.inputBlocked cleared.
    EXPECT_EQ(updateWithPointerMovedTo(10, 10), (Ids{"content"}));
    EXPECT_FALSE(State.inputBlocked);
}

// ---- quiet and input frames ----

TEST_F(Dispatch, QuietFrameUpdatesOnlyAnimatingAndDirtyVisibleNodes) {
    build([&] {
        box("animating", 0, 0).build();
        box("dirty", 0, 0).build();
        box("idle", 0, 0).build();
        box("hiddenAnimating", 0, 0).visible(false).build();
        box("hiddenDirty", 0, 0).visible(false).build();
    });
    node("animating").config.continuous = true;
    node("hiddenAnimating").config.continuous = true;
    node("dirty").dirty = true;
    node("hiddenDirty").dirty = true;

    // Hidden nodes are skipped even when continuous or dirty; the hidden dirty node is cleaned
    // without being updated.
    EXPECT_EQ(Sorted(runUpdate()), Sorted(Ids{"animating", "dirty"}));
    EXPECT_FALSE(node("hiddenDirty").dirty);
    EXPECT_TRUE(node("dirty").dirty);  // cleared by drawing, not by updating
}

TEST_F(Dispatch, EveryKindOfInputUpdatesAllVisibleNodesTopmostFirst) {
    const std::vector<std::pair<const char*, std::function<void()>>> inputs = {
        {"mousePressed", [] { State.mousePressed = true; }},
        {"mouseReleased", [] { State.mouseReleased = true; }},
        {"rightMousePressed", [] { State.rightMousePressed = true; }},
        {"rightMouseReleased", [] { State.rightMouseReleased = true; }},
        {"mouseDown", [] { State.mouseDown = true; }},
        {"rightMouseDown", [] { State.rightMouseDown = true; }},
        {"scrollDeltaX", [] { State.scrollDeltaX = -1.0f; }},
        {"scrollDeltaY", [] { State.scrollDeltaY = 2.0f; }},
        {"textInput", [] { State.textInput = "a"; }},
        {"keysPressed", [] { State.keysPressed[Key::Enter] = true; }},
    };
    build([&] {
        box("bottom", 0, 0).build();
        box("hidden", 0, 0).visible(false).build();
        box("top", 0, 0).zIndex(2).build();
        box("middle", 0, 0).build();
    });
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.first);
        QuietInput();
        input.second();
        State.mouseMoved = true;  // motion does not make input a pointer-only frame
        // Input frames update every visible node in reverse draw order: top (z 2), then middle and
        // bottom, which were declared later and earlier, so middle comes first; the hidden node is
        // skipped.
        EXPECT_EQ(runUpdate(), (Ids{"top", "middle", "bottom"}));
    }
}

TEST_F(Dispatch, RecomposeRequestIsCollectedOnceFromAnyNode) {
    build([&] {
        box("asks", 0, 0).build();
        box("hidden", 0, 0).visible(false).build();
    });
    node("asks").config.requestRecomposeOnUpdate = true;
    node("asks").config.continuous = true;
    // Nothing has asked yet, so the first consume reports false.
    EXPECT_FALSE(context.consumeRecomposeRequest());
    runUpdate();
    EXPECT_FALSE(node("asks").recomposeRequested);
    // The request moves from the node to the context and is reported by exactly one consume.
    EXPECT_TRUE(context.consumeRecomposeRequest());
    EXPECT_FALSE(context.consumeRecomposeRequest());

    node("asks").config.requestRecomposeOnUpdate = false;
    node("hidden").recomposeRequested = true;  // collected although never updated
    runUpdate();
    EXPECT_TRUE(context.consumeRecomposeRequest());
    EXPECT_FALSE(context.consumeRecomposeRequest());
}

TEST_F(Dispatch, NodeThatChangesInUpdateRequestsARepaint) {
    build([&] { box("x", 0, 0).build(); });
    node("x").config.markDirtyOnUpdate = true;
    node("x").config.continuous = true;
    State.requests.clear();
    runUpdate();
    EXPECT_TRUE(node("x").dirty);
    // A node that marks itself dirty during update() makes the frame ask for a repaint.
    EXPECT_TRUE(State.requests.frameWanted());
}

TEST_F(Dispatch, DirtyNodeWithoutPaintAreaIsCleanedByUpdate) {
    build([&] {
        box("empty", 0, 0).build();
        box("blurred", 0, 0).blur(0.1f).build();
    });
    for (const char* id : {"empty", "blurred"}) {
        // A paint area with zero height has nothing to paint.
        node(id).config.paintBoundsOverride = RectFrame{0, 0, 10, 0};
        node(id).dirty = true;
    }
    State.requests.clear();
    EXPECT_EQ(Sorted(runUpdate()), Sorted(Ids{"empty", "blurred"}));
    EXPECT_FALSE(node("empty").dirty);
    // The empty node is cleaned by the update, while the blurred one stays dirty; a frame is still
    // requested.
    EXPECT_TRUE(node("blurred").dirty);  // drawn directly, so its area is not asked
    EXPECT_TRUE(State.requests.frameWanted());
}

}  // namespace
}  // namespace KAVRYN
