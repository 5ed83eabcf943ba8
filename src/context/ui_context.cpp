// Composition cycle and node registry.
#include "context/ui_context.h"

#include <algorithm>

#include "renderer/renderer.h"

namespace KAVRYN {

namespace {

// A node undeclared for more builds than this is deleted at the next begin().
constexpr std::uint64_t kEvictionAge = 120;

template <class T>
void EraseValue(std::vector<T>& values, const T& value) {
    values.erase(std::remove(values.begin(), values.end(), value), values.end());
}

}  // namespace

// ---- build cycle ----

void UIContext::begin(const std::string& page) {
    pageId = page;
    ++buildCounter;

    bool deletedAny = false;
    for (auto entry = nodes.begin(); entry != nodes.end();) {
        const UINode& node = *entry->second;
        if (node.lastSeenBuild == 0 || buildCounter - node.lastSeenBuild > kEvictionAge) {
            Renderer::ReleaseCachedSurface(node.id);
            entry = nodes.erase(entry);
            deletedAny = true;
        } else {
            ++entry;
        }
    }
    if (deletedAny) {
        drawOrder.clear();
        lastPointerTargets.clear();
        drawOrderValid = false;
        drawOrderSignature = 0;
    }

    previousBuildOrder.swap(buildOrder);  // evicted nodes were never part of the previous build
    buildOrder.clear();
    returningNodes.clear();
    layoutStates.clear();
    layoutStack.clear();
    scrollRecords.clear();
    openScrolls.clear();
    layoutClip = ClipShape{};
    structureChanged = false;
    recomposePending = false;
}

void UIContext::end() {
    LayerMarks marks;
    for (const UINode* node : buildOrder) {
        if (node->dirty && !paintsNothing(*node)) marks.mark(node->primitive.layer);
    }
    // Undeclared nodes are not drawn: a node that dropped out of the build
    // must leave the screen, and one that came back must reappear, even when
    // nothing declared changed (its cached surface stays valid either way).
    for (const UINode* node : previousBuildOrder) {
        if (node->lastSeenBuild != buildCounter && showsOnScreen(*node)) marks.mark(node->primitive.layer);
    }
    for (const UINode* node : returningNodes) {
        if (showsOnScreen(*node)) marks.mark(node->primitive.layer);
    }
    // The same nodes declared in another order are stacked differently.
    const std::size_t common = std::min(buildOrder.size(), previousBuildOrder.size());
    for (std::size_t i = 0; i < common; ++i) {
        const UINode* node = buildOrder[i];
        if (node != previousBuildOrder[i] && showsOnScreen(*node)) marks.mark(node->primitive.layer);
    }
    marks.invalidate();
    if (marks.any() || structureChanged) Renderer::RequestRepaint(0.0f);
}

bool UIContext::consumeRecomposeRequest() {
    const bool pending = recomposePending;
    recomposePending = false;
    return pending;
}

void UIContext::requestVisualRefresh(float seconds) { Renderer::RequestRepaint(seconds); }

bool UIContext::wantsContinuousUpdate() const {
    return std::any_of(buildOrder.begin(), buildOrder.end(), [](const UINode* node) {
        return node->primitive.visible && node->wantsContinuousUpdate();
    });
}

// ---- registry ----

std::string UIContext::fullId(const std::string& localId) const {
    if (pageId.empty()) return localId;
    std::string key;
    key.reserve(pageId.size() + 1 + localId.size());
    key.append(pageId).append(1, '.').append(localId);
    return key;
}

UINode* UIContext::findNode(const std::string& key) const {
    const auto found = nodes.find(key);
    return found == nodes.end() ? nullptr : found->second.get();
}

void UIContext::redeclare(UINode& node) {
    if (node.hasCommitted && node.lastSeenBuild + 1 != buildCounter) returningNodes.push_back(&node);
    node.lastSeenBuild = buildCounter;
    node.contentSignature = kSignatureSeed;
    node.recomposeRequested = false;
    node.resetDefaults();
    buildOrder.push_back(&node);
}

UINode& UIContext::adoptNode(const std::string& key, std::unique_ptr<UINode> node) {
    structureChanged = true;
    std::unique_ptr<UINode>& slot = nodes[key];
    if (slot) forgetNode(slot.get());
    slot = std::move(node);
    redeclare(*slot);
    return *slot;
}

void UIContext::forgetNode(UINode* target) {
    EraseValue(buildOrder, target);
    EraseValue(drawOrder, target);
    EraseValue(lastPointerTargets, target);
    EraseValue(previousBuildOrder, target);
    EraseValue(returningNodes, target);
    for (const auto& layout : layoutStates) {
        auto& items = layout->items;
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [target](const LayoutItem& item) { return item.node == target; }),
                    items.end());
    }
    drawOrderValid = false;
}

// ---- layer invalidation ----

// Layers outside the enumeration have nothing to invalidate.
void UIContext::LayerMarks::mark(RenderLayer layer) {
    const auto index = static_cast<std::int32_t>(layer);
    if (index >= 0 && index < 4) touched[index] = true;
}

bool UIContext::LayerMarks::any() const { return touched[0] || touched[1] || touched[2] || touched[3]; }

void UIContext::LayerMarks::invalidate() const {
    for (std::int32_t index = 0; index < 4; ++index) {
        if (touched[index]) Renderer::InvalidateLayer(static_cast<RenderLayer>(index));
    }
}

bool UIContext::paintsNothing(const UINode& node) {
    if (!node.primitive.visible || node.primitive.blur > 0.0f || !node.usesCachedSurface()) return false;
    const RectFrame bounds = node.paintBounds();
    return bounds.width <= 0.0f || bounds.height <= 0.0f;
}

bool UIContext::showsOnScreen(const UINode& node) { return node.primitive.visible && !paintsNothing(node); }

}  // namespace KAVRYN
