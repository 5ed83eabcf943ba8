// Composition cycle and node registry.
#include "context/ui_context.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unordered_set>

#include "input/state.h"
#include "renderer/renderer.h"

namespace KAVRYN {

namespace {

// A node undeclared for more builds than this is deleted at the next begin().
constexpr std::uint64_t kEvictionAge = 120;

template <class T, class Predicate>
void EraseIf(std::vector<T>& values, Predicate predicate) {
    values.erase(std::remove_if(values.begin(), values.end(), predicate), values.end());
}

// std::less orders any two pointers, which the built-in < does not promise.
using NodeOrder = std::less<const UINode*>;

}  // namespace

// ---- build cycle ----

void UIContext::begin(const std::string& page) {
    composing = false;  // eviction below releases callbacks: no declaration meanwhile
    destroyRetiredNodes();
    // A content list names its area's nodes for the pass that declared them
    // only: an area left undeclared must not keep them past their eviction.
    for (const ScrollRecord& record : scrollRecords) {
        if (record.scroll != nullptr) record.scroll->contentNodes.clear();
    }
    pageId = page;
    ++buildCounter;

    std::vector<const UINode*> evicted;
    for (const auto& entry : nodes) {
        const UINode& node = *entry.second;
        if (node.lastSeenBuild == 0 || buildCounter - node.lastSeenBuild > kEvictionAge) evicted.push_back(&node);
    }
    if (!evicted.empty()) {
        std::sort(evicted.begin(), evicted.end(), NodeOrder());
        forgetNodes(evicted);
        for (auto entry = nodes.begin(); entry != nodes.end();) {
            if (std::binary_search(evicted.begin(), evicted.end(), entry->second.get(), NodeOrder())) {
                Renderer::ReleaseCachedSurface(entry->second->id);
                retiredNodes.push_back(std::move(entry->second));
                entry = nodes.erase(entry);
            } else {
                ++entry;
            }
        }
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
    // Shortcuts and the key handler hold only while declared.
    shortcuts.clear();
    keyHandler = nullptr;
    destroyRetiredNodes();
    composing = true;
    composingThread = std::this_thread::get_id();
}

void UIContext::end() {
    composing = false;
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
    if (marks.any() || structureChanged) State.requests.frameNow();
    destroyRetiredNodes();
}

const char* UIContext::declarationRefusal() const {
    if (!composing) return "UIContext 的组件方法只能在 compose 回调执行期间调用 (组件回调、__del__ 和 compose 之外都不行)";
    if (std::this_thread::get_id() != composingThread) return "UIContext 的组件方法只能在运行 compose 的线程中调用";
    if (openDeclarations > 0) return "UIContext 的组件方法不能在另一个组件的声明过程中调用 (例如在参数的 __float__ 或 __del__ 中)";
    return nullptr;
}

void UIContext::destroyRetiredNodes() {
    // Destroying a node may run code that asks for a declaration; the flag
    // set by the caller refuses it, and a vector swapped out first cannot
    // change under the loop.
    while (!retiredNodes.empty()) {
        std::vector<std::unique_ptr<UINode>> retiring;
        retiring.swap(retiredNodes);
        ++openDeclarations;
        retiring.clear();
        --openDeclarations;
    }
}

bool UIContext::consumeRecomposeRequest() {
    const bool pending = recomposePending;
    recomposePending = false;
    return pending;
}

bool UIContext::wantsContinuousUpdate() const {
    return std::any_of(buildOrder.begin(), buildOrder.end(), [](const UINode* node) {
        return node->primitive.visible && node->wantsContinuousUpdate();
    });
}

// ---- registry ----

std::string UIContext::fullId(const std::string& localId) const {
    std::string key;
    return fullIdInto(key, localId);
}

const std::string& UIContext::fullIdInto(std::string& out, const std::string& localId) const {
    if (pageId.empty()) {
        out.assign(localId);
        return out;
    }
    out.clear();
    out.append(pageId).append(1, '.').append(localId);
    return out;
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
    if (slot) {
        forgetNodes({slot.get()});
        retiredNodes.push_back(std::move(slot));
    }
    slot = std::move(node);
    redeclare(*slot);
    return *slot;
}

void UIContext::forgetNodes(const std::vector<const UINode*>& gone) {
    const auto isGone = [&gone](const UINode* node) {
        return std::binary_search(gone.begin(), gone.end(), node, NodeOrder());
    };
    // Scroll records refer to the build order by index: count what leaves before their content.
    for (ScrollRecord& record : scrollRecords) {
        if (record.node != nullptr && isGone(record.node)) {
            record.node = nullptr;
            record.scroll = nullptr;  // it lives in the node
        }
        const auto contentStart = buildOrder.begin() + static_cast<std::ptrdiff_t>(
                                                           std::min(record.firstNode, buildOrder.size()));
        record.firstNode -= static_cast<std::size_t>(std::count_if(buildOrder.begin(), contentStart, isGone));
        if (record.scroll != nullptr) EraseIf(record.scroll->contentNodes, isGone);
    }
    EraseIf(buildOrder, isGone);
    EraseIf(drawOrder, isGone);
    EraseIf(lastPointerTargets, isGone);
    EraseIf(pointerTargets, isGone);
    EraseIf(previousBuildOrder, isGone);
    EraseIf(returningNodes, isGone);
    for (const auto& layout : layoutStates) {
        EraseIf(layout->items, [&isGone](const LayoutItem& item) { return item.node != nullptr && isGone(item.node); });
    }
    // The last frame's list is only compared with the next one; without the
    // node it no longer matches, and the next frame is drawn whole.
    if (std::any_of(lastFrame.begin(), lastFrame.end(), [&isGone](const DrawnNode& drawn) { return isGone(drawn.node); })) {
        lastFrame.clear();
    }
    drawOrderValid = false;
}

bool UIContext::holdsOnlyLiveNodes() const {
    std::unordered_set<const UINode*> live;
    for (const auto& entry : nodes) live.insert(entry.second.get());
    const auto isLive = [&live](const UINode* node) { return live.count(node) > 0; };
    const auto allLive = [&isLive](const std::vector<UINode*>& list) {
        return std::all_of(list.begin(), list.end(), isLive);
    };
    if (!allLive(buildOrder) || !allLive(drawOrder) || !allLive(lastPointerTargets) || !allLive(pointerTargets) ||
        !allLive(previousBuildOrder) || !allLive(returningNodes)) {
        return false;
    }
    for (const auto& layout : layoutStates) {
        for (const LayoutItem& item : layout->items) {
            if (item.node != nullptr && !isLive(item.node)) return false;
        }
    }
    for (const ScrollRecord& record : scrollRecords) {
        if (record.node != nullptr && !isLive(record.node)) return false;
        if (record.scroll != nullptr && !allLive(record.scroll->contentNodes)) return false;
    }
    return std::all_of(lastFrame.begin(), lastFrame.end(), [&isLive](const DrawnNode& drawn) { return isLive(drawn.node); });
}

void UIContext::checkNodeLifetimes() const {
#ifdef KAVRYN_CHECK_NODE_LIFETIMES
    if (!holdsOnlyLiveNodes()) {
        std::fputs("UIContext: a list of the context still refers to a node that was removed\n", stderr);
        std::abort();
    }
#endif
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
