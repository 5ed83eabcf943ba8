// What the widget builders store and fold into the content signature, and
// what resetDefaults() restores or keeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "widget_test_support.h"
#include "widgets/button.h"
#include "widgets/checkbox.h"
#include "widgets/label.h"
#include "widgets/panel.h"
#include "widgets/progress_bar.h"
#include "widgets/segmented_control.h"
#include "widgets/slider.h"
#include "widgets/switch.h"

namespace KAVRYN {
namespace {

// The signature a node must reach from the seed through (name, value) entries.
class ExpectedSignature {
public:
    // Folds one entry into the running hash: the name goes in first, then the value. Each call
    // returns the same object, so calls chain in the order the builder setters were made, and a
    // node that folds its entries in a different order fails the comparison.
    template <class T>
    ExpectedSignature& then(const char* name, const T& value) {
        hash_ = Signature::FeedValue(Signature::FeedName(hash_, name), value);
        return *this;
    }
    std::uint64_t value() const { return hash_; }

private:
    // Every expectation starts from the same seed that a node's content signature starts from, so
    // an empty chain is the signature of a node with nothing declared.
    std::uint64_t hash_ = kSignatureSeed;
};

// Checks the static TypeName constant and the instance typeName() against the same string, so the
// two cannot drift apart.
template <class Node>
void ExpectTypeName(const char* name) {
    // The constructor argument is only a name; it has no bearing on the type name.
    Node node{"x"};
    EXPECT_STREQ(Node::TypeName, name);
    EXPECT_STREQ(node.typeName(), name);
}

TEST(WidgetTypeNames, MatchTheClassNames) {
    ExpectTypeName<PanelNode>("PanelNode");
    ExpectTypeName<LabelNode>("LabelNode");
    ExpectTypeName<ButtonNode>("ButtonNode");
    ExpectTypeName<ProgressBarNode>("ProgressBarNode");
    ExpectTypeName<SliderNode>("SliderNode");
    ExpectTypeName<CheckboxNode>("CheckboxNode");
    ExpectTypeName<SwitchNode>("SwitchNode");
    ExpectTypeName<SegmentedControlNode>("SegmentedControlNode");
}

// Starts from defaults, so the node holds only what these three setters write.
TEST(WidgetBuilders, LabelSettersStoreAndSign) {
    LabelNode label{"label"};
    label.resetDefaults();
    // fontSize takes the integer 12, but the node stores it and signs it as the float 12.0f; the
    // expectation has to feed 12.0f, because feeding the int could hash differently.
    LabelNode::Builder(nullptr, label).text("Hi").fontSize(12).color(Color{1, 0, 0, 1});
    EXPECT_EQ(label.text, "Hi");
    EXPECT_EQ(label.fontSize, 12.0f);
    EXPECT_TRUE(label.color.set);
    EXPECT_EQ(label.contentSignature,
              ExpectedSignature().then("text", std::string("Hi")).then("fontSize", 12.0f).then("color", Color{1, 0, 0, 1})
                  .value());
}

TEST(WidgetBuilders, ButtonTextColourFeedsItsColourAndCallbacksNothing) {
    ButtonNode button{"button"};
    button.resetDefaults();
    // Six setters are called, but only five entries reach the signature.
    ButtonNode::Builder(nullptr, button)
        .text("OK")
        .fontSize(24)
        .style(ButtonStyle::Outline)
        .icon("*")
        .textColor(Color{0, 1, 0, 1})
        .onClick([] {});
    EXPECT_EQ(button.style, ButtonStyle::Outline);
    EXPECT_TRUE(button.textColor.set);
    // The callback is stored, yet the expected signature below has no entry for it, so setting a
    // callback leaves the signature unchanged.
    EXPECT_TRUE(static_cast<bool>(button.onClick));
    // ButtonStyle::Outline is folded in as the plain int 2.
    EXPECT_EQ(button.contentSignature, ExpectedSignature()
                                           .then("text", std::string("OK"))
                                           .then("fontSize", 24.0f)
                                           .then("style", 2)
                                           .then("icon", std::string("*"))
                                           .then("textColor", Color{0, 1, 0, 1})
                                           .value());
}

// These nodes are not reset first; their freshly constructed state serves as the starting point.
TEST(WidgetBuilders, ValueWidgetsSignTheirDeclaredValues) {
    SliderNode slider{"slider"};
    ProgressBarNode progress{"progress"};
    CheckboxNode box{"box"};
    SwitchNode toggle{"switch"};
    SegmentedControlNode segmented{"segmented"};
    // Only "value" is expected for the slider; the onChange handler adds nothing to the signature.
    SliderNode::Builder(nullptr, slider).value(0.5f).onChange([](float) {});
    // A value above 1 is accepted as given; the check below shows the builder does not clamp it.
    ProgressBarNode::Builder(nullptr, progress).value(1.7f);
    CheckboxNode::Builder(nullptr, box).checked(true).text("A").fontSize(16).onChange([](bool) {});
    SwitchNode::Builder(nullptr, toggle).checked(true).label("B").fontSize(16).onChange([](bool) {});
    // items enters the signature as one vector entry, not as one entry per string, and selected
    // enters as an int.
    SegmentedControlNode::Builder(nullptr, segmented).items({"x", "y"}).selected(1).fontSize(16).onChange([](int) {});

    EXPECT_EQ(slider.contentSignature, ExpectedSignature().then("value", 0.5f).value());
    EXPECT_EQ(progress.value, 1.7f) << "stored unclamped";
    EXPECT_EQ(progress.contentSignature, ExpectedSignature().then("value", 1.7f).value());
    EXPECT_EQ(box.contentSignature,
              ExpectedSignature().then("checked", true).then("text", std::string("A")).then("fontSize", 16.0f).value());
    EXPECT_EQ(toggle.contentSignature,
              ExpectedSignature().then("checked", true).then("label", std::string("B")).then("fontSize", 16.0f).value());
    EXPECT_EQ(segmented.contentSignature, ExpectedSignature()
                                              .then("items", std::vector<std::string>{"x", "y"})
                                              .then("selected", 1)
                                              .then("fontSize", 16.0f)
                                              .value());
}

// Declared properties and callbacks go back to their defaults; animation
// state is the widget's own and survives.
TEST(WidgetResetDefaults, RestoreDeclarationsAndKeepAnimationState) {
    ButtonNode button{"button"};
    ButtonNode::Builder(nullptr, button).text("x").style(ButtonStyle::Primary).textColor(Color{1, 0, 0, 1}).onClick(
        [] {});
    // hoverProgress is animation state; it is set here to show that the reset below leaves it
    // alone.
    button.hoverProgress = 0.5f;
    // primitive geometry is part of the declared defaults, so this rounding of 7 is expected to go
    // back to 0.
    button.primitive.rounding = 7;
    button.resetDefaults();
    EXPECT_TRUE(button.text.empty());
    EXPECT_EQ(button.style, ButtonStyle::Default);
    EXPECT_FALSE(button.textColor.set);
    EXPECT_FALSE(static_cast<bool>(button.onClick));
    EXPECT_EQ(button.primitive.rounding, 0.0f);
    // 120 by 40 is the button's default size after a reset.
    EXPECT_EQ(button.primitive.width, 120.0f);
    EXPECT_EQ(button.primitive.height, 40.0f);
    EXPECT_EQ(button.hoverProgress, 0.5f);

    SliderNode slider{"slider"};
    SliderNode::Builder(nullptr, slider).value(0.7f).onChange([](float) {});
    // Dragging is interaction state, so it survives the reset in the same way hoverProgress does.
    slider.dragging = true;
    slider.resetDefaults();
    EXPECT_EQ(slider.value, 0.0f);
    EXPECT_FALSE(static_cast<bool>(slider.onChange));
    EXPECT_TRUE(slider.dragging);
    EXPECT_EQ(slider.primitive.width, 300.0f);
    EXPECT_EQ(slider.primitive.height, 20.0f);

    SwitchNode toggle{"switch"};
    SwitchNode::Builder(nullptr, toggle).checked(true).label("x").fontSize(30).onChange([](bool) {});
    // toggleProgress is the switch's animation value; the reset restores fontSize 18 but keeps
    // this value.
    toggle.toggleProgress = 1.0f;
    toggle.resetDefaults();
    EXPECT_FALSE(toggle.checked);
    EXPECT_TRUE(toggle.label.empty());
    EXPECT_EQ(toggle.fontSize, 18.0f);
    EXPECT_FALSE(static_cast<bool>(toggle.onChange));
    EXPECT_EQ(toggle.toggleProgress, 1.0f);
    EXPECT_EQ(toggle.primitive.width, 46.0f);
    EXPECT_EQ(toggle.primitive.height, 24.0f);

    CheckboxNode box{"box"};
    CheckboxNode::Builder(nullptr, box).checked(true).text("x").onChange([](bool) {});
    // checkProgress is checked after the reset to show it is kept.
    box.checkProgress = 1.0f;
    box.resetDefaults();
    EXPECT_FALSE(box.checked);
    EXPECT_TRUE(box.text.empty());
    EXPECT_FALSE(static_cast<bool>(box.onChange));
    EXPECT_EQ(box.checkProgress, 1.0f);
    EXPECT_EQ(box.primitive.width, 22.0f);

    ProgressBarNode progress{"progress"};
    // No builder call is made here; the only state set is displayValue, which the reset keeps,
    // while the size returns to 300 by 15.
    progress.displayValue = 0.4f;
    progress.resetDefaults();
    EXPECT_EQ(progress.displayValue, 0.4f);
    EXPECT_EQ(progress.primitive.width, 300.0f);
    EXPECT_EQ(progress.primitive.height, 15.0f);

    SegmentedControlNode segmented{"segmented"};
    SegmentedControlNode::Builder(nullptr, segmented).items({"a", "b"}).selected(1).onChange([](int) {});
    // indicatorPosition belongs to the animation, so it stays at 1 while items, selected and
    // fontSize return to their defaults.
    segmented.indicatorPosition = 1.0f;
    segmented.resetDefaults();
    EXPECT_TRUE(segmented.items.empty());
    EXPECT_EQ(segmented.selected, 0);
    EXPECT_EQ(segmented.fontSize, 20.0f);
    EXPECT_FALSE(static_cast<bool>(segmented.onChange));
    EXPECT_EQ(segmented.indicatorPosition, 1.0f);
    EXPECT_EQ(segmented.primitive.height, 35.0f);
}

}  // namespace
}  // namespace KAVRYN
