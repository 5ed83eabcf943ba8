// Flex layout: fixtures of declared rows/columns and the frames they must give.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/ui_context.h"
#include "support/test_node.h"

namespace KAVRYN {
namespace {

using Testing::Declare;
using Testing::TestNode;

// Frames come from float arithmetic, so they are compared within this tolerance.
constexpr float kTolerance = 1e-4f;

// The properties the layout bindings write into a fresh layout.
struct LayoutProps {
    FlexDirection direction = FlexDirection::Row;
    LayoutBuildInfo info{};
    float gap = 0.0f;
    float padLeft = 0.0f, padTop = 0.0f, padRight = 0.0f, padBottom = 0.0f;
    MainAxisAlignment justify = MainAxisAlignment::Start;
    CrossAxisAlignment align = CrossAxisAlignment::Auto;

    LayoutProps& at(float x, float y) {
        // Setting x and y marks both as given; a layout declared without at() leaves them unset.
        info.hasX = info.hasY = true;
        info.x = x;
        info.y = y;
        return *this;
    }
    // A layout declared without size() leaves hasWidth and hasHeight false; the
    // OutermostRowWithoutSize and NestedLayout cases show what an unsized layout gets.
    LayoutProps& size(float width, float height) {
        info.hasWidth = info.hasHeight = true;
        info.width = width;
        info.height = height;
        return *this;
    }
    LayoutProps& margin(float left, float top, float right, float bottom) {
        info.marginLeft = left;
        info.marginTop = top;
        info.marginRight = right;
        info.marginBottom = bottom;
        return *this;
    }
    LayoutProps& withGap(float value) {
        gap = value;
        return *this;
    }
    LayoutProps& padding(float left, float top, float right, float bottom) {
        padLeft = left;
        padTop = top;
        padRight = right;
        padBottom = bottom;
        return *this;
    }
    LayoutProps& justifyContent(MainAxisAlignment value) {
        justify = value;
        return *this;
    }
    LayoutProps& alignItems(CrossAxisAlignment value) {
        align = value;
        return *this;
    }
};

LayoutProps Row() { return LayoutProps{}; }
// Column differs from Row only in direction; every other field keeps its default.
LayoutProps Column() {
    LayoutProps props;
    props.direction = FlexDirection::Column;
    return props;
}

// Declares a layout and its children in the order the bindings use.
void Layout(UIContext& context, const LayoutProps& props, const std::function<void()>& children) {
    UIContext::LayoutState* state = context.createLayout(props.direction);
    // All properties are written before beginLayout, because opening a nested layout copies its
    // info into the parent (see NestedLayoutJoinsParentWithInfoCopiedWhenOpened); a later change
    // would not count.
    state->info = props.info;
    state->gap = props.gap;
    state->paddingLeft = props.padLeft;
    state->paddingTop = props.padTop;
    state->paddingRight = props.padRight;
    state->paddingBottom = props.padBottom;
    state->justifyContent = props.justify;
    state->alignItems = props.align;
    context.beginLayout(state);
    children();
    // Closing the outermost layout is what positions its nodes; nested ones wait for it.
    context.endLayout(state);
}

struct ExpectedFrame {
    std::string id;
    RectFrame frame;  // the node's primitive x, y, width, height after layout
};

struct LayoutCase {
    const char* name;
    std::function<void(UIContext&)> declare;
    std::vector<ExpectedFrame> expected;
};

const std::vector<LayoutCase>& LayoutCases() {
    // Built once and kept, since ValuesIn and the name generator below both read this vector.
    static const std::vector<LayoutCase> cases = {
        {"FixedAndFlexibleChildrenShareRowWithGap",
         [](UIContext& c) {
             // Children with no cross size stretch to the row's 60 px height; a has 20 px and is
             // centred at 30 + (60 - 20) / 2 = 50.
             Layout(c, Row().at(20, 30).size(400, 60).withGap(10), [&] {
                 Declare(c, "a").size(100, 20).build();
                 Declare(c, "b").flex(1).build();
                 Declare(c, "c").flex(3).build();
             });
         },
         // freeSpace 400 - 100 - 2 * 10 = 280 shared 1:3; x relative to contentX is 0, 110, 190.
         {{"a", {20, 50, 100, 20}}, {"b", {130, 30, 70, 60}}, {"c", {210, 30, 210, 60}}}},

        {"OutermostRowWithoutSizeHasEmptyFrame",
         [](UIContext& c) {
             // With no size, the row has zero room both ways: content starts at 10 + 4 = 14, b
             // gets no width, and a's natural height is cut to 0.
             Layout(c, Row().at(10, 5).padding(4, 0, 0, 0), [&] {
                 Declare(c, "a").primitiveSize(50, 30).build();
                 Declare(c, "b").flex(1).build();
                 // c keeps its explicit 20 x 20 and is not pushed above the row: it stays at y 5.
                 Declare(c, "c").size(20, 20).build();
             });
         },
         {{"a", {14, 5, 50, 0}}, {"b", {64, 5, 0, 0}}, {"c", {64, 5, 20, 20}}}},

        {"NestedLayoutWithoutSizeIsEmptyAlongAndStretchedAcross",
         [](UIContext& c) {
             // Content spans x 10 to 290 and y 10 to 90, so a is centred at 10 + (80 - 50) / 2 =
             // 25 and the column starts at x 10 + 50 + 5 = 65.
             Layout(c, Row().size(300, 100).padding(10, 10, 10, 10).withGap(5), [&] {
                 Declare(c, "a").size(50, 50).build();
                 Layout(c, Column().margin(0, 5, 0, 15), [&] {
                     // The column is zero wide, so p's natural width is cut to 0, while q keeps
                     // its explicit 30 and starts at y 15 + 20 = 35.
                     Declare(c, "p").primitiveSize(80, 20).build();
                     Declare(c, "q").size(30, 10).build();
                 });
                 // b follows the zero-wide column at 65 + 0 + 5 = 70, centred at 10 + (80 - 40) /
                 // 2 = 30.
                 Declare(c, "b").size(40, 40).build();
             });
         },
         // The column gets {65, 15, 0, 60}: zero wide, 80 - 5 - 15 high.
         {{"a", {10, 25, 50, 50}}, {"p", {65, 15, 0, 20}}, {"q", {65, 35, 30, 10}}, {"b", {70, 30, 40, 40}}}},

        {"JustifyEndPutsSingleChildFlushWithContentEnd",
         [](UIContext& c) {
             // The right padding moves the end to 190, so a starts at 190 - 50 = 140, centred down
             // to y 10.
             Layout(c, Row().size(200, 40).padding(0, 0, 10, 0).justifyContent(MainAxisAlignment::End),
                    [&] { Declare(c, "a").size(50, 20).build(); });
         },
         {{"a", {140, 10, 50, 20}}}},

        {"JustifyCenterSplitsLeftoverInColumn",
         [](UIContext& c) {
             // Children and gap take 40 + 10 + 60 = 110 of 200; half the leftover 90 puts a at y
             // 45 and b at 45 + 40 + 10 = 95.
             Layout(c, Column().at(300, 0).size(100, 200).withGap(10).justifyContent(MainAxisAlignment::Center),
                    [&] {
                        Declare(c, "a").size(20, 40).build();
                        Declare(c, "b").size(20, 60).build();
                    });
         },
         {{"a", {300, 45, 20, 40}}, {"b", {300, 95, 20, 60}}}},

        {"CrossAlignmentAutoCentresOnlyInRows",
         [](UIContext& c) {
             const CrossAxisAlignment aligns[] = {CrossAxisAlignment::Auto, CrossAxisAlignment::Start,
                                                  CrossAxisAlignment::Center, CrossAxisAlignment::End};
             for (int i = 0; i < 4; ++i) {
                 // In 80 px rows a 40 px child lands 20 down for Auto and Center, 0 for Start and
                 // 40 for End, added to each row's top at 100 * i.
                 Layout(c, Row().at(0, 100.0f * i).size(200, 80).alignItems(aligns[i]),
                        [&] { Declare(c, "row" + std::to_string(i)).size(30, 40).build(); });
             }
             // In a column Auto acts as Start, so the child stays at x 300; the explicit Center
             // gives 400 + (80 - 40) / 2 = 420.
             Layout(c, Column().at(300, 0).size(80, 200),
                    [&] { Declare(c, "autoColumn").size(40, 30).build(); });
             Layout(c, Column().at(400, 0).size(80, 200).alignItems(CrossAxisAlignment::Center),
                    [&] { Declare(c, "centreColumn").size(40, 30).build(); });
         },
         {{"row0", {0, 20, 30, 40}},
          {"row1", {0, 100, 30, 40}},
          {"row2", {0, 220, 30, 40}},
          {"row3", {0, 340, 30, 40}},
          {"autoColumn", {300, 0, 40, 30}},
          {"centreColumn", {420, 0, 40, 30}}}},

        {"ExplicitCrossSizeMayExceedSlotNaturalSizeMayNot",
         [](UIContext& c) {
             // Padding leaves 40 px across, starting at y 5.
             Layout(c, Row().size(200, 50).padding(0, 5, 0, 5), [&] {
                 // The explicit height of 70 is kept and starts at the content top rather than
                 // being centred upward.
                 Declare(c, "explicit").size(30, 70).build();
                 // Margins leave a 40 - 4 - 6 = 30 px slot, so the natural 70 is cut to 30,
                 // starting at 5 + 4 = 9.
                 Declare(c, "natural").primitiveSize(30, 70).margin(0, 4, 0, 6).build();
             });
         },
         {{"explicit", {0, 5, 30, 70}}, {"natural", {30, 9, 30, 30}}}},

        {"ColumnStretchesNodesWhateverTheirDefaultWidth",
         [](UIContext& c) {
             // Across there is 200 - 10 - 10 - 5 - 15 = 160 px, starting at 10 + 5 = 15, whatever
             // the primitive width.
             Layout(c, Column().size(200, 300).padding(10, 10, 10, 10),
                    [&] { Declare(c, "a").primitiveSize(50, 30).margin(5, 0, 15, 0).build(); });
         },
         {{"a", {15, 10, 160, 30}}}},

        {"MinAndMaxClampsDoNotMoveSiblings",
         [](UIContext& c) {
             Layout(c, Row().size(300, 50), [&] {
                 // With no cross size, both flexible children are stretched to the row's 50 px
                 // height.
                 Declare(c, "grown").flex(1).minSize(200, 0).build();
                 Declare(c, "capped").flex(1).maxSize(50, 0).build();
                 // fixed starts after both 140 px slots at 280, centred at (50 - 20) / 2 = 15.
                 Declare(c, "fixed").size(20, 20).build();
             });
             Layout(c, Column().at(400, 0).size(100, 100),
                    [&] { Declare(c, "conflict").size(80, 20).minSize(100, 0).maxSize(60, 0).build(); });
         },
         // Slots are 140, 140 and 20; the clamped frames overlap. The maximum wins a conflict.
         {{"grown", {0, 0, 200, 50}},
          {"capped", {140, 0, 50, 50}},
          {"fixed", {280, 15, 20, 20}},
          {"conflict", {400, 0, 60, 20}}}},

        {"PositionOffsetMovesOnlyThatChild",
         [](UIContext& c) {
             Layout(c, Row().size(300, 40), [&] {
                 Declare(c, "a").size(50, 20).build();
                 // b's slot starts at 50 + 0 = 50 and its centred y is 10; the offset adds 5 to
                 // each, while c still starts at 100.
                 Declare(c, "b").size(50, 20).position(5, 5).build();
                 Declare(c, "c").size(50, 20).build();
             });
         },
         {{"a", {0, 10, 50, 20}}, {"b", {55, 15, 50, 20}}, {"c", {100, 10, 50, 20}}}},

        {"MarginsReduceFreeSpaceForAllFlexibleChildren",
         [](UIContext& c) {
             Layout(c, Row().size(300, 60), [&] {
                 // Margins take 20 px, leaving 280 shared 140 each; a starts at 10 with height 60
                 // - 5 - 5 = 50, and b at 10 + 140 + 10 = 160.
                 Declare(c, "a").flex(1).margin(10, 5, 10, 5).build();
                 Declare(c, "b").flex(1).build();
             });
         },
         {{"a", {10, 5, 140, 50}}, {"b", {160, 0, 140, 60}}}},

        {"OverflowingFixedChildrenLeaveNothingToJustify",
         [](UIContext& c) {
             // Fixed widths of 80 + 60 exceed the 100 px row, so b gets no width, End shifts
             // nothing, and c reaches past the row's end.
             Layout(c, Row().size(100, 20).justifyContent(MainAxisAlignment::End), [&] {
                 Declare(c, "a").size(80, 20).build();
                 Declare(c, "b").flex(1).build();
                 Declare(c, "c").size(60, 20).build();
             });
         },
         {{"a", {0, 0, 80, 20}}, {"b", {80, 0, 0, 20}}, {"c", {80, 0, 60, 20}}}},

        {"OutOfRangeAlignmentsActAsStart",
         [](UIContext& c) {
             // Auto would centre a at y 20 in this row; the out-of-range value leaves it at 0
             // instead.
             Layout(c,
                    Row().size(200, 80).justifyContent(static_cast<MainAxisAlignment>(7)).alignItems(
                        static_cast<CrossAxisAlignment>(9)),
                    [&] { Declare(c, "a").size(50, 40).build(); });
             Layout(c,
                    Column().at(300, 0).size(100, 100).justifyContent(static_cast<MainAxisAlignment>(-1)).alignItems(
                        static_cast<CrossAxisAlignment>(42)),
                    [&] { Declare(c, "b").size(20, 20).build(); });
         },
         {{"a", {0, 0, 50, 40}}, {"b", {300, 0, 20, 20}}}},

        {"OffsetVisibleBoxLandsOnTheFrame",
         [](UIContext& c) {
             Layout(c, Row().size(200, 50), [&] {
                 // builder.node() reaches the node before build(), so the offset is in place when
                 // the layout places it.
                 auto builder = Declare(c, "a");
                 builder.node().config.layoutBoxOffset = {6, -2};
                 builder.size(40, 20).build();
             });
         },
         // Frame {0, 15, 40, 20}; the origin moves so that the box starts at its corner.
         {{"a", {-6, 17, 40, 20}}}},
    };
    return cases;
}

class LayoutFixture : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutFixture, ResolvesExpectedFrames) {
    const LayoutCase& layoutCase = GetParam();
    // Each case gets its own context, so no node or layout from another case can affect its
    // frames.
    UIContext context;
    context.begin("");
    layoutCase.declare(context);
    context.end();

    // Zero means every Layout call in the case closed what it opened.
    EXPECT_EQ(context.openLayoutCount(), 0u);
    for (const ExpectedFrame& expected : layoutCase.expected) {
        SCOPED_TRACE(expected.id);
        const UINode* node = context.findNode(expected.id);
        ASSERT_NE(node, nullptr);
        // Checks the node was placed by the layout, not merely declared.
        EXPECT_TRUE(node->hasCommitted);
        EXPECT_NEAR(node->primitive.x, expected.frame.x, kTolerance);
        EXPECT_NEAR(node->primitive.y, expected.frame.y, kTolerance);
        EXPECT_NEAR(node->primitive.width, expected.frame.width, kTolerance);
        EXPECT_NEAR(node->primitive.height, expected.frame.height, kTolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LayoutFixture, ::testing::ValuesIn(LayoutCases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// ---- opening and closing ----

TEST(LayoutStack, EndLayoutIgnoresAnythingButTheInnermostOpenLayout) {
    UIContext context;
    context.begin("");
    // Ending a layout with nothing open changes nothing.
    context.endLayout(nullptr);
    UIContext::LayoutState* outer = context.createLayout(FlexDirection::Row);
    outer->info.hasWidth = outer->info.hasHeight = true;
    outer->info.width = 100;
    outer->info.height = 40;
    context.endLayout(outer);  // not open yet
    EXPECT_EQ(context.openLayoutCount(), 0u);

    context.beginLayout(outer);
    UIContext::LayoutState* inner = context.createLayout(FlexDirection::Column);
    context.beginLayout(inner);
    TestNode& child = context.acquire<TestNode>("child");
    TestNode::Builder(&context, child).size(10, 10).build();

    // Only the innermost open layout can be closed; naming an outer one or null leaves both open.
    context.endLayout(outer);  // not innermost: ignored
    EXPECT_EQ(context.openLayoutCount(), 2u);
    context.endLayout(nullptr);
    EXPECT_EQ(context.openLayoutCount(), 2u);

    // Closing the inner layout pops it, but the child stays uncommitted until the outermost layout
    // closes.
    context.endLayout(inner);  // nested layouts wait for their outermost ancestor
    EXPECT_EQ(context.openLayoutCount(), 1u);
    EXPECT_FALSE(child.hasCommitted);

    context.endLayout(outer);
    EXPECT_EQ(context.openLayoutCount(), 0u);
    EXPECT_TRUE(child.hasCommitted);
    // The inner layout appears in the outer one as a single item that holds the layout and no
    // node.
    ASSERT_EQ(outer->items.size(), 1u);
    EXPECT_EQ(outer->items[0].layout, inner);
    EXPECT_EQ(outer->items[0].node, nullptr);
}

TEST(LayoutStack, NestedLayoutJoinsParentWithInfoCopiedWhenOpened) {
    UIContext context;
    context.begin("");
    UIContext::LayoutState* outer = context.createLayout(FlexDirection::Row);
    outer->info.hasWidth = outer->info.hasHeight = true;
    outer->info.width = 200;
    outer->info.height = 50;
    context.beginLayout(outer);
    UIContext::LayoutState* inner = context.createLayout(FlexDirection::Row);
    inner->info.flex = 1;
    context.beginLayout(inner);
    // The parent copied flex 1 when the inner layout opened, so the inner row still takes the full
    // 200 px and x, flex 1 inside it, fills that width.
    inner->info.flex = 0;  // too late: the parent kept its copy
    TestNode::Builder(&context, context.acquire<TestNode>("x")).flex(1).build();
    context.endLayout(inner);
    context.endLayout(outer);

    const UINode* node = context.findNode("x");
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->primitive.width, 200.0f);
}

TEST(LayoutStack, NodesOutsideLayoutsKeepTheirBuilderFrameAndCommitAtOnce) {
    UIContext context;
    context.begin("");
    TestNode& node = context.acquire<TestNode>("free");
    TestNode::Builder(&context, node).position(12, 34).size(56, 78).build();
    // With no layout open, the builder's frame is committed at once and the node is left dirty.
    EXPECT_TRUE(node.hasCommitted);
    EXPECT_TRUE(node.dirty);
    EXPECT_FLOAT_EQ(node.primitive.x, 12.0f);
    EXPECT_FLOAT_EQ(node.primitive.y, 34.0f);
    EXPECT_FLOAT_EQ(node.primitive.width, 56.0f);
    EXPECT_FLOAT_EQ(node.primitive.height, 78.0f);
}

TEST(LayoutStack, EmptyLayoutCommitsNothingAndLayoutsDieWithTheBuild) {
    UIContext context;
    context.begin("");
    UIContext::LayoutState* empty = context.createLayout(FlexDirection::Row);
    context.beginLayout(empty);
    context.endLayout(empty);
    UIContext::LayoutState* open = context.createLayout(FlexDirection::Row);
    context.beginLayout(open);  // left open by a broken compose function
    context.end();
    // end() leaves an unclosed layout on the stack until the next build.
    EXPECT_EQ(context.openLayoutCount(), 1u);

    context.begin("");
    // begin() discards layouts left open, so the next node commits on its own.
    EXPECT_EQ(context.openLayoutCount(), 0u);
    TestNode& node = context.acquire<TestNode>("after");
    TestNode::Builder(&context, node).build();
    EXPECT_TRUE(node.hasCommitted);  // no stale layout swallowed it
}

}  // namespace
}  // namespace KAVRYN
