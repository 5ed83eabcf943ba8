// Node base: frames and anchors, styles, hit testing, tolerant comparisons,
// the content signature and change detection.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/node.h"
#include "context/ui_context.h"
#include "input/state.h"
#include "support/test_node.h"
#include "widgets/button_style.h"

namespace KAVRYN {
namespace {

using Testing::Declare;
using Testing::TestNode;

// Absolute tolerance for the paint-bounds checks below, whose values come from adding the frame,
// the shadow offset and the shadow blur in floats.
constexpr float kTolerance = 1e-5f;

// Sets the logical window size for one test and restores it afterwards.
class WindowSize {
public:
    // The screen size lives in the global State shared by every test in the process, so the
    // constructor saves the old size before overwriting it and the destructor puts it back;
    // otherwise an anchored frame in a later test would move against this test's window.
    WindowSize(float width, float height) : width_(State.screenWidth), height_(State.screenHeight) {
        State.screenWidth = width;
        State.screenHeight = height;
    }
    // Runs on every way out of the test body, including the early return of a failed ASSERT, so
    // the borrowed size is restored even then.
    ~WindowSize() {
        State.screenWidth = width_;
        State.screenHeight = height_;
    }

private:
    float width_, height_;
};

// Sets only position and size; every other field keeps the UIPrimitive defaults, which the anchor,
// hit-test and comparison cases rely on.
UIPrimitive Box(float x, float y, float width, float height) {
    UIPrimitive p;
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    return p;
}

// ---- frames and anchors ----

TEST(PrimitiveFrame, AnchorMovesThePositionAgainstTheWindow) {
    // 800 x 600 makes the expected offsets easy to work out: the free space is 800 - 100 = 700
    // across and 600 - 40 = 560 down, and half of each is the centre offset.
    const WindowSize window(800, 600);
    struct Case {
        int anchor;
        float x, y;
    };
    // A 100 x 40 node at (-10, -10): centre offsets 350 / 280, far offsets 700 / 560.
    const Case cases[] = {
        {0, -10, -10}, {1, 340, -10}, {2, 690, -10}, {3, -10, 270}, {4, 340, 270}, {5, 690, 270},
        {6, -10, 550}, {7, 340, 550}, {8, 690, 550}, {9, -10, -10}, {-1, -10, -10},
    };
    // Anchors 0 to 8 are read as a 3 x 3 grid, row by row, each adding 0, the half or the full
    // free space; anchor 5 is column 2, row 1, so (-10 + 700, -10 + 280) = (690, 270). The values
    // 9 and -1 lie outside the grid and are expected to leave the position unmoved, like anchor 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        UIPrimitive p = Box(-10, -10, 100, 40);
        p.anchor = static_cast<Anchor>(c.anchor);
        p.translateX = 7;  // draw-time only
        // A scale, like the translation, must not change the frame's width; the width check below
        // would catch it.
        p.scaleX = 3;
        const RectFrame frame = PrimitiveFrame(p);
        EXPECT_FLOAT_EQ(frame.x, c.x);
        EXPECT_FLOAT_EQ(frame.y, c.y);
        EXPECT_FLOAT_EQ(frame.width, 100);
        EXPECT_FLOAT_EQ(frame.height, 40);
    }
}

TEST(PrimitiveFrame, BaseBoundsCoverShadowAtTheAnchoredFrame) {
    const WindowSize window(800, 600);
    TestNode node("n");
    node.primitive = Box(-10, -10, 100, 40);
    node.primitive.anchor = Anchor::BottomRight;
    node.primitive.shadow = UIShadow{4, 0, 6, Color(0, 0, 0, 1)};
    // Frame {690, 550, 100, 40}; its copy moved by (0, 6), both grown by 2 x 4.
    const RectFrame paint = node.UINode::paintBounds();
    EXPECT_NEAR(paint.x, 682, kTolerance);
    EXPECT_NEAR(paint.y, 542, kTolerance);
    EXPECT_NEAR(paint.width, 116, kTolerance);
    EXPECT_NEAR(paint.height, 62, kTolerance);

    // Layout bounds are expected to hold only the size at the origin, ignoring the position, the
    // anchor and the shadow that paint bounds include.
    const RectFrame layout = node.UINode::layoutBounds();
    EXPECT_FLOAT_EQ(layout.x, 0);
    EXPECT_FLOAT_EQ(layout.y, 0);
    EXPECT_FLOAT_EQ(layout.width, 100);
    EXPECT_FLOAT_EQ(layout.height, 40);
}

// ---- style ----

TEST(MakeStyle, OpacityScalesEveryAlphaItDraws) {
    UIPrimitive p;
    p.background = Color(0.2f, 0.4f, 0.6f, 0.8f);
    p.shadow = UIShadow{3, 1, 2, Color(0.1f, 0.1f, 0.1f, 0.5f)};
    p.gradient.enabled = true;
    p.gradient.topLeft = Color(1, 0, 0, 1);
    p.gradient.bottomRight = Color(0, 0, 1, 0.5f);
    p.rounding = 6;
    p.blur = 0.2f;
    p.translateX = 1;
    p.translateY = 2;
    p.scaleX = 1.5f;
    p.scaleY = 0.5f;
    p.rotation = 45;

    // Opacity is expected to be clamped to 0..1 before it multiplies each alpha: 0.5 halves the
    // background's 0.8 to 0.4, 2 acts as 1 and leaves 0.8, and -1 acts as 0. Colour channels other
    // than alpha must stay untouched.
    const struct {
        float opacity, factor;
    } cases[] = {{0.5f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        p.opacity = c.opacity;
        const RectStyle style = MakeStyle(p);
        EXPECT_FLOAT_EQ(style.color.a, 0.8f * c.factor);
        EXPECT_FLOAT_EQ(style.color.g, 0.4f);
        EXPECT_FLOAT_EQ(style.gradient.topLeft.a, 1.0f * c.factor);
        // topRight is never set here, so its expected alpha of 1 is the default corner alpha times
        // the factor.
        EXPECT_FLOAT_EQ(style.gradient.topRight.a, 1.0f * c.factor);
        EXPECT_FLOAT_EQ(style.gradient.bottomRight.a, 0.5f * c.factor);
        EXPECT_FLOAT_EQ(style.gradient.bottomRight.b, 1.0f);
        EXPECT_FLOAT_EQ(style.shadowColor.a, 0.5f * c.factor);
    }
    // After the loop the opacity is still -1; the fields that carry no alpha are expected to be
    // copied as they are, whatever the opacity.
    const RectStyle style = MakeStyle(p);
    EXPECT_FLOAT_EQ(style.rounding, 6);
    EXPECT_FLOAT_EQ(style.blurAmount, 0.2f);
    EXPECT_FLOAT_EQ(style.shadowBlur, 3);
    EXPECT_FLOAT_EQ(style.shadowOffsetX, 1);
    EXPECT_FLOAT_EQ(style.shadowOffsetY, 2);
    EXPECT_FLOAT_EQ(style.transform.translateX, 1);
    EXPECT_FLOAT_EQ(style.transform.translateY, 2);
    EXPECT_FLOAT_EQ(style.transform.scaleX, 1.5f);
    EXPECT_FLOAT_EQ(style.transform.scaleY, 0.5f);
    EXPECT_FLOAT_EQ(style.transform.rotation, 45);
}

TEST(MakeStyle, DisabledGradientKeepsItsCornersUntouched) {
    UIPrimitive p;
    p.opacity = 0.25f;
    p.gradient.topLeft = Color(1, 0, 0, 0.8f);
    const RectStyle style = MakeStyle(p);
    EXPECT_FALSE(style.gradient.enabled);
    EXPECT_FLOAT_EQ(style.gradient.topLeft.a, 0.8f);
}

// ---- hit testing ----

TEST(PrimitiveContains, EdgesAreInsideAndTheAnchorMovesTheArea) {
    const WindowSize window(800, 600);
    // inputBlocked is global and the next test sets it, so it is cleared here rather than trusting
    // the order the tests run in.
    State.inputBlocked = false;
    UIPrimitive p = Box(10, 20, 100, 50);
    p.translateX = 500;  // does not move the hit area
    p.visible = false;   // nor do visibility and enabled state matter here
    p.enabled = false;
    // All four edges count as inside: (10, 20) is the top-left corner and (110, 70) is x + width,
    // y + height; a step of 0.01 past any edge falls outside.
    EXPECT_TRUE(PrimitiveContains(p, 10, 20));
    EXPECT_TRUE(PrimitiveContains(p, 110, 70));
    EXPECT_FALSE(PrimitiveContains(p, 110.01f, 40));
    EXPECT_FALSE(PrimitiveContains(p, 50, 70.01f));
    EXPECT_FALSE(PrimitiveContains(p, 9.99f, 40));

    p = Box(-10, -10, 100, 40);
    p.anchor = Anchor::BottomRight;
    // With BottomRight the area moves to 690..790 by 550..590, the same frame PrimitiveFrame
    // gives, so the old area near the origin no longer hits.
    EXPECT_TRUE(PrimitiveContains(p, 690, 550));
    EXPECT_TRUE(PrimitiveContains(p, 790, 590));
    EXPECT_FALSE(PrimitiveContains(p, 50, 10));
}

TEST(PrimitiveContains, BlockedInputReachesOnlyPopups) {
    UIPrimitive p = Box(0, 0, 100, 100);
    State.inputBlocked = true;
    // The layers are walked by their integer values 0 to 4; while input is blocked only value 3 is
    // expected to accept a point that lies inside.
    for (int layer = 0; layer <= 4; ++layer) {
        p.layer = static_cast<RenderLayer>(layer);
        EXPECT_EQ(PrimitiveContains(p, 50, 50), layer == 3) << "layer " << layer;
    }
    // Reset so later tests see input that is not blocked; an EXPECT failure does not leave the
    // test early, so this line always runs.
    State.inputBlocked = false;
}

// ---- tolerant comparisons ----

// Every float the change detection compares, as a way to nudge it.
const std::vector<std::pair<const char*, std::function<void(UIPrimitive&, float)>>>& FloatFields() {
    // Built once, on the first call, and handed out by reference; each lambda moves one field by
    // d, some by adding and some by subtracting.
    static const std::vector<std::pair<const char*, std::function<void(UIPrimitive&, float)>>> fields = {
        {"x", [](UIPrimitive& p, float d) { p.x += d; }},
        {"y", [](UIPrimitive& p, float d) { p.y += d; }},
        {"width", [](UIPrimitive& p, float d) { p.width += d; }},
        {"height", [](UIPrimitive& p, float d) { p.height += d; }},
        {"minWidth", [](UIPrimitive& p, float d) { p.minWidth += d; }},
        {"minHeight", [](UIPrimitive& p, float d) { p.minHeight += d; }},
        {"maxWidth", [](UIPrimitive& p, float d) { p.maxWidth += d; }},
        {"maxHeight", [](UIPrimitive& p, float d) { p.maxHeight += d; }},
        {"scaleX", [](UIPrimitive& p, float d) { p.scaleX += d; }},
        {"scaleY", [](UIPrimitive& p, float d) { p.scaleY += d; }},
        {"rotation", [](UIPrimitive& p, float d) { p.rotation += d; }},
        {"translateX", [](UIPrimitive& p, float d) { p.translateX += d; }},
        {"translateY", [](UIPrimitive& p, float d) { p.translateY += d; }},
        {"rounding", [](UIPrimitive& p, float d) { p.rounding += d; }},
        {"background.r", [](UIPrimitive& p, float d) { p.background.r += d; }},
        {"background.a", [](UIPrimitive& p, float d) { p.background.a += d; }},
        {"gradient.topLeft.g", [](UIPrimitive& p, float d) { p.gradient.topLeft.g -= d; }},
        {"gradient.topRight.b", [](UIPrimitive& p, float d) { p.gradient.topRight.b -= d; }},
        {"gradient.bottomLeft.a", [](UIPrimitive& p, float d) { p.gradient.bottomLeft.a -= d; }},
        {"gradient.bottomRight.r", [](UIPrimitive& p, float d) { p.gradient.bottomRight.r -= d; }},
        {"borderWidth", [](UIPrimitive& p, float d) { p.borderWidth += d; }},
        {"borderColor.g", [](UIPrimitive& p, float d) { p.borderColor.g += d; }},
        {"blur", [](UIPrimitive& p, float d) { p.blur += d; }},
        {"shadow.blur", [](UIPrimitive& p, float d) { p.shadow.blur += d; }},
        {"shadow.offsetX", [](UIPrimitive& p, float d) { p.shadow.offsetX += d; }},
        {"shadow.offsetY", [](UIPrimitive& p, float d) { p.shadow.offsetY += d; }},
        {"shadow.color.b", [](UIPrimitive& p, float d) { p.shadow.color.b += d; }},
        {"opacity", [](UIPrimitive& p, float d) { p.opacity -= d; }},
    };
    return fields;
}

// The two nudges bracket kChangeEpsilon: 2e-4 must count as a change with the changed primitive in
// either argument, and 5e-5 must not count at all.
TEST(PrimitiveEq, EachFloatDiffersBeyondTheToleranceOnly) {
    for (const auto& field : FloatFields()) {
        SCOPED_TRACE(field.first);
        UIPrimitive changed, barelyChanged;
        field.second(changed, 2e-4f);
        field.second(barelyChanged, 5e-5f);
        EXPECT_FALSE(UINode::PrimitiveEq(UIPrimitive{}, changed, kChangeEpsilon));
        EXPECT_FALSE(UINode::PrimitiveEq(changed, UIPrimitive{}, kChangeEpsilon));
        EXPECT_TRUE(UINode::PrimitiveEq(UIPrimitive{}, barelyChanged, kChangeEpsilon));
    }
}

// These fields take no tolerance: a single changed flag, enum or integer must make the primitives
// unequal.
TEST(PrimitiveEq, DiscreteFieldsMustMatchExactly) {
    const std::vector<std::pair<const char*, std::function<void(UIPrimitive&)>>> changes = {
        {"anchor", [](UIPrimitive& p) { p.anchor = Anchor::Center; }},
        {"gradient.enabled", [](UIPrimitive& p) { p.gradient.enabled = true; }},
        {"visible", [](UIPrimitive& p) { p.visible = false; }},
        {"enabled", [](UIPrimitive& p) { p.enabled = false; }},
        {"layer", [](UIPrimitive& p) { p.layer = RenderLayer::Popup; }},
        {"zIndex", [](UIPrimitive& p) { p.zIndex = 1; }},
        {"hasZIndex", [](UIPrimitive& p) { p.hasZIndex = true; }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.first);
        UIPrimitive changed;
        change.second(changed);
        EXPECT_FALSE(UINode::PrimitiveEq(UIPrimitive{}, changed, kChangeEpsilon));
    }
    // A zero tolerance still accepts two identical primitives, so the float comparisons treat a
    // difference equal to the tolerance as equal.
    EXPECT_TRUE(UINode::PrimitiveEq(UIPrimitive{}, UIPrimitive{}, 0.0f));
}

TEST(ToleranceComparisons, ColoursGradientsAndShadowsCompareEveryChannel) {
    const Color base(0.1f, 0.2f, 0.3f, 0.4f);
    // A pointer to member lets one loop nudge each channel in turn, so a channel left out of
    // ColorEq would fail its own iteration.
    for (float Color::*channel : {&Color::r, &Color::g, &Color::b, &Color::a}) {
        Color far = base, near = base;
        far.*channel += 2e-4f;
        near.*channel += 5e-5f;
        EXPECT_FALSE(UINode::ColorEq(base, far, kChangeEpsilon));
        EXPECT_TRUE(UINode::ColorEq(base, near, kChangeEpsilon));
        EXPECT_TRUE(UINode::ColorEq(base, far, 1e-3f));  // the caller's tolerance is used
    }

    RectGradient a, b;
    b.enabled = true;
    // The gradient's enabled flag is compared by itself, and the corners are compared even while
    // the gradient is disabled: one differing corner makes them unequal.
    EXPECT_FALSE(UINode::GradientEq(a, b, kChangeEpsilon));
    b.enabled = false;
    b.bottomLeft.r = 0.9f;
    EXPECT_FALSE(UINode::GradientEq(a, b, kChangeEpsilon));

    const UIShadow shadow{2, 3, 4, base};
    UIShadow other = shadow;
    other.color.a += 2e-4f;
    EXPECT_FALSE(UINode::ShadowEq(shadow, other, kChangeEpsilon));
    other = shadow;
    other.offsetX += 2e-4f;
    EXPECT_FALSE(UINode::ShadowEq(shadow, other, kChangeEpsilon));
    EXPECT_TRUE(UINode::ShadowEq(shadow, shadow, 0.0f));
}

// ---- content signature ----

constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ull;

// Takes the vector by value so a braced list of expected bytes can be passed in place; the result
// is the reference hash the encoders must reproduce.
std::uint64_t Bytes(std::uint64_t hash, std::vector<std::uint8_t> bytes) {
    return Signature::FeedBytes(hash, bytes.data(), bytes.size());
}

TEST(Signature, FeedBytesIsFnv1a64) {
    // Published FNV-1a 64-bit test vectors.
    EXPECT_EQ(Signature::FeedBytes(kFnvOffsetBasis, "", 0), kFnvOffsetBasis);
    EXPECT_EQ(Signature::FeedBytes(kFnvOffsetBasis, "a", 1), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Signature::FeedBytes(kFnvOffsetBasis, "foobar", 6), 0x85944171f73967e8ull);
    EXPECT_EQ(kSignatureSeed, 0x14650fb0739d0383ull);
}

// Each encoder is compared with feeding its expected raw bytes from the same start hash, so only
// the byte encoding is under test. Names and strings carry a length before their characters, and a
// vector of strings carries its count before each element; the empty string still adds its zero
// length, so {"a", ""} hashes differently from {"a"}.
TEST(Signature, EntriesAreEncodedLittleEndianWithLengthPrefixes) {
    const std::uint64_t h = kSignatureSeed;
    EXPECT_EQ(Signature::FeedName(h, "text"), Bytes(h, {4, 0, 0, 0, 0, 0, 0, 0, 't', 'e', 'x', 't'}));
    EXPECT_EQ(Signature::FeedValue(h, 1.0f), Bytes(h, {0x00, 0x00, 0x80, 0x3f}));
    EXPECT_EQ(Signature::FeedValue(h, -2), Bytes(h, {0xfe, 0xff, 0xff, 0xff}));
    EXPECT_EQ(Signature::FeedValue(h, true), Bytes(h, {1}));
    EXPECT_EQ(Signature::FeedValue(h, false), Bytes(h, {0}));
    EXPECT_EQ(Signature::FeedValue(h, Color(1.0f, 0.0f, -2.0f, 0.5f)),
              Bytes(h, {0, 0, 0x80, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0xc0, 0, 0, 0, 0x3f}));
    EXPECT_EQ(Signature::FeedValue(h, std::string("hi")), Bytes(h, {2, 0, 0, 0, 0, 0, 0, 0, 'h', 'i'}));
    EXPECT_EQ(Signature::FeedValue(h, std::vector<std::string>{"a", ""}),
              Bytes(h, {2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 'a', 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Signature, EnumsAndLiteralsEncodeLikeTheirValueTypes) {
    const std::uint64_t h = kSignatureSeed;
    // A string literal would otherwise be able to pick the bool overload, since a pointer converts
    // to bool without a user-defined conversion; the last check makes sure it encodes as a
    // std::string.
    EXPECT_EQ(Signature::FeedValue(h, ButtonStyle::Outline), Signature::FeedValue(h, 2));
    EXPECT_EQ(Signature::FeedValue(h, "hi"), Signature::FeedValue(h, std::string("hi")));
    EXPECT_NE(Signature::FeedValue(h, "hi"), Signature::FeedValue(h, true));
}

// ---- change detection through builds ----

class ChangeDetection : public ::testing::Test {
protected:
    // One whole pass that declares node "n" at (5, 6) with size 50 x 20 and lets the caller add
    // properties; the returned reference stays usable across passes because the registry keeps
    // giving back the same node for the same id.
    TestNode& declare(const std::function<void(TestNode::Builder&)>& properties) {
        context.begin("");
        auto builder = Declare(context, "n");
        builder.position(5, 6).size(50, 20);
        properties(builder);
        builder.build();
        context.end();
        return builder.node();
    }
    // Declares twice; true when the second declaration dirtied the node.
    bool dirtiedBy(const std::function<void(TestNode::Builder&)>& first,
                   const std::function<void(TestNode::Builder&)>& second) {
        // Clearing dirty stands in for drawing, so the result depends only on what the second pass
        // does.
        declare(first).dirty = false;
        return declare(second).dirty;
    }

    UIContext context;
};

TEST_F(ChangeDetection, NewNodeIsDirtyEvenWithDefaultValues) {
    context.begin("");
    TestNode& node = context.acquire<TestNode>("fresh");
    // Acquiring a node does not dirty it; the build() that commits its declaration does, and it
    // also sets hasCommitted.
    EXPECT_FALSE(node.dirty);
    TestNode::Builder(&context, node).build();
    EXPECT_TRUE(node.dirty);
    EXPECT_TRUE(node.hasCommitted);

    // Even when its signature happens to equal the (zero) committed one.
    TestNode bare("bare");
    bare.contentSignature = bare.committedSignature;
    bare.commitPrimitive();
    EXPECT_TRUE(bare.dirty);
}

TEST_F(ChangeDetection, OnlyChangesBeyondTheToleranceDirty) {
    auto same = [](TestNode::Builder& b) { b.opacity(1.0f).text("t").value(2); };
    EXPECT_FALSE(dirtiedBy(same, same));
    // An opacity change of 1e-3 passes the tolerance and dirties, while one of 5e-5 does not; a
    // value moved by the same 5e-5 still dirties, because widget values go into the content
    // signature, which compares bytes rather than using a tolerance.
    EXPECT_TRUE(dirtiedBy(same, [](TestNode::Builder& b) { b.opacity(0.999f).text("t").value(2); }));
    EXPECT_FALSE(dirtiedBy(same, [](TestNode::Builder& b) { b.opacity(0.99995f).text("t").value(2); }));
    EXPECT_TRUE(dirtiedBy(same, [](TestNode::Builder& b) { b.opacity(1.0f).text("u").value(2); }));
    EXPECT_TRUE(dirtiedBy(same, [](TestNode::Builder& b) { b.opacity(1.0f).text("t").value(2.00005f); }));
}

TEST_F(ChangeDetection, WidgetPropertiesInAnotherOrderDirtyOnce) {
    auto textFirst = [](TestNode::Builder& b) { b.text("t").value(2); };
    auto valueFirst = [](TestNode::Builder& b) { b.value(2).text("t"); };
    // The signature hashes properties in the order they are fed, so the same two properties in
    // another order give another signature; this dirties once, and repeating the new order then
    // leaves the node clean.
    const std::uint64_t before = declare(textFirst).contentSignature;
    EXPECT_TRUE(dirtiedBy(textFirst, valueFirst));
    EXPECT_NE(context.findNode("n")->contentSignature, before);
    EXPECT_FALSE(dirtiedBy(valueFirst, valueFirst));
}

TEST_F(ChangeDetection, CommitNeverClearsDirtAndAlwaysRecordsTheNewState) {
    // The first declaration creates the node and leaves it dirty; the identical second one must
    // not clear that, because no draw has happened between them.
    TestNode& node = declare([](TestNode::Builder& b) { b.text("t"); });
    ASSERT_TRUE(node.dirty);
    declare([](TestNode::Builder& b) { b.text("t"); });
    EXPECT_TRUE(node.dirty);  // only drawing clears it

    // A commit copies the current primitive and signature into their committed copies, whether or
    // not anything changed.
    node.primitive.x = 42;
    node.commitPrimitive();
    EXPECT_FLOAT_EQ(node.committedPrimitive.x, 42);
    EXPECT_EQ(node.committedSignature, node.contentSignature);
}

TEST_F(ChangeDetection, ThreeValueShadowFallsBackToTheResetOffsetX) {
    // The reset at the start of each declaration sets offsetX back to 0, so the three-value shadow
    // of the second pass does not inherit the 9 from the first pass.
    declare([](TestNode::Builder& b) { b.shadow(4, 9, 2, Color(0, 0, 0, 1)); });
    TestNode& node = declare([](TestNode::Builder& b) { b.shadow(4, 2, Color(0, 0, 0, 1)); });
    EXPECT_FLOAT_EQ(node.primitive.shadow.offsetX, 0);
    EXPECT_FLOAT_EQ(node.primitive.shadow.offsetY, 2);
    EXPECT_TRUE(node.dirty);
}

TEST(MarkDirty, SetsDirtyAndAsksForARepaint) {
    TestNode node("n");
    // Set to Chrome to show that a node outside the content layer also asks for a frame when it is
    // marked dirty.
    node.primitive.layer = RenderLayer::Chrome;
    State.requests.clear();
    node.markDirty();
    EXPECT_TRUE(node.dirty);
    EXPECT_TRUE(State.requests.frameWanted());
}

}  // namespace
}  // namespace KAVRYN
