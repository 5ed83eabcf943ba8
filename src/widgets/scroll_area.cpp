#include "widgets/scroll_area.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "input/state.h"
#include "renderer/renderer.h"
#include "style/animation.h"
#include "widgets/click_behavior.h"

namespace KAVRYN {

namespace {

// Moves `offset` a `fraction` of the way to `target`, landing on it once
// less than half a device pixel (at `scale` device pixels per logical one)
// remains, or less than a few steps of a double at that magnitude, whichever
// is more: the rest would not show, and a smaller step might not change the
// value at all. Returns whether the offset changed.
bool GlideAxis(double& offset, double target, double fraction, float scale) {
    const double halfPixel = 0.5 / (scale > 0.0f ? static_cast<double>(scale) : 1.0);
    const double settle = std::max(halfPixel, 4.0 * DBL_EPSILON * std::max(std::fabs(offset), std::fabs(target)));
    if (offset == target) return false;
    const double next = offset + (target - offset) * fraction;
    offset = std::fabs(target - next) < settle ? target : next;
    return true;
}

// A declared offset: NaN means the start (it would never compare equal, and
// the glide would never end); negative ones are clamped to it.
double NonNegative(double value) { return std::isnan(value) ? 0.0 : std::max(value, 0.0); }

// Room kept between a revealed caret and the viewport's edge.
constexpr float kRevealMargin = 8.0f;

bool Inside(const RectFrame& r, float x, float y) {
    return x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height;
}

bool KeyboardActivity() {
    if (!State.freeText().empty()) return true;
    return std::any_of(std::begin(State.keysPressed), std::end(State.keysPressed), [](bool key) { return key; });
}

// The coordinate along the scroll direction.
double& Along(ScrollPoint& p, bool vertical) { return vertical ? p.y : p.x; }
double Along(const ScrollPoint& p, bool vertical) { return vertical ? p.y : p.x; }
float Start(const RectFrame& r, bool vertical) { return vertical ? r.y : r.x; }
float Length(const RectFrame& r, bool vertical) { return vertical ? r.height : r.width; }

}  // namespace

// ---- node ----

ScrollAreaNode::ScrollAreaNode(std::string id) : PanelNode(std::move(id)) {}

void ScrollAreaNode::resetDefaults() {
    PanelNode::resetDefaults();
    primitive.background = Color{0, 0, 0, 0};
    ResetProperties<ScrollAreaProperties>(*this);
}

// A declared offset replaces where the view is heading.
void ScrollAreaNode::adoptDeclared() {
    scroll.direction = direction;
    scroll.gap = std::max(gap, 0.0f);
    scroll.paddingLeft = std::max(padding.left, 0.0f);
    scroll.paddingTop = std::max(padding.top, 0.0f);
    scroll.paddingRight = std::max(padding.right, 0.0f);
    scroll.paddingBottom = std::max(padding.bottom, 0.0f);
    if (offset.set) {
        scroll.target = {NonNegative(offset.value.x), NonNegative(offset.value.y)};
        if (!animate) {
            scroll.offset = scroll.target;  // the content is laid out from it right after
            if (scroll.laidOut) scroll.clampOffsets();
            return;  // reported by the next update, like any other change
        }
        reportedTarget = scroll.target;
    }
}

bool ScrollAreaNode::wantsContinuousUpdate() const {
    return draggingThumb || scroll.offset.x != scroll.target.x || scroll.offset.y != scroll.target.y;
}

RectFrame ScrollAreaNode::trackRect() const {
    if (!scroll.canScroll()) return {};
    const RectFrame& v = scroll.viewport;
    if (scroll.vertical()) return {v.x + v.width, v.y, scroll.barThickness, v.height};
    return {v.x, v.y + v.height, v.width, scroll.barThickness};
}

float ScrollAreaNode::thumbTravel() const {
    const bool vertical = scroll.vertical();
    const double view = Length(scroll.viewport, vertical);
    const double content = vertical ? scroll.contentHeight : scroll.contentWidth;
    const double thumb = std::max(static_cast<double>(kMinThumbLength), content > 0.0 ? view * view / content : view);
    return static_cast<float>(std::max(view - thumb, 0.0));
}

RectFrame ScrollAreaNode::thumbRect() const {
    RectFrame track = trackRect();
    if (track.width <= 0.0f || track.height <= 0.0f) return {};
    const bool vertical = scroll.vertical();
    const float travel = thumbTravel();
    const double maxOffset = vertical ? scroll.maxY() : scroll.maxX();
    const auto along = static_cast<float>(
        maxOffset > 0.0 ? std::clamp(Along(scroll.offset, vertical) / maxOffset, 0.0, 1.0) : 0.0);
    const float length = Length(track, vertical) - travel;
    if (vertical) return {track.x + 2.0f, track.y + along * travel, track.width - 4.0f, length};
    return {track.x + along * travel, track.y + 2.0f, length, track.height - 4.0f};
}

void ScrollAreaNode::applyWheel() {
    const Point2 wheel = scroll.wheel;
    scroll.wheel = {};
    if (wheel.x == 0.0f && wheel.y == 0.0f) return;
    if (scroll.vertical()) {
        scroll.target.y -= wheel.y * kWheelStep;
    } else {
        // A plain wheel scrolls a horizontal area too.
        scroll.target.x -= (wheel.x != 0.0f ? wheel.x : wheel.y) * kWheelStep;
    }
}

// With the keyboard focus: a wheel step per arrow, nine tenths of the view
// per page, either end for Home and End. A key that would not move the view
// is left to the application.
void ScrollAreaNode::applyKeys() {
    const bool vertical = scroll.vertical();
    const float current = Along(scroll.target, vertical);
    const float page = 0.9f * Length(scroll.viewport, vertical);
    const float end = vertical ? scroll.maxY() : scroll.maxX();
    const int back = vertical ? Key::Up : Key::Left, forward = vertical ? Key::Down : Key::Right;
    const struct {
        int key;
        float target;
    } moves[] = {{back, current - kWheelStep}, {forward, current + kWheelStep}, {Key::PageUp, current - page},
                 {Key::PageDown, current + page}, {Key::Home, 0.0f}, {Key::End, end}};
    for (const auto& move : moves) {
        const float target = std::clamp(move.target, 0.0f, end);
        if (std::fabs(target - current) > kChangeEpsilon && State.keysPressed[move.key] &&
            TakeFocusedKey(*this, move.key)) {
            Along(scroll.target, vertical) = target;
            return;
        }
    }
}

void ScrollAreaNode::handleScrollbar() {
    const bool vertical = scroll.vertical();
    const RectFrame track = trackRect();
    if (track.width <= 0.0f) {
        draggingThumb = false;
        return;
    }
    const float pointer = vertical ? State.mouseY : State.mouseX;
    const RectFrame thumb = thumbRect();
    if (State.pressFree() && PrimitiveContains(primitive, State.mouseX, State.mouseY) &&
        Inside(track, State.mouseX, State.mouseY)) {
        if (Inside(thumb, State.mouseX, State.mouseY)) {
            draggingThumb = true;
            thumbGrab = pointer - Start(thumb, vertical);
        } else {
            // A press on the track pages towards the pointer.
            const double page = 0.9 * Length(scroll.viewport, vertical);
            Along(scroll.target, vertical) += pointer < Start(thumb, vertical) ? -page : page;
        }
    }
    if (!draggingThumb) return;
    const float travel = thumbTravel();
    const double fraction =
        travel > 0.0f ? (static_cast<double>(pointer) - thumbGrab - Start(track, vertical)) / travel : 0.0;
    const double maxOffset = vertical ? scroll.maxY() : scroll.maxX();
    // The thumb follows the pointer at once (also to where it was released
    // within this frame); only the wheel glides.
    Along(scroll.target, vertical) = std::clamp(fraction, 0.0, 1.0) * maxOffset;
    Along(scroll.offset, vertical) = Along(scroll.target, vertical);
    draggingThumb = State.mouseDown;
    markDirty();  // the thumb moved or changed colour
    recomposeRequested = true;
}

// On keys, and when the focus moved to another node inside (Tab takes its
// key before the nodes see it).
void ScrollAreaNode::revealFocusedCaret() {
    RectFrame caret;
    const auto focused = std::find_if(scroll.contentNodes.begin(), scroll.contentNodes.end(), [&caret](const UINode* node) {
        if (node->focusedCaretBounds(caret)) return true;
        if (!node->hasFocus) return false;
        caret = node->hitFrame();  // a focused node without a caret is shown whole
        return true;
    });
    const UINode* node = focused == scroll.contentNodes.end() ? nullptr : *focused;
    const bool focusMoved = node != revealedFocus;
    revealedFocus = node;  // only compared, never followed
    if (node == nullptr || (!focusMoved && !KeyboardActivity())) return;
    const bool vertical = scroll.vertical();
    const double view = Length(scroll.viewport, vertical);
    // The caret in content coordinates, from where the content was laid out.
    const double start =
        static_cast<double>(Start(caret, vertical)) - Start(scroll.viewport, vertical) + Along(scroll.offset, vertical);
    const double end = start + Length(caret, vertical);
    double& target = Along(scroll.target, vertical);
    if (start - kRevealMargin < target) {
        target = start - kRevealMargin;
    } else if (end + kRevealMargin > target + view) {
        target = end + kRevealMargin - view;
    }
}

void ScrollAreaNode::glide() {
    const double fraction = std::clamp(static_cast<double>(DurationFraction(State.deltaTime, kGlideSeconds)), 0.0, 1.0);
    const bool movedX = GlideAxis(scroll.offset.x, scroll.target.x, fraction, State.dpiScaleX);
    const bool movedY = GlideAxis(scroll.offset.y, scroll.target.y, fraction, State.dpiScaleY);
    if (movedX || movedY) {
        markDirty();  // the thumb moved
        recomposeRequested = true;  // and so does the content
    }
}

void ScrollAreaNode::update() {
    applyWheel();
    applyKeys();
    handleScrollbar();
    revealFocusedCaret();
    if (scroll.laidOut) scroll.clampOffsets();
    if (std::fabs(scroll.target.x - reportedTarget.x) > kChangeEpsilon ||
        std::fabs(scroll.target.y - reportedTarget.y) > kChangeEpsilon) {
        reportedTarget = scroll.target;
        if (onScroll) onScroll(scroll.target.x, scroll.target.y);
    }
    glide();
}

void ScrollAreaNode::draw() {
    PanelNode::draw();
    const RectFrame track = trackRect();
    if (track.width <= 0.0f || track.height <= 0.0f) return;
    const float opacity = primitive.opacity;
    const bool active = draggingThumb;
    Color thumb = CurrentTheme->text;
    thumb.a *= active ? 0.55f : 0.35f;
    const RectFrame t = thumbRect();
    const float radius = 0.5f * std::min(t.width, t.height);
    Renderer::DrawRect(t.x, t.y, t.width, t.height, ApplyOpacity(thumb, opacity), radius, 0.0f, 0.0f, 0.0f, 0.0f,
                       Color{0, 0, 0, 0});
}

}  // namespace KAVRYN
