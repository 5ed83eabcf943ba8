// The keyboard outside the nodes: which node holds the focus, Tab and
// Shift+Tab, the focus ring, the application's shortcuts and key handler,
// and Escape. The nodes read their own keys in update() while they hold
// the focus; what they leave unused comes here afterwards.
#include <algorithm>

#include "context/ui_context.h"
#include "input/key_names.h"
#include "input/state.h"
#include "renderer/clip.h"
#include "renderer/renderer.h"

namespace KAVRYN {
namespace {

constexpr float kRingGap = 2.0f;    // between the node and the ring
constexpr float kRingWidth = 2.0f;

bool Held(int left, int right) {
    return State.keys[left] || State.keys[right] || State.keysPressed[left] || State.keysPressed[right];
}

// Control can come up before the composition that sees the key it went
// down with, so a modifier pressed this frame counts as held.
unsigned HeldModifiers() {
    unsigned modifiers = 0;
    if (Held(Key::LeftControl, Key::RightControl)) modifiers |= Modifier::Ctrl;
    if (Held(Key::LeftShift, Key::RightShift)) modifiers |= Modifier::Shift;
    if (Held(Key::LeftAlt, Key::RightAlt)) modifiers |= Modifier::Alt;
    if (Held(Key::LeftSuper, Key::RightSuper)) modifiers |= Modifier::Super;
    return modifiers;
}

bool TakeKey(int key) {
    if (!State.keysPressed[key]) return false;
    State.keysPressed[key] = false;
    return true;
}

// Tab goes through positive indices first, in ascending order, then the
// nodes without one in declaration order.
bool TabBefore(const UINode* a, const UINode* b) {
    const int ia = a->primitive.tabIndex, ib = b->primitive.tabIndex;
    if ((ia > 0) != (ib > 0)) return ia > 0;
    return ia > 0 && ia < ib;
}

}  // namespace

void UIContext::addShortcut(int key, unsigned modifiers, std::function<void()> callback) {
    shortcuts.push_back(Shortcut{key, modifiers, std::move(callback)});
}

void UIContext::setKeyHandler(KeyHandler handler) { keyHandler = std::move(handler); }

void UIContext::requestFocus(const std::string& fullId) { requestedFocusId = fullId; }

bool UIContext::takeEscapeClose() {
    const bool asked = escapeClose;
    escapeClose = false;
    return asked;
}

namespace {

bool CanHoldFocus(const UINode* node, std::uint64_t build) {
    return node != nullptr && node->lastSeenBuild == build && node->primitive.visible && node->primitive.enabled &&
           node->focusable();
}

}  // namespace

UINode* UIContext::focusedNode() const {
    if (focusId.empty()) return nullptr;
    UINode* node = findNode(focusId);
    return CanHoldFocus(node, buildCounter) ? node : nullptr;
}

void UIContext::giveFocus(UINode* node, bool ring) {
    focusRing = ring;
    if (node->id == focusId && node->hasFocus) return;
    dropFocus();
    focusRing = ring;
    focusId = node->id;
    node->setFocus(true);
}

void UIContext::dropFocus() {
    if (UINode* node = focusId.empty() ? nullptr : findNode(focusId)) node->setFocus(false);
    focusId.clear();
    focusRing = false;
}

std::vector<UINode*> UIContext::tabOrder() const {
    std::vector<UINode*> order;
    for (UINode* node : buildOrder) {
        if (CanHoldFocus(node, buildCounter) && node->primitive.tabIndex >= 0) order.push_back(node);
    }
    std::stable_sort(order.begin(), order.end(), TabBefore);
    return order;
}

void UIContext::moveFocus(bool backwards) {
    const std::vector<UINode*> order = tabOrder();
    if (order.empty()) return;
    const auto current = std::find(order.begin(), order.end(), focusedNode());
    const auto count = static_cast<std::ptrdiff_t>(order.size());
    std::ptrdiff_t next = backwards ? count - 1 : 0;
    if (current != order.end()) {
        next = ((current - order.begin()) + (backwards ? count - 1 : 1)) % count;
    }
    giveFocus(order[static_cast<std::size_t>(next)], true);
}

void UIContext::dispatchKeysBefore() {
    UINode* focused = focusedNode();
    if (focused == nullptr && !focusId.empty()) dropFocus();
    // `focus=True` takes the focus when the declaration turns it on, so Tab
    // can still move away from a node that keeps declaring it.
    for (UINode* node : buildOrder) {
        const bool declared = node->primitive.focus;
        if (declared && !node->focusDeclared && CanHoldFocus(node, buildCounter)) giveFocus(node, true);
        node->focusDeclared = declared;
    }
    if (!requestedFocusId.empty()) {
        UINode* node = findNode(requestedFocusId);
        if (CanHoldFocus(node, buildCounter)) giveFocus(node, true);
        requestedFocusId.clear();
    }
    const unsigned modifiers = HeldModifiers();
    if ((modifiers & ~Modifier::Shift) == 0 && TakeKey(Key::Tab)) moveFocus(modifiers == Modifier::Shift);
    // Escape in a text box ends the editing first; the next one closes.
    RectFrame caret;
    focused = focusedNode();
    if (focused != nullptr && focused->focusedCaretBounds(caret) && TakeKey(Key::Escape)) dropFocus();
}

void UIContext::dispatchKeysAfter(bool framePressed) {
    if (framePressed) {
        UINode* pressed = nullptr;
        for (auto it = drawOrder.rbegin(); it != drawOrder.rend(); ++it) {
            UINode* node = *it;
            if (node->focusRequested && pressed == nullptr && CanHoldFocus(node, buildCounter)) pressed = node;
            node->focusRequested = false;
        }
        if (pressed != nullptr) {
            giveFocus(pressed, false);
        } else {
            dropFocus();
        }
    }
    runShortcutsAndKeyHandler();
}

void UIContext::runShortcutsAndKeyHandler() {
    const unsigned modifiers = HeldModifiers();
    const UINode* focused = focusedNode();
    // A held Escape repeats: only the press asks to close, so a refusing
    // on_close is not asked thirty times a second.
    const bool escapeRepeats = escapeHeld;
    escapeHeld = State.keys[Key::Escape];
    bool ranCode = false;
    for (int key = 0; key < kKeyCount; ++key) {
        if (!State.keysPressed[key] || ModifierBitOfKey(key) != 0) continue;
        if (focused != nullptr && focused->ownsKey(key, modifiers)) continue;
        bool handled = false;
        for (const Shortcut& shortcut : shortcuts) {
            if (shortcut.key != key || shortcut.modifiers != modifiers || !shortcut.callback) continue;
            shortcut.callback();
            handled = ranCode = true;
        }
        if (!handled && keyHandler && !KeyName(key).empty()) {
            const bool types = key < Key::Escape && (modifiers & ~Modifier::Shift) == 0;
            handled = keyHandler(key, modifiers, types ? State.freeText() : std::string());
            ranCode = true;
        }
        if (key == Key::Escape && !handled && !escapeRepeats) escapeClose = true;
    }
    // What the application changed shows in this frame.
    if (ranCode) recomposePending = true;
}

// ---- the focus ring ----

RectFrame UIContext::focusRingFrame() const {
    if (!focusRing) return RectFrame{};
    const UINode* node = focusedNode();
    if (node == nullptr || !node->showsFocusRing()) return RectFrame{};
    const RectFrame f = node->hitFrame();
    const float reach = kRingGap + kRingWidth;
    return {f.x - reach, f.y - reach, f.width + 2 * reach, f.height + 2 * reach};
}

void UIContext::drawFocusRing() {
    const RectFrame r = focusRingFrame();
    if (!(r.width > 0.0f && r.height > 0.0f)) return;
    Renderer::SetClip(focusedNode()->primitive.clip);
    const Color color = CurrentTheme->primary;
    const Color none{0, 0, 0, 0};
    const float w = kRingWidth;
    Renderer::DrawRect(r.x, r.y, r.width, w, color, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, none);
    Renderer::DrawRect(r.x, r.y + r.height - w, r.width, w, color, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, none);
    Renderer::DrawRect(r.x, r.y + w, w, r.height - 2 * w, color, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, none);
    Renderer::DrawRect(r.x + r.width - w, r.y + w, w, r.height - 2 * w, color, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, none);
}

}  // namespace KAVRYN
