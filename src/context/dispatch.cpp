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
#include "renderer/geometry.h"
#include "renderer/images.h"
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

UINode* UIContext::findPointerHit() const { return nodeAt(State.mouseX, State.mouseY); }

UINode* UIContext::nodeAt(float x, float y) const {
    for (auto it = drawOrder.rbegin(); it != drawOrder.rend(); ++it) {
        UINode* node = *it;
        const UIPrimitive& p = node->primitive;
        if (!p.visible || !p.enabled || !node->takesPointer()) continue;
        if (State.inputBlocked && p.layer != RenderLayer::Popup) continue;
        if (node->containsPointer(x, y)) return node;
    }
    return nullptr;
}

void UIContext::update() {
    checkNodeLifetimes();
    ensureDrawOrder();

    State.inputBlocked = std::any_of(drawOrder.begin(), drawOrder.end(), [](const UINode* node) {
        return node->primitive.visible && node->blocksUnderlyingInput();
    });

    // Before the context takes its keys: a frame with only a Tab is still one
    // in which the nodes see the focus move.
    const bool inputFrame = FrameHasActivity();
    dispatchKeysBefore();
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

    // A node that takes the press leaves none for the nodes beneath; they are
    // told, so that a press anywhere outside a focused box ends its focus.
    const bool framePressed = State.mousePressed;
    LayerMarks marks;
    for (auto it = drawOrder.rbegin(); it != drawOrder.rend(); ++it) {
        UINode& node = **it;
        bool selected = inputFrame || (pointerOnly && Contains(pointerTargets, &node));
        if (!selected) selected = node.wantsContinuousUpdate() || node.dirty;

        if (!node.primitive.visible) {
            node.dirty = false;
        } else if (selected) {
            if (framePressed && !State.pressFree()) node.pressTakenAbove();
            node.pointerCovered = hit != nullptr && hit != &node;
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
    dispatchKeysAfter(framePressed);
}

// ---- rendering ----

bool UIContext::drawsLive(const UINode& node) { return node.primitive.blur > 0.0f || !node.usesCachedSurface(); }

namespace {

bool SameRect(const RectFrame& a, const RectFrame& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool SameColor(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool IsEmpty(const RectFrame& r) { return !(r.width > 0.0f && r.height > 0.0f); }

// Smallest rectangle holding both; an empty one adds nothing.
RectFrame Union(const RectFrame& a, const RectFrame& b) {
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    const float left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const float right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// Touching counts: a node drawn needlessly costs a little, one left out
// leaves a hole.
bool Touches(const RectFrame& a, const RectFrame& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

}  // namespace

bool UIContext::findDamage(RectFrame& damage) {
    thisFrame.clear();
    bool partial = SameColor(lastBackground, CurrentTheme->background);
    for (const UINode* node : drawOrder) {
        if (!node->primitive.visible) continue;
        // Live nodes (backdrop blur) read what lies below them: not worth tracking.
        if (drawsLive(*node)) partial = false;
        thisFrame.push_back({node, node->paintBounds()});
    }
    partial = partial && thisFrame.size() == lastFrame.size();
    damage = RectFrame{};
    for (std::size_t i = 0; partial && i < thisFrame.size(); ++i) {
        const DrawnNode& now = thisFrame[i];
        const DrawnNode& before = lastFrame[i];
        if (now.node != before.node) partial = false;
        if (now.node->dirty || !SameRect(now.bounds, before.bounds)) {
            damage = Union(damage, Union(now.bounds, before.bounds));
        }
    }
    const RectFrame ring = focusRingFrame();
    if (!SameRect(ring, lastRingFrame)) damage = Union(damage, Union(ring, lastRingFrame));
    lastRingFrame = ring;
    lastFrame.swap(thisFrame);
    lastBackground = CurrentTheme->background;
    // A node grown to infinity has no region to repaint but the whole window.
    return partial && IsFiniteRect(damage);
}

void UIContext::render() {
    Renderer::AdvancePictureFrame();
    ensureDrawOrder();
    RectFrame damage;
    const bool partial = findDamage(damage);
    const RectFrame repainted = Renderer::BeginWindowFrame(CurrentTheme->background, partial ? &damage : nullptr);
    Renderer::BeginFrame();
    draw(partial ? &repainted : nullptr);
    Renderer::EndWindowFrame();
}

void UIContext::draw(const RectFrame* area) {
    ensureDrawOrder();
    surfaceRun.clear();
    ClipShape runClip;
    auto drawRun = [this] {
        if (!surfaceRun.empty()) Renderer::DrawNodes(surfaceRun);
        surfaceRun.clear();
    };
    for (UINode* node : drawOrder) {
        if (!node->primitive.visible) continue;
        if (clippedAway(*node)) continue;
        // A run of composites shares one clip: a new clip ends the run.
        if (!ClipEquals(node->primitive.clip, runClip, 1e-4f)) {
            drawRun();
            runClip = node->primitive.clip;
            Renderer::SetClip(runClip);
        }
        if (drawsLive(*node)) {
            drawRun();
            node->draw();
        } else {
            const RectFrame bounds = node->paintBounds();
            if (IsEmpty(bounds)) {
                Renderer::ReleaseCachedSurface(node->id);
            } else if (area == nullptr || Touches(bounds, *area)) {
                surfaceRun.push_back({&node->id, bounds, node->dirty, [node] { node->draw(); }});
            }
        }
        node->dirty = false;
    }
    drawRun();
    drawFocusRing();
    Renderer::ClearClip();
}

}  // namespace KAVRYN
