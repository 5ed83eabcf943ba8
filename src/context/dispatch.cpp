// Update dispatch, draw order and frame rendering.
//
// Nodes read the global input record themselves; the context only decides
// which nodes run update() in a frame, in which order they are drawn, and
// when a cached surface is repainted or released.
#include <algorithm>
#include <cstdint>

#include "context/ui_context.h"
#include "input/state.h"
#include "renderer/clip.h"
#include "renderer/renderer.h"

namespace KAVRYN {

namespace {

// Layers outside the enumeration are drawn with the backdrop.
std::int32_t DrawLayer(const UINode* node) {
    const auto layer = static_cast<std::int32_t>(node->primitive.layer);
    return layer >= 1 && layer <= 3 ? layer : 0;
}

// True when `a` is drawn before (below) `b`.
bool NodeDrawBefore(const UINode* a, const UINode* b) {
    const std::int32_t layerA = DrawLayer(a), layerB = DrawLayer(b);
    if (layerA != layerB) return layerA < layerB;
    if (!a->primitive.hasZIndex && !b->primitive.hasZIndex) return false;
    return a->primitive.zIndex < b->primitive.zIndex;
}

std::uint64_t HashCombine(std::uint64_t h, std::uint64_t value) {
    return h ^ (value + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

bool FrameHasActivity() {
    if (State.mousePressed || State.mouseReleased || State.rightMousePressed || State.rightMouseReleased ||
        State.mouseDown || State.rightMouseDown) {
        return true;
    }
    if (State.scrollDeltaX != 0.0f || State.scrollDeltaY != 0.0f || !State.textInput.empty()) return true;
    return std::any_of(std::begin(State.keysPressed), std::end(State.keysPressed), [](bool key) { return key; });
}

bool Contains(const std::vector<UINode*>& nodes, const UINode* node) {
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

}  // namespace

// ---- draw order ----

std::uint64_t UIContext::computeDrawOrderSignature() const {
    std::uint64_t h = kSignatureSeed;
    for (const UINode* node : buildOrder) {
        h = HashCombine(h, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node)));
        h = HashCombine(h, static_cast<std::uint64_t>(DrawLayer(node)));
        h = HashCombine(h, static_cast<std::uint64_t>(static_cast<std::int64_t>(node->primitive.zIndex)));
        h = HashCombine(h, node->primitive.hasZIndex ? 1u : 0u);
    }
    return h;
}

void UIContext::ensureDrawOrder() {
    const std::uint64_t signature = computeDrawOrderSignature();
    if (drawOrderValid && signature == drawOrderSignature) return;
    drawOrder = buildOrder;
    std::stable_sort(drawOrder.begin(), drawOrder.end(), NodeDrawBefore);
    drawOrderSignature = signature;
    drawOrderValid = true;
    ++drawOrderSorts;
}

// ---- update ----

UINode* UIContext::findPointerHit() const {
    for (auto it = drawOrder.rbegin(); it != drawOrder.rend(); ++it) {
        UINode* node = *it;
        const UIPrimitive& p = node->primitive;
        if (!p.visible || !p.enabled) continue;
        if (State.inputBlocked && p.layer != RenderLayer::Popup) continue;
        if (PrimitiveContains(p, State.mouseX, State.mouseY)) return node;
    }
    return nullptr;
}

void UIContext::update() {
    ensureDrawOrder();

    State.inputBlocked = std::any_of(drawOrder.begin(), drawOrder.end(), [](const UINode* node) {
        return node->primitive.visible && node->blocksUnderlyingInput();
    });

    const bool inputFrame = FrameHasActivity();
    const bool pointerOnly = !inputFrame && State.mouseMoved;
    routeWheel();

    // The node hit last time runs once more so that it sees the pointer leave.
    // Every frame remembers the node under the pointer, not only pointer-only
    // ones: a button hovered during a click or an animation must still see the
    // pointer leave it in the next pointer-only frame, or it stays highlighted.
    pointerTargets.clear();
    UINode* hit = findPointerHit();
    if (pointerOnly) {
        pointerTargets = lastPointerTargets;
        if (hit) pointerTargets.push_back(hit);
    }
    lastPointerTargets.clear();
    if (hit) lastPointerTargets.push_back(hit);

    LayerMarks marks;
    for (auto it = drawOrder.rbegin(); it != drawOrder.rend(); ++it) {
        UINode& node = **it;
        bool selected = inputFrame || (pointerOnly && Contains(pointerTargets, &node));
        if (!selected) selected = node.wantsContinuousUpdate() || node.dirty;

        if (!node.primitive.visible) {
            node.dirty = false;
        } else if (selected) {
            node.update();
            if (node.dirty) {
                if (paintsNothing(node)) {
                    Renderer::ReleaseCachedSurface(node.id);
                    node.dirty = false;
                } else {
                    marks.mark(node.primitive.layer);
                }
            }
        }

        if (node.recomposeRequested) {
            node.recomposeRequested = false;
            recomposePending = true;
        }
    }
    marks.invalidate();
}

// ---- rendering ----

void UIContext::render() {
    Renderer::CompositeLayers(CurrentTheme->background);
    Renderer::BeginFrame();
    draw();
}

void UIContext::draw() {
    ensureDrawOrder();
    for (UINode* node : drawOrder) {
        if (!node->primitive.visible) continue;
        drawClipped(*node);
        node->dirty = false;
    }
    Renderer::ClearClip();
}

void UIContext::drawNode(UINode& node) {
    if (node.primitive.blur > 0.0f || !node.usesCachedSurface()) {
        node.draw();
        return;
    }
    const RectFrame bounds = node.paintBounds();
    if (bounds.width > 0.0f && bounds.height > 0.0f) {
        Renderer::DrawCachedSurface(node.id, bounds, node.dirty, [&node] { node.draw(); });
    } else {
        Renderer::ReleaseCachedSurface(node.id);
    }
}

}  // namespace KAVRYN
