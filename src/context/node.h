// Node base class, the shared visual primitive and the builder contract.
//
// Nodes are long-lived: the UI context keeps one per id and re-declares it in
// every composition pass. A pass over one node runs: acquire -> resetDefaults()
// -> builder setters -> finalizeBuild (layout) -> commitPrimitive (change
// detection). Every frame afterwards update() handles input and animation and
// draw() paints with Renderer calls.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "context/layout_types.h"
#include "renderer/clip.h"
#include "style/types.h"

namespace KAVRYN {

class UIContext;
class UINode;

// Geometric and visual description shared by every widget.
struct UIPrimitive {
    float x = 0.0f, y = 0.0f;
    float width = 0.0f, height = 0.0f;
    float minWidth = 0.0f, minHeight = 0.0f;  // layout clamps when > 0
    float maxWidth = 0.0f, maxHeight = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float rotation = 0.0f;                        // degrees about the centre
    float translateX = 0.0f, translateY = 0.0f;  // draw-time only; hit area stays
    Anchor anchor = Anchor::TopLeft;
    float rounding = 0.0f;
    Color background{0, 0, 0, 0};
    RectGradient gradient;
    float borderWidth = 0.0f;
    Color borderColor{0, 0, 0, 0};
    float blur = 0.0f;
    UIShadow shadow;
    float opacity = 1.0f;
    bool visible = true;
    bool enabled = true;
    RenderLayer layer = RenderLayer::Content;
    int zIndex = 0;
    bool hasZIndex = false;
    // The viewport of the scroll areas around the node, set by the layout:
    // nothing of the node is drawn or hit outside it.
    ClipShape clip;
    // Keyboard focus: the place in the Tab order (> 0 comes first, in
    // ascending order; < 0 is never reached by Tab) and whether the node is
    // to take the focus when its declaration turns this on.
    int tabIndex = 0;
    bool focus = false;
};

// Change-detection tolerance for every float comparison.
constexpr float kChangeEpsilon = 1e-4f;

// FNV-1a seed of a node's content signature at the start of each build.
constexpr std::uint64_t kSignatureSeed = 0x14650fb0739d0383ull;

// ---- primitive helpers ----
RectFrame PrimitiveFrame(const UIPrimitive& primitive);  // position moved by the anchor
RectTransform MakeTransform(const UIPrimitive& primitive);
RectStyle MakeStyle(const UIPrimitive& primitive);
bool PrimitiveContains(const UIPrimitive& primitive, float px, float py);
// Whether the point is inside `frame` and the primitive may take input there
// (inside its clip, not under a blocking popup unless it is in the popup layer).
bool FrameContains(const UIPrimitive& primitive, const RectFrame& frame, float px, float py);

// ---- content signature (64-bit FNV-1a over name/value entries) ----
namespace Signature {
std::uint64_t FeedBytes(std::uint64_t hash, const void* data, std::size_t size);
std::uint64_t FeedName(std::uint64_t hash, const char* name);
std::uint64_t FeedValue(std::uint64_t hash, float value);
std::uint64_t FeedValue(std::uint64_t hash, int value);
std::uint64_t FeedValue(std::uint64_t hash, bool value);
std::uint64_t FeedValue(std::uint64_t hash, const Color& value);
std::uint64_t FeedValue(std::uint64_t hash, const std::string& value);
std::uint64_t FeedValue(std::uint64_t hash, const std::vector<std::string>& value);
// Encoded like a std::string; without it a literal would convert to bool.
std::uint64_t FeedValue(std::uint64_t hash, const char* value);
// Enumerations are encoded as their 32-bit value, like an int.
template <class E, std::enable_if_t<std::is_enum<E>::value, int> = 0>
std::uint64_t FeedValue(std::uint64_t hash, E value) {
    return FeedValue(hash, static_cast<int>(value));
}
}  // namespace Signature

// Ends a declaration: joins the innermost open layout, or commits the node at
// its own position when no layout is open. Defined by the UI context.
void finalizeBuild(UIContext& context, UINode& node, const LayoutBuildInfo& info);

class UINode {
public:
    explicit UINode(std::string nodeId) : id(std::move(nodeId)) {}
    virtual ~UINode() = default;

    UINode(const UINode&) = delete;
    UINode& operator=(const UINode&) = delete;

    virtual RectFrame paintBounds() const;
    virtual RectFrame layoutBounds() const;
    virtual bool wantsContinuousUpdate() const { return false; }
    virtual bool usesCachedSurface() const { return true; }
    virtual bool blocksUnderlyingInput() const { return false; }
    // Called before update() in a frame whose mouse press a node above
    // consumed, so this node cannot see it: a focused node loses its focus.
    virtual void pressTakenAbove() {}
    virtual const char* typeName() const = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
    virtual void resetDefaults() = 0;
    // The caret of a node that edits text and has the keyboard focus, so a
    // scroll area around it can keep it in view.
    virtual bool focusedCaretBounds(RectFrame& out) const { return false; }

    // ---- pointer and keyboard focus ----
    // Where the node takes the pointer and the focus ring goes round it.
    virtual RectFrame hitFrame() const { return PrimitiveFrame(primitive); }
    bool containsPointer(float px, float py) const { return FrameContains(primitive, hitFrame(), px, py); }
    // Whether the pointer can hit the node: the context looks for the
    // topmost such node under the pointer, and the nodes beneath it are
    // covered (see click_behavior.h).
    virtual bool takesPointer() const { return true; }
    // Whether Tab may move the keyboard focus here (while it is enabled).
    virtual bool focusable() const { return false; }
    // Whether the node, holding the focus, uses this key with these
    // modifiers (input/key_names.h) itself, so that no shortcut takes it.
    virtual bool ownsKey(int key, unsigned modifiers) const { return false; }
    // Whether the context draws its focus ring around the focused node.
    virtual bool showsFocusRing() const { return true; }
    // The context gives or takes the keyboard focus.
    virtual void setFocus(bool focused) { hasFocus = focused; }

    // Marks the node dirty when its primitive, content signature or commit
    // state changed since the last commit, then records the new state.
    void commitPrimitive();

    // Widget-specific setters call this with their member name and value.
    template <class T>
    void feedSignature(const char* name, const T& value) {
        contentSignature = Signature::FeedValue(Signature::FeedName(contentSignature, name), value);
    }

    // Sets `dirty` and invalidates this node's layer: the repaint convention
    // for any change of appearance inside update().
    void markDirty();

    static bool ColorEq(const Color& a, const Color& b, float eps);
    static bool GradientEq(const RectGradient& a, const RectGradient& b, float eps);
    static bool ShadowEq(const UIShadow& a, const UIShadow& b, float eps);
    static bool PrimitiveEq(const UIPrimitive& a, const UIPrimitive& b, float eps);

    UIPrimitive primitive;
    std::string id;
    std::uint64_t lastSeenBuild = 0;
    std::uint64_t contentSignature = kSignatureSeed;
    std::uint64_t committedSignature = 0;
    UIPrimitive committedPrimitive;
    bool hasCommitted = false;
    bool dirty = false;
    bool recomposeRequested = false;
    bool hasFocus = false;        // the keyboard focus, given by the context
    bool pointerCovered = false;  // this frame the pointer hits a node above
    bool focusRequested = false;  // set in update(): a press gave the node the focus
    bool focusDeclared = false;   // primitive.focus of the last update
};

// The common property setters shared by every widget builder: the fifteen
// of the primitive and the two of the keyboard focus.
// `Derived` is the concrete builder, so chained calls keep its own setters.
template <class Node, class Derived>
class NodeBuilderBase {
public:
    NodeBuilderBase(UIContext* context, Node& node) : context_(context), node_(&node) {}

    Derived& position(float x, float y) {
        node_->primitive.x = x;
        node_->primitive.y = y;
        info_.hasX = info_.hasY = true;
        info_.x = x;
        info_.y = y;
        return self();
    }
    Derived& size(float width, float height) {
        node_->primitive.width = width;
        node_->primitive.height = height;
        info_.hasWidth = info_.hasHeight = true;
        info_.width = width;
        info_.height = height;
        return self();
    }
    Derived& background(const Color& color) { node_->primitive.background = color; return self(); }
    Derived& rounding(float value) { node_->primitive.rounding = value; return self(); }
    Derived& border(float width, const Color& color) {
        node_->primitive.borderWidth = width;
        node_->primitive.borderColor = color;
        return self();
    }
    // (blur, offsetY, colour): offsetX is left as resetDefaults() gave it.
    Derived& shadow(float blur, float offsetY, const Color& color) {
        node_->primitive.shadow.blur = blur;
        node_->primitive.shadow.offsetY = offsetY;
        node_->primitive.shadow.color = color;
        return self();
    }
    Derived& shadow(float blur, float offsetX, float offsetY, const Color& color) {
        node_->primitive.shadow = UIShadow{blur, offsetX, offsetY, color};
        return self();
    }
    Derived& opacity(float value) {
        node_->primitive.opacity = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        return self();
    }
    Derived& visible(bool value) { node_->primitive.visible = value; return self(); }
    Derived& enabled(bool value) { node_->primitive.enabled = value; return self(); }
    Derived& flex(float value) { info_.flex = value > 0.0f ? value : 0.0f; return self(); }
    Derived& margin(float left, float top, float right, float bottom) {
        info_.marginLeft = left > 0.0f ? left : 0.0f;
        info_.marginTop = top > 0.0f ? top : 0.0f;
        info_.marginRight = right > 0.0f ? right : 0.0f;
        info_.marginBottom = bottom > 0.0f ? bottom : 0.0f;
        return self();
    }
    Derived& anchor(Anchor value) { node_->primitive.anchor = value; return self(); }
    Derived& zIndex(int value) {
        node_->primitive.zIndex = value;
        node_->primitive.hasZIndex = true;
        return self();
    }
    Derived& layer(RenderLayer value) { node_->primitive.layer = value; return self(); }
    Derived& blur(float value) { node_->primitive.blur = value; return self(); }
    Derived& tabIndex(int value) { node_->primitive.tabIndex = value; return self(); }
    Derived& focus(bool value) { node_->primitive.focus = value; return self(); }

    void build() { finalizeBuild(*context_, *node_, info_); }

    Node& node() { return *node_; }
    const LayoutBuildInfo& info() const { return info_; }

protected:
    Derived& self() { return static_cast<Derived&>(*this); }

    UIContext* context_;
    Node* node_;
    LayoutBuildInfo info_{};
};

}  // namespace KAVRYN
