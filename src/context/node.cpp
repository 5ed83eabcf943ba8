/*
 * Converts a node's primitive into an anchored window frame, a render style and a pointer hit
 * test, mixes typed values byte by byte into content signatures in the FNV-1a manner, and tracks
 * UINode changes. PrimitiveFrame resolves the anchor against the window size held in the global
 * input record, and both paintBounds and the hit test start from it. commitPrimitive compares the
 * primitive and the content signature with the last committed copy, within a tolerance, and sets
 * dirty only on a change. markDirty sets dirty unconditionally and also invalidates the node's
 * render layer.
 */
#include "context/node.h"

#include <cmath>
#include <cstring>

#include "input/state.h"
#include "renderer/renderer.h"

namespace KAVRYN {

namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

// Inclusive: a difference of exactly eps still counts as equal, while a NaN is never near
// anything.
bool Near(float a, float b, float eps) { return std::fabs(a - b) <= eps; }

// NaN fails both comparisons and passes through unchanged.
float ClampUnit(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

// Window-relative offset of an anchor for a node of size w x h.
Point2 AnchorOffset(Anchor anchor, float w, float h) {
    // E.g. a 1280 x 720 window and a 200 x 100 node give a centre of (540, 310) and a far corner
    // of (1080, 620); a node larger than the window gets negative offsets.
    const float centreX = State.screenWidth * 0.5f - w * 0.5f;
    const float centreY = State.screenHeight * 0.5f - h * 0.5f;
    const float farX = State.screenWidth - w;
    const float farY = State.screenHeight - h;
    switch (anchor) {
        case Anchor::TopLeft: return {0.0f, 0.0f};
        case Anchor::TopCenter: return {centreX, 0.0f};
        case Anchor::TopRight: return {farX, 0.0f};
        case Anchor::CenterLeft: return {0.0f, centreY};
        case Anchor::Center: return {centreX, centreY};
        case Anchor::CenterRight: return {farX, centreY};
        case Anchor::BottomLeft: return {0.0f, farY};
        case Anchor::BottomCenter: return {centreX, farY};
        case Anchor::BottomRight: return {farX, farY};
    }
    return {0.0f, 0.0f};  // values outside the enumeration add nothing
}

// The signature encodes every number little-endian whatever the host order.
std::uint64_t FeedLittleEndian(std::uint64_t hash, std::uint64_t value, int byteCount) {
    // Least significant byte first, so a value of 258 fed as two bytes feeds 2 and then 1 on any
    // host.
    for (int i = 0; i < byteCount; ++i) {
        hash ^= static_cast<std::uint8_t>(value >> (8 * i));
        hash *= kFnvPrime;
    }
    return hash;
}

std::uint64_t FeedSized(std::uint64_t hash, const char* data, std::size_t size) {
    // The length goes in first as eight bytes, so "ab" followed by "c" and "a" followed by "bc"
    // give different hashes.
    hash = FeedLittleEndian(hash, static_cast<std::uint64_t>(size), 8);
    return Signature::FeedBytes(hash, data, size);
}

}  // namespace

// ---- primitive helpers ----

RectFrame PrimitiveFrame(const UIPrimitive& p) {
    // The anchor point is added to x and y, so they act as offsets from it; the size is unchanged.
    const Point2 offset = AnchorOffset(p.anchor, p.width, p.height);
    return {p.x + offset.x, p.y + offset.y, p.width, p.height};
}

RectTransform MakeTransform(const UIPrimitive& p) {
    return {p.translateX, p.translateY, p.scaleX, p.scaleY, p.rotation};
}

RectStyle MakeStyle(const UIPrimitive& p) {
    // Opacity is clamped to 0..1, passed through ApplyOpacity for the background and shadow
    // colours, and multiplied into each gradient corner's alpha only when the gradient is enabled.
    const float opacity = ClampUnit(p.opacity);
    RectStyle style;
    style.color = ApplyOpacity(p.background, opacity);
    style.gradient = p.gradient;
    if (style.gradient.enabled) {
        style.gradient.topLeft.a *= opacity;
        style.gradient.topRight.a *= opacity;
        style.gradient.bottomLeft.a *= opacity;
        style.gradient.bottomRight.a *= opacity;
    }
    style.rounding = p.rounding;
    style.blurAmount = p.blur;
    style.shadowBlur = p.shadow.blur;
    style.shadowOffsetX = p.shadow.offsetX;
    style.shadowOffsetY = p.shadow.offsetY;
    style.shadowColor = ApplyOpacity(p.shadow.color, opacity);
    style.transform = MakeTransform(p);
    return style;
}

bool PrimitiveContains(const UIPrimitive& p, float px, float py) { return FrameContains(p, PrimitiveFrame(p), px, py); }

bool FrameContains(const UIPrimitive& p, const RectFrame& frame, float px, float py) {
    // While input is blocked only popup-layer primitives can be hit. All four edges are inclusive,
    // so a point on the right or bottom edge counts as inside.
    if (State.inputBlocked && p.layer != RenderLayer::Popup) return false;
    if (!ClipContains(p.clip, px, py)) return false;
    return px >= frame.x && px <= frame.x + frame.width && py >= frame.y && py <= frame.y + frame.height;
}

// ---- content signature ----

namespace Signature {

std::uint64_t FeedBytes(std::uint64_t hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Raw bytes in memory order; unlike the typed feeders, the result depends on the host layout
    // of the data.
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= kFnvPrime;
    }
    return hash;
}

std::uint64_t FeedName(std::uint64_t hash, const char* name) { return FeedSized(hash, name, std::strlen(name)); }

std::uint64_t FeedValue(std::uint64_t hash, float value) {
    // The bit pattern is hashed, so 0.0f and -0.0f give different signatures.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return FeedLittleEndian(hash, bits, 4);
}

std::uint64_t FeedValue(std::uint64_t hash, int value) {
    // A negative int feeds its two's-complement bits after the conversion to uint32.
    return FeedLittleEndian(hash, static_cast<std::uint32_t>(value), 4);
}

std::uint64_t FeedValue(std::uint64_t hash, bool value) { return FeedLittleEndian(hash, value ? 1u : 0u, 1); }

std::uint64_t FeedValue(std::uint64_t hash, const Color& value) {
    hash = FeedValue(hash, value.r);
    hash = FeedValue(hash, value.g);
    hash = FeedValue(hash, value.b);
    return FeedValue(hash, value.a);
}

std::uint64_t FeedValue(std::uint64_t hash, const std::string& value) {
    return FeedSized(hash, value.data(), value.size());
}

std::uint64_t FeedValue(std::uint64_t hash, const char* value) { return FeedSized(hash, value, std::strlen(value)); }

std::uint64_t FeedValue(std::uint64_t hash, const std::vector<std::string>& value) {
    // The element count comes first, so an empty list and a list holding one empty string differ.
    hash = FeedLittleEndian(hash, static_cast<std::uint64_t>(value.size()), 8);
    for (const std::string& element : value) hash = FeedValue(hash, element);
    return hash;
}

}  // namespace Signature

// ---- UINode ----

RectFrame UINode::paintBounds() const {
    // Measured by the renderer with the full style from MakeStyle, so opacity, shadow, blur and
    // transform are all passed in.
    const RectFrame frame = PrimitiveFrame(primitive);
    return Renderer::MeasureRectBounds(frame.x, frame.y, frame.width, frame.height, MakeStyle(primitive));
}

// applyResolvedFrame subtracts this box's x and y, so this default places the origin exactly on
// the resolved frame.
RectFrame UINode::layoutBounds() const { return {0.0f, 0.0f, primitive.width, primitive.height}; }

void UINode::commitPrimitive() {
    // The first commit always dirties; later ones dirty only when the signature changed or a field
    // moved by more than kChangeEpsilon. The copy is replaced every time, so each comparison is
    // against the previous commit, not the last one that dirtied.
    if (!hasCommitted || contentSignature != committedSignature ||
        !PrimitiveEq(primitive, committedPrimitive, kChangeEpsilon)) {
        dirty = true;
    }
    committedSignature = contentSignature;
    hasCommitted = true;
    committedPrimitive = primitive;
}

void UINode::markDirty() {
    // Unlike commitPrimitive, this also invalidates the node's layer at once.
    dirty = true;
    Renderer::InvalidateLayer(primitive.layer);
}

bool UINode::ColorEq(const Color& a, const Color& b, float eps) {
    return Near(a.r, b.r, eps) && Near(a.g, b.g, eps) && Near(a.b, b.b, eps) && Near(a.a, b.a, eps);
}

bool UINode::GradientEq(const RectGradient& a, const RectGradient& b, float eps) {
    return a.enabled == b.enabled && ColorEq(a.topLeft, b.topLeft, eps) && ColorEq(a.topRight, b.topRight, eps) &&
           ColorEq(a.bottomLeft, b.bottomLeft, eps) && ColorEq(a.bottomRight, b.bottomRight, eps);
}

bool UINode::ShadowEq(const UIShadow& a, const UIShadow& b, float eps) {
    return Near(a.blur, b.blur, eps) && Near(a.offsetX, b.offsetX, eps) && Near(a.offsetY, b.offsetY, eps) &&
           ColorEq(a.color, b.color, eps);
}

bool UINode::PrimitiveEq(const UIPrimitive& a, const UIPrimitive& b, float eps) {
    // Fields not compared here, such as focus or tabIndex, never count as a change.
    const bool geometry = Near(a.x, b.x, eps) && Near(a.y, b.y, eps) && Near(a.width, b.width, eps) &&
                          Near(a.height, b.height, eps) && Near(a.minWidth, b.minWidth, eps) &&
                          Near(a.minHeight, b.minHeight, eps) && Near(a.maxWidth, b.maxWidth, eps) &&
                          Near(a.maxHeight, b.maxHeight, eps) && Near(a.scaleX, b.scaleX, eps) &&
                          Near(a.scaleY, b.scaleY, eps) && Near(a.rotation, b.rotation, eps) &&
                          Near(a.translateX, b.translateX, eps) && Near(a.translateY, b.translateY, eps);
    const bool looks = a.anchor == b.anchor && Near(a.rounding, b.rounding, eps) &&
                       ColorEq(a.background, b.background, eps) && GradientEq(a.gradient, b.gradient, eps) &&
                       Near(a.borderWidth, b.borderWidth, eps) && ColorEq(a.borderColor, b.borderColor, eps) &&
                       Near(a.blur, b.blur, eps) && ShadowEq(a.shadow, b.shadow, eps) &&
                       Near(a.opacity, b.opacity, eps);
    const bool state = a.visible == b.visible && a.enabled == b.enabled && a.layer == b.layer &&
                       a.zIndex == b.zIndex && a.hasZIndex == b.hasZIndex && ClipEquals(a.clip, b.clip, eps);
    return geometry && looks && state;
}

}  // namespace KAVRYN
