// Node registry and composition cycle: ids, eviction, type clashes, repeated
// declarations and the repaint request at the end of a build.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "context/ui_context.h"
#include "input/state.h"
#include "renderer/renderer_internal.h"
#include "support/test_node.h"

namespace KAVRYN {
namespace {

using Testing::Declare;
using Testing::OtherTestNode;
using Testing::TestNode;

// One build that declares `ids` as plain test nodes.
void BuildWith(UIContext& context, std::initializer_list<const char*> ids, const std::string& page = "") {
    // Every id gets the same position and size, so declaring the same ids again leaves the nodes
    // unchanged and the passes differ only in which nodes they declare.
    context.begin(page);
    for (const char* id : ids) Declare(context, id).position(1, 2).size(30, 20).build();
    context.end();
}

// Repaint requests collect in the global State across passes and tests, so they are cleared to let
// the next check see only what follows.
void ForgetRepaintRequests() { State.requests.clear(); }

TEST(Registry, FullIdIsPagePrefixedOnlyWhenThePageHasAnId) {
    UIContext context;
    context.begin("app");
    TestNode& scoped = context.acquire<TestNode>("title");
    // A non-empty page joins its id and the node's id with a dot; the bare id is then not
    // registered, so a lookup of "title" alone finds nothing.
    EXPECT_EQ(scoped.id, "app.title");
    EXPECT_EQ(context.findNode("app.title"), &scoped);
    EXPECT_EQ(context.findNode("title"), nullptr);
    context.end();

    context.begin("");
    TestNode& bare = context.acquire<TestNode>("title");
    EXPECT_EQ(bare.id, "title");
    EXPECT_NE(&bare, &scoped);
    // Registry keys are full ids, so "app.title" and "title" are two separate nodes.
    EXPECT_EQ(context.nodeCount(), 2u);
}

TEST(Registry, UndeclaredNodeLivesFor120BuildsThenIsDeleted) {
    UIContext context;
    BuildWith(context, {"x"});
    TestNode* original = static_cast<TestNode*>(context.findNode("x"));
    ASSERT_NE(original, nullptr);
    original->updates = 7;  // internal state that must survive while the node lives
    // Builds are counted from 1, so the node was last seen in build 1.
    EXPECT_EQ(original->lastSeenBuild, 1u);

    for (int build = 2; build <= 120; ++build) BuildWith(context, {});
    context.begin("");
    // In build 121 the node has gone 120 builds unseen and is still kept; at the start of build
    // 122 it has gone 121 and is expected to be removed before any declaration.
    EXPECT_EQ(context.currentBuild(), 121u);
    ASSERT_NE(context.findNode("x"), nullptr);
    context.end();

    context.begin("");
    EXPECT_EQ(context.currentBuild(), 122u);
    EXPECT_EQ(context.findNode("x"), nullptr);
    EXPECT_EQ(context.nodeCount(), 0u);
    // The same id now gives a brand-new node with no kept state, and the registry reports the
    // structure as changed.
    TestNode& reborn = context.acquire<TestNode>("x");
    EXPECT_EQ(reborn.updates, 0);
    EXPECT_TRUE(context.hasStructureChanged());
}

TEST(Registry, RedeclaringWithinTheWindowBringsTheSameNodeBack) {
    UIContext context;
    BuildWith(context, {"x"});
    TestNode* original = static_cast<TestNode*>(context.findNode("x"));
    original->updates = 3;
    for (int build = 2; build <= 120; ++build) BuildWith(context, {});
    // A node declared again inside the window is the same object with its state intact, and this
    // counts as no change to the structure.
    BuildWith(context, {"x"});  // build 121, the last one in which it is still alive
    EXPECT_EQ(context.findNode("x"), original);
    EXPECT_EQ(original->updates, 3);
    EXPECT_EQ(original->lastSeenBuild, 121u);
    EXPECT_FALSE(context.hasStructureChanged());
}

TEST(Registry, TypeClashReplacesTheNodeAndRequestsRepaint) {
    UIContext context;
    BuildWith(context, {"x"});
    ForgetRepaintRequests();

    context.begin("");
    // Acquiring another type under an existing id replaces the node; the replacement is reset
    // once, and the end of the pass must request a repaint because of the structure change alone.
    OtherTestNode& replacement = context.acquire<OtherTestNode>("x");
    OtherTestNode::Builder(&context, replacement).size(30, 20).build();
    replacement.dirty = false;  // only the structure change may request the repaint here
    context.end();

    EXPECT_STREQ(context.findNode("x")->typeName(), "OtherTestNode");
    EXPECT_EQ(context.findNode("x"), &replacement);
    EXPECT_EQ(replacement.resets, 1);
    EXPECT_TRUE(context.hasStructureChanged());
    EXPECT_TRUE(State.requests.frameWanted());
}

TEST(Registry, TypeClashWithinOneBuildLeavesNoPointerToTheOldNode) {
    UIContext context;
    context.begin("");
    UIContext::LayoutState* row = context.createLayout(FlexDirection::Row);
    row->info.hasWidth = row->info.hasHeight = true;
    row->info.width = 200;
    row->info.height = 40;
    context.beginLayout(row);
    // x is declared, then y, then x again as another type; the build order is expected to drop the
    // old x and hold the replacement where it was declared again, after y.
    Declare(context, "x").size(50, 20).build();
    Declare(context, "y").size(50, 20).build();
    Declare<OtherTestNode>(context, "x").size(70, 20).build();
    context.endLayout(row);
    context.end();

    UINode* replacement = context.findNode("x");
    ASSERT_EQ(context.currentBuildOrder().size(), 2u);
    EXPECT_EQ(context.currentBuildOrder()[0], context.findNode("y"));
    EXPECT_EQ(context.currentBuildOrder()[1], replacement);
    // The row places y first, then the replacement; the old node is gone from it.
    EXPECT_FLOAT_EQ(context.findNode("y")->primitive.x, 0.0f);
    // y is 50 wide, so the row places the replacement at x 50, with its new width of 70.
    EXPECT_FLOAT_EQ(replacement->primitive.x, 50.0f);
    EXPECT_FLOAT_EQ(replacement->primitive.width, 70.0f);
    context.update();
    EXPECT_EQ(context.currentDrawOrder().size(), 2u);
}

// A node that reports its destruction, as a widget holding a callback whose
// release runs application code.
struct ReportingNode : UINode {
    static constexpr const char* TypeName = "ReportingNode";
    ReportingNode(std::string id) : UINode(std::move(id)) {}
    ~ReportingNode() override {
        if (onDestroy) onDestroy();
    }
    const char* typeName() const override { return TypeName; }
    void update() override {}
    void draw() override {}
    void resetDefaults() override {}
    std::function<void()> onDestroy;
};

TEST(Registry, DeclarationsAreAcceptedOnlyDuringAPassOnItsThreadOutsideAnotherDeclaration) {
    UIContext context;
    // A non-null result names why a declaration would be refused; null means declarations are
    // accepted right now.
    EXPECT_NE(context.declarationRefusal(), nullptr) << "before the first pass";
    context.begin("");
    EXPECT_EQ(context.declarationRefusal(), nullptr);
    {
        // The scope marks a declaration in progress, so a nested declaration is refused until the
        // scope closes.
        const UIContext::DeclarationScope scope(context);
        EXPECT_NE(context.declarationRefusal(), nullptr) << "inside another declaration";
    }
    EXPECT_EQ(context.declarationRefusal(), nullptr);
    const char* fromOtherThread = nullptr;
    // Even during a pass, a thread other than the one that began it gets a refusal.
    std::thread([&] { fromOtherThread = context.declarationRefusal(); }).join();
    EXPECT_NE(fromOtherThread, nullptr);
    context.end();
    EXPECT_NE(context.declarationRefusal(), nullptr) << "after the pass (widget callbacks run then)";
}

TEST(Registry, ReplacedNodeLivesUntilThePassEndsAndDiesWithDeclarationsRefused) {
    UIContext context;
    context.begin("");
    bool destroyed = false;
    const char* refusalWhileDestroyed = nullptr;
    ReportingNode& old = context.acquire<ReportingNode>("x");
    old.onDestroy = [&] {
        destroyed = true;
        refusalWhileDestroyed = context.declarationRefusal();
    };
    Declare(context, "x").size(10, 10).build();  // another type under the same id
    EXPECT_FALSE(destroyed) << "a builder may still hold the old node";
    // Replacing the node under its id keeps the old one as retired, so a builder that still points
    // at it stays valid until the pass ends.
    EXPECT_EQ(context.retiredNodeCount(), 1u);
    context.end();
    EXPECT_TRUE(destroyed);
    // The retired node is destroyed at end(), at a point where declarations are refused, so its
    // destructor cannot declare into the registry.
    EXPECT_NE(refusalWhileDestroyed, nullptr);
    EXPECT_EQ(context.retiredNodeCount(), 0u);
}

TEST(Registry, EvictedNodesDieAfterTheRegistryWalkWithDeclarationsRefused) {
    UIContext context;
    context.begin("");
    int destroyedCount = 0;
    bool refusedEveryTime = true;
    for (const char* id : {"a", "b", "c"}) {
        context.acquire<ReportingNode>(id).onDestroy = [&] {
            ++destroyedCount;
            refusedEveryTime = refusedEveryTime && context.declarationRefusal() != nullptr;
        };
    }
    context.end();
    // Build 1 declared the nodes; eviction comes at the start of build 122, inside these 122 empty
    // passes (builds 2 to 123).
    for (int build = 0; build < 122; ++build) {
        context.begin("");
        context.end();
    }
    EXPECT_EQ(destroyedCount, 3);
    // Every eviction happens after the registry walk with declarations refused, so a destructor
    // that ran application code could not change the registry under the walk.
    EXPECT_TRUE(refusedEveryTime);
    EXPECT_EQ(context.nodeCount(), 0u);
}

TEST(Registry, RepeatedDeclarationReusesTheNodeWithoutReset) {
    UIContext context;
    context.begin("");
    TestNode& first = context.acquire<TestNode>("x");
    TestNode::Builder(&context, first).opacity(0.5f).text("hello").build();
    TestNode& second = context.acquire<TestNode>("x");
    // A second acquire of the same id in the same build gives the same node without another reset,
    // so this builder adds its size on top of the first builder's opacity and text, and the build
    // order still lists the node once.
    TestNode::Builder(&context, second).size(80, 10).build();
    context.end();

    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.resets, 1);
    EXPECT_EQ(context.currentBuildOrder().size(), 1u);
    EXPECT_FLOAT_EQ(first.primitive.opacity, 0.5f);  // the second declaration applies on top
    EXPECT_EQ(first.text, "hello");
    EXPECT_FLOAT_EQ(first.primitive.width, 80.0f);
}

TEST(Registry, AcquireUniqueRefusesAnIdDeclaredInThisBuildAndChangesNothing) {
    UIContext context;
    BuildWith(context, {"x"});
    context.begin("");
    const char* earlierType = nullptr;
    // Succeeds because x was only declared in an earlier build; a second acquireUnique in this
    // build, of either type, returns null, reports the type of the earlier declaration and retires
    // or replaces nothing.
    TestNode* first = context.acquireUnique<TestNode>("x", earlierType);
    ASSERT_NE(first, nullptr) << "declared in an earlier build only";
    EXPECT_EQ(first, context.findNode("x"));
    TestNode::Builder(&context, *first).text("first").build();
    for (const bool sameType : {true, false}) {
        SCOPED_TRACE(sameType ? "same type" : "another type");
        const bool refused = sameType ? context.acquireUnique<TestNode>("x", earlierType) == nullptr
                                      : context.acquireUnique<OtherTestNode>("x", earlierType) == nullptr;
        EXPECT_TRUE(refused);
        EXPECT_STREQ(earlierType, TestNode::TypeName);
        EXPECT_EQ(context.findNode("x"), first);
        EXPECT_EQ(context.currentBuildOrder().size(), 1u);
        EXPECT_EQ(context.retiredNodeCount(), 0u);
    }
    context.end();
    EXPECT_EQ(first->text, "first");
}

TEST(Registry, AcquireResetsTheSignatureAndRecomposeRequestOfANewBuild) {
    UIContext context;
    context.begin("");
    TestNode& node = context.acquire<TestNode>("x");
    TestNode::Builder(&context, node).text("a").build();
    node.recomposeRequested = true;
    context.end();
    // Building fed the text into the content signature, so it differs from the seed.
    EXPECT_NE(node.contentSignature, kSignatureSeed);

    context.begin("");
    // The first acquire in a new build starts the node over: the signature goes back to the seed,
    // the recompose request is cleared, the reset count rises to 2 and the text is emptied.
    context.acquire<TestNode>("x");
    EXPECT_EQ(node.contentSignature, kSignatureSeed);
    EXPECT_FALSE(node.recomposeRequested);
    EXPECT_EQ(node.resets, 2);
    EXPECT_TRUE(node.text.empty());
}

TEST(Registry, EndRequestsRepaintOnlyWhenSomethingChanged) {
    UIContext context;
    ForgetRepaintRequests();
    BuildWith(context, {"a", "b"});
    // The first pass creates both nodes, which are dirty, so end() requests a frame.
    EXPECT_TRUE(State.requests.frameWanted());  // new nodes

    for (UINode* node : context.currentBuildOrder()) node->dirty = false;  // as drawing would
    ForgetRepaintRequests();
    BuildWith(context, {"a", "b"});
    // The same declarations with clean nodes change neither the structure nor any node, so no
    // frame is requested.
    EXPECT_FALSE(context.hasStructureChanged());
    EXPECT_FALSE(State.requests.frameWanted());

    context.begin("");
    Declare(context, "a").position(1, 2).size(30, 20).build();
    Declare(context, "b").position(1, 2).size(30, 20).opacity(0.5f).build();
    context.end();
    // Only b's opacity changed, so only b turns dirty, and that one dirty node is enough for a
    // request.
    EXPECT_TRUE(context.findNode("b")->dirty);
    EXPECT_FALSE(context.findNode("a")->dirty);
    EXPECT_TRUE(State.requests.frameWanted());
}

// Undeclared nodes are not drawn, so a node that drops out of the build must
// disappear from the screen, and one that comes back must reappear, even when
// no declared node changed (a pass triggered by pointer motion alone).
TEST(Registry, NodeLeavingOrRejoiningTheBuildInvalidatesItsLayer) {
    // repaint is expected both when b leaves the build and when it comes back; an invisible b
    // draws nothing, so neither event should ask for a frame.
    struct Case {
        const char* name;
        RenderLayer layer;
        bool visible;
        bool repaint;  // expected for both the departure and the return
    };
    const Case cases[] = {
        {"content", RenderLayer::Content, true, true},
        {"backdrop", RenderLayer::Backdrop, true, true},
        {"invisible", RenderLayer::Backdrop, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIContext context;
        auto declare = [&](bool withB) {
            context.begin("");
            Declare(context, "a").position(1, 2).size(30, 20).build();
            if (withB) Declare(context, "b").position(40, 2).size(30, 20).layer(c.layer).visible(c.visible).build();
            context.end();
            for (UINode* node : context.currentBuildOrder()) node->dirty = false;  // as drawing would
        };
        declare(true);
        ForgetRepaintRequests();

        // BackdropVersion is the renderer's counter for backdrop invalidation; it is expected to
        // move only when a visible backdrop node leaves or returns.
        const int backdropBefore = Gl.BackdropVersion;
        declare(false);
        EXPECT_EQ(State.requests.frameWanted(), c.repaint) << "leaving";
        EXPECT_EQ(Gl.BackdropVersion != backdropBefore, c.repaint && c.layer == RenderLayer::Backdrop) << "leaving";
        ForgetRepaintRequests();
        // A second pass without b must not ask again, so only the change in membership triggers
        // the request.
        declare(false);
        EXPECT_FALSE(State.requests.frameWanted()) << "still absent";

        UINode* b = context.findNode("b");
        ASSERT_NE(b, nullptr);
        context.begin("");
        Declare(context, "a").position(1, 2).size(30, 20).build();
        Declare(context, "b").position(40, 2).size(30, 20).layer(c.layer).visible(c.visible).build();
        EXPECT_FALSE(b->dirty) << "unchanged: its cached surface stays valid";
        const int backdropBeforeReturn = Gl.BackdropVersion;
        context.end();
        EXPECT_EQ(State.requests.frameWanted(), c.repaint) << "returning";
        EXPECT_EQ(Gl.BackdropVersion != backdropBeforeReturn, c.repaint && c.layer == RenderLayer::Backdrop)
            << "returning";
        ForgetRepaintRequests();
    }
}

// The same nodes in another order change what lies on top where they overlap, so a repaint is
// requested; the same order again requests nothing.
TEST(Registry, DeclaringTheSameNodesInAnotherOrderRequestsRepaint) {
    UIContext context;
    auto declare = [&](std::initializer_list<const char*> ids) {
        BuildWith(context, ids);
        for (UINode* node : context.currentBuildOrder()) node->dirty = false;
    };
    declare({"a", "b", "c"});
    ForgetRepaintRequests();
    declare({"a", "c", "b"});  // c now lies beneath b where they overlap
    EXPECT_TRUE(State.requests.frameWanted());
    ForgetRepaintRequests();
    declare({"a", "c", "b"});
    EXPECT_FALSE(State.requests.frameWanted());
}

TEST(Registry, DirtyCachedNodeWithoutPaintAreaDoesNotInvalidate) {
    UIContext context;
    BuildWith(context, {"x"});
    auto* node = static_cast<TestNode*>(context.findNode("x"));
    node->dirty = false;
    // A width of 0 gives the cached node no paint area, so turning it dirty below has nothing to
    // invalidate and asks for no frame.
    node->config.paintBoundsOverride = RectFrame{5, 5, 0, 20};
    ForgetRepaintRequests();

    context.begin("");
    Declare(context, "x").position(1, 2).size(30, 20).opacity(0.25f).build();
    context.end();
    EXPECT_TRUE(node->dirty);
    EXPECT_FALSE(State.requests.frameWanted());

    node->config.cached = false;  // a directly drawn node always invalidates its layer
    context.begin("");
    Declare(context, "x").position(1, 2).size(30, 20).opacity(0.75f).build();
    context.end();
    EXPECT_TRUE(State.requests.frameWanted());
}

// Only nodes that are visible and declared in the current build can ask for continuous updates; a
// node that is kept alive but not declared does not count, even with continuous set and visible
// restored.
TEST(Registry, ContinuousUpdateIsAskedOfVisibleDeclaredNodesOnly) {
    UIContext context;
    BuildWith(context, {"a", "b"});
    EXPECT_FALSE(context.wantsContinuousUpdate());

    auto* b = static_cast<TestNode*>(context.findNode("b"));
    b->config.continuous = true;
    EXPECT_TRUE(context.wantsContinuousUpdate());
    b->primitive.visible = false;
    EXPECT_FALSE(context.wantsContinuousUpdate());

    b->primitive.visible = true;
    BuildWith(context, {"a"});  // b lives on but is not part of this build
    EXPECT_FALSE(context.wantsContinuousUpdate());
}


}  // namespace
}  // namespace KAVRYN
