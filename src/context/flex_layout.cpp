// Single-line flex layout of the rows and columns declared in one build.
//
// Layouts do not measure their content: along its parent's main axis a nested
// layout is exactly as long as its size or flex makes it, and across it
// stretches over the parent unless sized. Everything is resolved when the
// outermost open layout closes, depth-first in declaration order.
#include <algorithm>

#include "context/ui_context.h"

namespace KAVRYN {

namespace {

// Anything but Column counts as a row, so values outside the enumeration lay out horizontally.
bool IsRow(FlexDirection direction) { return direction != FlexDirection::Column; }

// A child's margins named along the layout's axes.
struct AxisMargins {
    float mainStart, mainEnd, crossStart, crossEnd;
};

// In a row the main axis is horizontal, so left and right are main margins and top and bottom are
// cross margins; a column swaps them, e.g. marginTop 4 in a column becomes mainStart 4.
AxisMargins MarginsAlong(const LayoutBuildInfo& info, bool row) {
    if (row) return {info.marginLeft, info.marginRight, info.marginTop, info.marginBottom};
    return {info.marginTop, info.marginBottom, info.marginLeft, info.marginRight};
}

// Leftover is what remains after every slot, margin and gap, and is never negative; e.g. a
// leftover of 40 starts the first slot 20 in for Center and 40 in for End.
float MainStartOffset(MainAxisAlignment justify, float leftover) {
    switch (justify) {
        case MainAxisAlignment::Center: return leftover * 0.5f;
        case MainAxisAlignment::End: return leftover;
        default: return 0.0f;  // Start, and values outside the enumeration
    }
}

// Room is negative when the child is larger than its slot; Center and End clamp it to zero, so an
// oversized child stays at the cross start. Auto centres only in rows, e.g. a 20-high child in a
// 50-high row slot gets 15; in a column Auto acts as Start.
float CrossOffset(CrossAxisAlignment align, bool row, float crossSlot, float crossSize) {
    const float room = crossSlot - crossSize;
    switch (align) {
        case CrossAxisAlignment::Center: return 0.5f * std::max(room, 0.0f);
        case CrossAxisAlignment::End: return std::max(room, 0.0f);
        case CrossAxisAlignment::Auto: return row && room > 0.0f ? 0.5f * room : 0.0f;
        default: return 0.0f;  // Start, and values outside the enumeration
    }
}

}  // namespace

// The builders' entry point: a declaration ends here.
void finalizeBuild(UIContext& context, UINode& node, const LayoutBuildInfo& info) {
    context.finalizeBuild(node, info);
}

// ---- opening and closing layouts ----

UIContext::LayoutState* UIContext::createLayout(FlexDirection direction) {
    // The vector holds unique_ptrs, so the returned pointer stays valid while more layouts are
    // created.
    layoutStates.push_back(std::make_unique<LayoutState>());
    LayoutState* state = layoutStates.back().get();
    state->direction = direction;
    return state;
}

void UIContext::beginLayout(LayoutState* state) {
    // A null state is ignored. A nested layout is recorded as an item of the enclosing open
    // layout, which is how resolveLayout reaches it later; the outermost one is only pushed.
    if (!state) return;
    if (!layoutStack.empty()) layoutStack.back()->items.push_back({nullptr, state, state->info});
    layoutStack.push_back(state);
}

void UIContext::endLayout(LayoutState* state) {
    // Only the innermost open layout can close; a null or mismatched state is ignored and the
    // stack is left as it is. Closing the outermost resolves the whole tree from that layout's own
    // frame.
    if (!state || layoutStack.empty() || layoutStack.back() != state) return;
    layoutStack.pop_back();
    if (layoutStack.empty()) resolveLayout(*state, resolveLayoutFrame(*state));
}

void UIContext::registerLayoutChild(UINode& node, const LayoutBuildInfo& info) {
    if (layoutStack.empty()) return;
    layoutStack.back()->items.push_back({&node, nullptr, info});
}

void UIContext::finalizeBuild(UINode& node, const LayoutBuildInfo& info) {
    // Inside a layout nothing is committed yet; the node is committed by applyResolvedFrame once
    // its frame is known.
    if (!layoutStack.empty()) {
        registerLayoutChild(node, info);
        return;
    }
    node.primitive.clip = ClipShape{};
    node.commitPrimitive();  // absolutely placed: keeps the position and size its builder left
}

// ---- resolution ----

RectFrame UIContext::resolveLayoutFrame(const LayoutState& state) const {
    // Undeclared fields fall back to 0, so an outermost layout without a width or height has no
    // inner room: fixed items keep their sizes and flex items get nothing.
    const LayoutBuildInfo& info = state.info;
    return {info.hasX ? info.x : 0.0f, info.hasY ? info.y : 0.0f, info.hasWidth ? info.width : 0.0f,
            info.hasHeight ? info.height : 0.0f};
}

void UIContext::resolveLayout(LayoutState& state, const RectFrame& frame) {
    const FlexDirection direction = state.direction;
    const bool row = IsRow(direction);
    const float contentX = frame.x + state.paddingLeft;
    const float contentY = frame.y + state.paddingTop;
    const float innerWidth = std::max(frame.width - state.paddingLeft - state.paddingRight, 0.0f);
    const float innerHeight = std::max(frame.height - state.paddingTop - state.paddingBottom, 0.0f);
    const float mainStart = row ? contentX : contentY;
    const float crossStart = row ? contentY : contentX;
    const float mainAvail = row ? innerWidth : innerHeight;
    const float crossAvail = row ? innerHeight : innerWidth;

    const std::size_t count = state.items.size();
    const float totalGap = count >= 2 ? static_cast<float>(count - 1) * state.gap : 0.0f;
    float marginsMain = 0.0f, totalFlex = 0.0f, fixedMain = 0.0f;
    for (const LayoutItem& item : state.items) {
        const AxisMargins margins = MarginsAlong(item.info, row);
        marginsMain += margins.mainStart + margins.mainEnd;
        if (item.info.flex > 0.0f) {
            totalFlex += item.info.flex;
        } else {
            fixedMain += preferredMainSize(item, direction);
        }
    }
    // Free space is shared among flex items; e.g. mainAvail 300, fixed 100, margins 20 and two
    // gaps of 10 leave 160, which flexes 1 and 3 split into 40 and 120. When fixed content
    // overflows, free space is 0 and flex items collapse to zero.
    const float freeSpace = std::max(mainAvail - fixedMain - marginsMain - totalGap, 0.0f);

    float used = marginsMain + totalGap;
    // Used is summed only to find what justifyContent can distribute; with any flex item the free
    // space is used up, so leftover is 0 and justification has no effect.
    for (const LayoutItem& item : state.items) used += resolveMainSize(item, direction, freeSpace, totalFlex);
    const float leftover = std::max(mainAvail - used, 0.0f);
    float cursor = mainStart + MainStartOffset(state.justifyContent, leftover);

    for (const LayoutItem& item : state.items) {
        const AxisMargins margins = MarginsAlong(item.info, row);
        const float mainSize = resolveMainSize(item, direction, freeSpace, totalFlex);
        // Only this item's own cross margins reduce its slot, so siblings do not affect each other
        // across the axis.
        const float crossSlot = std::max(crossAvail - margins.crossStart - margins.crossEnd, 0.0f);
        const float crossSize = resolveCrossSize(item, direction, crossSlot);
        const float mainPos = cursor + margins.mainStart;
        const float crossPos =
            crossStart + margins.crossStart + CrossOffset(state.alignItems, row, crossSlot, crossSize);
        const RectFrame itemFrame = resolveItemFrame(item, direction, mainPos, crossPos, mainSize, crossSize);
        if (item.node) {
            applyResolvedFrame(*item.node, itemFrame);
        } else if (item.layout) {
            resolveLayout(*item.layout, itemFrame);
        }
        // Advances by the slot, not by the size the node has after its clamps.
        cursor += margins.mainStart + mainSize + margins.mainEnd + state.gap;
    }
}

// Main size of an item that does not flex. A layout uses its declared side, or 0, since layouts
// are not measured; a node uses its declared side when positive, then its primitive width or
// height, then its layoutBounds.
float UIContext::preferredMainSize(const LayoutItem& item, FlexDirection direction) const {
    const bool row = IsRow(direction);
    const bool hasMain = row ? item.info.hasWidth : item.info.hasHeight;
    const float declaredMain = row ? item.info.width : item.info.height;
    // A node's side declared as 0 takes its natural size (a label fitting its text).
    if (item.layout || (hasMain && (declaredMain > 0.0f || !item.node))) return std::max(declaredMain, 0.0f);
    if (!item.node) return 0.0f;
    const float declared = row ? item.node->primitive.width : item.node->primitive.height;
    if (declared > 0.0f) return declared;
    const RectFrame natural = item.node->layoutBounds();
    return std::max(row ? natural.width : natural.height, 0.0f);
}

float UIContext::resolveMainSize(const LayoutItem& item, FlexDirection direction, float freeSpace,
                                 float totalFlex) const {
    if (item.info.flex > 0.0f && totalFlex > 0.0f) return std::max(item.info.flex / totalFlex * freeSpace, 0.0f);
    return preferredMainSize(item, direction);
}

// A positive declared cross size wins and is not capped by the slot. Otherwise layouts, and nodes
// in a column, stretch to the slot. In a row a node keeps its primitive or natural height capped
// by the slot, e.g. 30 in a 20 slot gives 20, a 0 slot gives 0, and a node with no height
// stretches.
float UIContext::resolveCrossSize(const LayoutItem& item, FlexDirection direction, float crossSlot) const {
    const bool row = IsRow(direction);
    const bool hasCross = row ? item.info.hasHeight : item.info.hasWidth;
    const float declaredCross = row ? item.info.height : item.info.width;
    if (hasCross && (declaredCross > 0.0f || !item.node)) return std::max(declaredCross, 0.0f);
    if (item.layout || !item.node || !row) return std::max(crossSlot, 0.0f);

    const float declared = item.node->primitive.height;
    const float natural = declared > 0.0f ? declared : item.node->layoutBounds().height;
    if (natural > 0.0f) return crossSlot > 0.0f ? std::min(crossSlot, natural) : 0.0f;
    return std::max(crossSlot, 0.0f);
}

RectFrame UIContext::resolveItemFrame(const LayoutItem& item, FlexDirection direction, float mainPos,
                                      float crossPos, float mainSize, float crossSize) const {
    // The declared offset shifts the item after placement, without changing the space it takes or
    // moving its siblings.
    const float offX = item.info.hasX ? item.info.x : 0.0f;
    const float offY = item.info.hasY ? item.info.y : 0.0f;
    const float main = std::max(mainSize, 0.0f);
    const float cross = std::max(crossSize, 0.0f);
    if (IsRow(direction)) return {mainPos + offX, crossPos + offY, main, cross};
    return {crossPos + offX, mainPos + offY, cross, main};
}

void UIContext::applyResolvedFrame(UINode& node, const RectFrame& frame) {
    UIPrimitive& p = node.primitive;
    p.width = frame.width;
    p.height = frame.height;
    // Min clamps run before max clamps, so when min exceeds max the max decides; a bound of zero
    // means none.
    if (p.minWidth > 0.0f) p.width = std::max(p.minWidth, p.width);
    if (p.minHeight > 0.0f) p.height = std::max(p.minHeight, p.height);
    if (p.maxWidth > 0.0f) p.width = std::min(p.maxWidth, p.width);
    if (p.maxHeight > 0.0f) p.height = std::min(p.maxHeight, p.height);
    // A node whose visible box is offset from its origin (a label's text box)
    // is shifted so that the box, not the origin, lands on the frame.
    const RectFrame box = node.layoutBounds();
    // E.g. a box at (3, 5) inside the node and a frame at (100, 40) put the origin at (97, 35).
    p.x = frame.x - box.x;
    p.y = frame.y - box.y;
    p.clip = layoutClip;
    node.commitPrimitive();
    if (!scrollRecords.empty()) resolveScrollContentOf(node);
}

}  // namespace KAVRYN
