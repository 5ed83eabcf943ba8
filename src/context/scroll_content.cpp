// Scroll areas in the context: their content layouts, the visible range of
// long lists, wheel routing and clipped drawing.
//
// A scroll area is a node of the surrounding layout. Its content is a layout
// of its own that is not an item of the surrounding one: it is resolved once
// the scroll area's frame is known, moved by the scroll offset and as long
// as its items need, and every node in it is clipped to the viewport.
#include <algorithm>
#include <cmath>

#include "context/ui_context.h"
#include "input/state.h"
#include "renderer/renderer.h"

namespace KAVRYN {

namespace {

bool IsRow(FlexDirection direction) { return direction != FlexDirection::Column; }

// Offsets land on whole device pixels so scrolled text stays sharp.
double SnapToDevicePixel(double value, float scale) {
    return scale > 0.0f ? std::round(value * scale) / scale : std::round(value);
}

// The longest empty room a list's skipped items take in the content layout,
// whose positions are floats: longer room is counted aside in double
// precision, so the rows in view are placed to the pixel however far down
// a long list they are. Room skipped before the rows in view lies wholly
// before the viewport, so moving the content by what was left out keeps
// everything declared before it out of view too.
constexpr double kLaidOutSpacer = 4096.0;

}  // namespace

// ---- declaration ----

UIContext::LayoutState* UIContext::beginScrollContent(UINode& node, ScrollState& scroll) {
    LayoutState* content = createLayout(scroll.direction);
    content->gap = scroll.gap;
    content->paddingLeft = scroll.paddingLeft;
    content->paddingTop = scroll.paddingTop;
    content->paddingRight = scroll.paddingRight;
    content->paddingBottom = scroll.paddingBottom;
    scrollRecords.push_back({&node, &scroll, content, buildOrder.size(), -1.0f, !layoutStack.empty()});
    openScrolls.push_back(scrollRecords.size() - 1);
    // Pushed without joining the surrounding layout: the content is resolved
    // inside the scroll area's frame, not as one of its siblings.
    layoutStack.push_back(content);
    return content;
}

void UIContext::endScrollContent(LayoutState* content) {
    if (openScrolls.empty() || layoutStack.empty() || layoutStack.back() != content) return;
    ScrollRecord& record = scrollRecords[openScrolls.back()];
    if (record.content != content) return;
    layoutStack.pop_back();
    openScrolls.pop_back();
    if (record.scroll == nullptr) return;  // the area was replaced meanwhile
    if (record.trailingSpace >= 0.0) record.trailingExcess = appendSpacer(*content, record.trailingSpace);
    const std::size_t first = std::min(record.firstNode, buildOrder.size());
    record.scroll->contentNodes.assign(buildOrder.begin() + static_cast<std::ptrdiff_t>(first), buildOrder.end());
    // One inside a layout is resolved with that layout, once its frame is
    // known; an absolutely placed one already has its frame.
    if (!record.inLayout) resolveScrollContent(record);
}

bool UIContext::visibleRange(float extent, int count, int& first, int& last) {
    if (openScrolls.empty()) return false;
    ScrollRecord& record = scrollRecords[openScrolls.back()];
    if (record.scroll == nullptr) return false;  // the area was replaced meanwhile
    const ScrollState& scroll = *record.scroll;
    LayoutState& content = *record.content;
    const bool row = IsRow(scroll.direction);
    count = std::max(count, 0);
    const double stride = static_cast<double>(std::max(extent, 0.0f)) + content.gap;
    first = 0;
    last = count;
    if (stride <= 0.0 || count == 0) return true;

    // Until the first layout the viewport is at most the window.
    double view = row ? scroll.viewport.width : scroll.viewport.height;
    if (!scroll.laidOut) view = row ? State.screenWidth : State.screenHeight;
    const double offset = row ? scroll.offset.x : scroll.offset.y;
    // Where the first item starts: after the items declared before it.
    const double start = static_cast<double>(contentMainExtent(content)) + record.leadingExcess +
                         (content.items.empty() ? 0.0 : content.gap) -
                         (row ? content.paddingRight : content.paddingBottom);
    // Clamped before the conversion: a tiny stride gives indices far beyond int.
    const auto index = [count](double position) {
        return static_cast<int>(std::clamp(position, 0.0, static_cast<double>(count)));
    };
    first = index(std::floor((offset - start) / stride));
    last = std::max(first, index(std::ceil((offset + view - start) / stride)));

    if (first > 0) record.leadingExcess += appendSpacer(content, static_cast<double>(first) * stride - content.gap);
    if (last < count) {
        record.trailingSpace =
            std::max(record.trailingSpace, 0.0) + static_cast<double>(count - last) * stride - content.gap;
    }
    return true;
}

double UIContext::appendSpacer(LayoutState& content, double length) {
    length = std::max(length, 0.0);
    const double laidOut = std::min(length, kLaidOutSpacer);
    LayoutState* spacer = createLayout(content.direction);
    LayoutBuildInfo& info = spacer->info;
    if (IsRow(content.direction)) {
        info.hasWidth = true;
        info.width = static_cast<float>(laidOut);
    } else {
        info.hasHeight = true;
        info.height = static_cast<float>(laidOut);
    }
    content.items.push_back({nullptr, spacer, info});
    return length - laidOut;
}

// ---- resolution ----

float UIContext::contentMainExtent(const LayoutState& content) const {
    const bool row = IsRow(content.direction);
    float extent = row ? content.paddingLeft + content.paddingRight : content.paddingTop + content.paddingBottom;
    for (const LayoutItem& item : content.items) {
        extent += row ? item.info.marginLeft + item.info.marginRight : item.info.marginTop + item.info.marginBottom;
        if (item.info.flex <= 0.0f) extent += preferredMainSize(item, content.direction);
    }
    if (content.items.size() >= 2) extent += static_cast<float>(content.items.size() - 1) * content.gap;
    return extent;
}

void UIContext::resolveScrollContentOf(UINode& node) {
    for (ScrollRecord& record : scrollRecords) {
        if (record.node == &node && !record.resolved) {
            resolveScrollContent(record);
            return;
        }
    }
}

void UIContext::resolveScrollContent(ScrollRecord& record) {
    record.resolved = true;
    const UIPrimitive& p = record.node->primitive;
    ScrollState& scroll = *record.scroll;
    const bool row = IsRow(scroll.direction);

    const RectFrame frame = PrimitiveFrame(p);
    const float inset = std::max(p.borderWidth, 0.0f);
    const RectFrame inner{frame.x + inset, frame.y + inset, std::max(frame.width - 2 * inset, 0.0f),
                          std::max(frame.height - 2 * inset, 0.0f)};
    const double laidOutExtent = contentMainExtent(*record.content);
    const double extent = laidOutExtent + record.leadingExcess + record.trailingExcess;
    const bool overflows = extent > (row ? inner.width : inner.height) + 0.5;
    const float bar = overflows ? std::min(scroll.barThickness, row ? inner.height : inner.width) : 0.0f;

    const RectFrame previousViewport = scroll.viewport;
    const double previousWidth = scroll.contentWidth, previousHeight = scroll.contentHeight;
    scroll.viewport = inner;
    if (row) {
        scroll.viewport.height -= bar;
        scroll.contentWidth = std::max(extent, static_cast<double>(inner.width));
        scroll.contentHeight = scroll.viewport.height;
    } else {
        scroll.viewport.width -= bar;
        scroll.contentWidth = scroll.viewport.width;
        scroll.contentHeight = std::max(extent, static_cast<double>(inner.height));
    }
    scroll.laidOut = true;
    scroll.clampOffsets();
    // The scrollbar follows the content's size, which no property declares.
    if (std::fabs(previousWidth - scroll.contentWidth) > kChangeEpsilon ||
        std::fabs(previousHeight - scroll.contentHeight) > kChangeEpsilon ||
        std::fabs(previousViewport.width - scroll.viewport.width) > kChangeEpsilon ||
        std::fabs(previousViewport.height - scroll.viewport.height) > kChangeEpsilon) {
        record.node->dirty = true;
    }

    // The layout holds the content without the room left out before the
    // visible items: it starts that much further down (right), in doubles.
    const double shownX = scroll.offset.x - (row ? record.leadingExcess : 0.0);
    const double shownY = scroll.offset.y - (row ? 0.0 : record.leadingExcess);
    const double laidOutWidth = row ? std::max(laidOutExtent, static_cast<double>(inner.width)) : scroll.contentWidth;
    const double laidOutHeight = row ? scroll.contentHeight : std::max(laidOutExtent, static_cast<double>(inner.height));
    const RectFrame contentFrame{static_cast<float>(inner.x - SnapToDevicePixel(shownX, State.dpiScaleX)),
                                 static_cast<float>(inner.y - SnapToDevicePixel(shownY, State.dpiScaleY)),
                                 static_cast<float>(laidOutWidth), static_cast<float>(laidOutHeight)};
    // The content of a hidden area is neither drawn nor hit.
    const RectFrame shown = p.visible ? inner : RectFrame{inner.x, inner.y, 0.0f, 0.0f};
    const ClipShape outer = layoutClip;
    layoutClip = IntersectClip(p.clip, shown, std::max(p.rounding - inset, 0.0f));
    resolveLayout(*record.content, contentFrame);
    layoutClip = outer;
}

// ---- input ----

void UIContext::routeWheel() {
    if (State.scrollDeltaX == 0.0f && State.scrollDeltaY == 0.0f) return;
    for (auto it = scrollRecords.rbegin(); it != scrollRecords.rend(); ++it) {
        if (it->node == nullptr) continue;
        const UIPrimitive& p = it->node->primitive;
        // An area already at its end hands the wheel on to the one around it.
        if (!p.visible || !p.enabled || !it->scroll->canTakeWheel(State.scrollDeltaX, State.scrollDeltaY)) continue;
        if (!PrimitiveContains(p, State.mouseX, State.mouseY)) continue;
        it->scroll->wheel.x += State.scrollDeltaX;
        it->scroll->wheel.y += State.scrollDeltaY;
        return;
    }
}

// ---- drawing ----

bool UIContext::clippedAway(UINode& node) {
    const ClipShape& clip = node.primitive.clip;
    if (!clip.active || ClipOverlaps(clip, node.paintBounds())) return false;
    // Out of view: not drawn, and its surface is painted afresh when it
    // comes back if it changed meanwhile.
    if (node.dirty) Renderer::ReleaseCachedSurface(node.id);
    node.dirty = false;
    return true;
}

}  // namespace KAVRYN
