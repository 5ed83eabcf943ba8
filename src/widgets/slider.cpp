/*
 * Runs a horizontal slider whose `value` runs from 0 to 1 across the frame. `update` moves two
 * eased amounts, `hoverProgress` and `activeProgress`, starts a drag on a press inside the frame
 * and ends it on release, and turns the pointer's x into a value while dragging. Keys go through
 * `change`, which alone writes `value` and calls `onChange`. `draw` reads the clamped value and
 * the larger progress to size and tint the fill and knob, and `paintBounds` leaves room for the
 * largest knob.
 */
#include "widgets/slider.h"

#include <algorithm>
#include <cmath>

#include "input/state.h"
#include "style/animation.h"
#include "widgets/click_behavior.h"
#include "widgets/widget_paint.h"

namespace KAVRYN {
namespace {

constexpr float kTrackThickness = 4.0f;
constexpr float kKnobReach = 12.0f;  // half side of the knob's hover box
constexpr float kKnobRadius = 8.0f;
constexpr float kKnobActiveRadius = 9.5f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

SliderNode::SliderNode(std::string id) : UINode(std::move(id)) {}

void SliderNode::resetDefaults() {
    primitive = UIPrimitive{};
    primitive.width = 300.0f;
    primitive.height = 20.0f;
    ResetProperties<SliderProperties>(*this);
}

float SliderNode::ValueAtPointer(const RectFrame& track, float pointerX) {
    // Example: track x 100, width 300, pointer 175 gives 0.25. Callers check that the width is
    // above zero first.
    return Clamp01((pointerX - track.x) / track.width);
}

// The knob's hover box reaches past the track; like the track it only
// reacts while the slider may take input.
bool SliderNode::pointerOnKnob(const RectFrame& frame) const {
    if (!primitive.enabled || (State.inputBlocked && primitive.layer != RenderLayer::Popup)) return false;
    // The knob's centre is at the value's fraction of the width, half-way down, and its hover box
    // is 24 by 24 around it.
    const float kx = frame.x + Clamp01(value) * frame.width;
    const float ky = frame.y + frame.height / 2;
    return std::fabs(State.mouseX - kx) <= kKnobReach && std::fabs(State.mouseY - ky) <= kKnobReach;
}

void SliderNode::update() {
    const RectFrame f = PrimitiveFrame(primitive);
    const float dt = State.deltaTime;
    const bool inside = primitive.enabled && PrimitiveContains(primitive, State.mouseX, State.mouseY);

    float hoverTarget = 0.0f, hoverRate = 10.0f;
    // Inside the frame or while dragging, the hover amount rises at rate 15. The knob box alone,
    // which reaches past the frame, rises at rate 10.
    if (inside || dragging) {
        hoverTarget = 1.0f;
        hoverRate = 15.0f;
    } else if (pointerOnKnob(f)) {
        hoverTarget = 1.0f;
    }
    if (ApproachValue(hoverProgress, hoverTarget, hoverRate * dt)) markDirty();
    if (ApproachValue(activeProgress, dragging ? 1.0f : 0.0f, 18.0f * dt)) markDirty();

    // A press inside starts the drag in the same frame, so the value jumps to the pointer at once
    // below.
    if (State.pressFree() && inside) {
        dragging = true;
        focusRequested = true;
        markDirty();
    }
    if (!State.mouseDown && dragging) {
        dragging = false;
        markDirty();
    }
    if (dragging && State.mouseDown && primitive.enabled && f.width > 0.0f) {
        change(ValueAtPointer(f, State.mouseX));
    }
    handleKeys();
}

void SliderNode::change(float next) {
    // Callers pass values already clamped to 0..1, so `value` stays in range once any change is
    // made.
    if (std::fabs(next - value) <= kChangeEpsilon) return;
    value = next;
    if (onChange) onChange(next);
    markDirty();
}

// A key that would not move the value (Home at 0) is left to the application.
void SliderNode::handleKeys() {
    constexpr float kArrowStep = 0.01f, kPageStep = 0.1f;
    const float current = Clamp01(value);
    const struct {
        int key;
        float target;
    } moves[] = {{Key::Left, current - kArrowStep}, {Key::Down, current - kArrowStep},
                 {Key::Right, current + kArrowStep}, {Key::Up, current + kArrowStep},
                 {Key::PageDown, current - kPageStep}, {Key::PageUp, current + kPageStep},
                 {Key::Home, 0.0f}, {Key::End, 1.0f}};
    for (const auto& move : moves) {
        const float target = Clamp01(move.target);
        // Compares against the raw value rather than `current`. Example: 0.5 with Right gives
        // 0.51; a value of 1.3 with End still moves to 1.
        if (std::fabs(target - value) > kChangeEpsilon && State.keysPressed[move.key] &&
            TakeFocusedKey(*this, move.key)) {
            change(target);
            return;
        }
    }
}

bool SliderNode::wantsContinuousUpdate() const {
    return dragging || IsAnimating(hoverProgress) || IsAnimating(activeProgress);
}

// Wide and tall enough for the largest (active) knob at either end of the
// track. Rectangles draw nothing outside their own box, so the knob's box is
// all that has to fit.
RectFrame SliderNode::paintBounds() const {
    // Example: frame x 0, width 300, height 20. The knob's sweep spans x -9.5 to 309.5 and 19
    // pixels around the middle, and the union also covers the frame's full height.
    constexpr float reach = kKnobActiveRadius;
    const RectFrame f = PrimitiveFrame(primitive);
    const RectFrame knobSweep{f.x - reach, f.y + f.height / 2 - reach, f.width + 2 * reach, 2 * reach};
    return UnionRect({f.x - kKnobRadius, f.y, f.width + 2 * kKnobRadius, f.height}, knobSweep);
}

void SliderNode::draw() {
    const Theme& theme = *CurrentTheme;
    const float o = primitive.opacity;
    const RectFrame f = PrimitiveFrame(primitive);
    const float v = Clamp01(value);
    const float g = Clamp01(std::max(activeProgress, hoverProgress));
    const float trackY = f.y + (f.height - kTrackThickness) / 2;
    const float trackRounding = kTrackThickness / 2;

    // The dark theme mixes a little more of the active surface into the track.
    const float trackMix = CurrentTheme == &DarkTheme ? 0.24f : 0.18f;
    FillRect(f.x, trackY, f.width, kTrackThickness,
             ApplyOpacity(Lerp(theme.surface_hover, theme.surface_active, trackMix), o), trackRounding);
    // Values at or below 0.01 draw no fill.
    if (v > 0.01f) {
        // At rest the fill is slightly transparent; hover or drag brings it to full primary as `g`
        // rises.
        const Color restingFill{theme.primary.r, theme.primary.g, theme.primary.b, 0.86f};
        FillRect(f.x, trackY, v * f.width, kTrackThickness, ApplyOpacity(Lerp(restingFill, theme.primary, g), o),
                 trackRounding);
    }
    // Grows from 8 to 9.5 pixels as the slider is hovered or dragged.
    const float radius = Lerp(kKnobRadius, kKnobActiveRadius, g);
    FillRect(f.x + v * f.width - radius, f.y + (f.height - 2 * radius) / 2, 2 * radius, 2 * radius,
             ApplyOpacity(Lerp(theme.text, theme.primary, g), o), radius);
}

}  // namespace KAVRYN
