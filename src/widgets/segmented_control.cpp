/*
 * Runs a segmented control whose highlight position, `indicatorPosition`, is measured in segments
 * and is the only thing `draw` reads to place the highlight and tint the labels. Each frame
 * `update` first snaps that position when the control is new or its item count changed, then lets
 * a click or a key change `selected` through `select`, and only then calls `advanceSlide`, so a
 * new selection starts sliding in the same frame. The slide fields survive builds because
 * `resetDefaults` leaves them alone.
 */
#include "widgets/segmented_control.h"

#include <algorithm>
#include <cmath>

#include "input/state.h"
#include "renderer/renderer.h"
#include "style/animation.h"
#include "widgets/widget_paint.h"

namespace KAVRYN {
namespace {

constexpr float kRepaintSeconds = 0.3f;
constexpr float kMinSlideSeconds = 0.18f;
constexpr float kMaxSlideSeconds = 0.34f;
constexpr float kDefaultRounding = 6.0f;
constexpr float kIndicatorInset = 2.0f;

// Control points of the ease: (0, 0), (0.3, 0), (0.15, 1), (1, 1).
float EaseCurveX(float u) {
    const float v = 1.0f - u;
    return 3 * v * v * u * 0.3f + 3 * v * u * u * 0.15f + u * u * u;
}

float EaseCurveY(float u) { return 3 * (1.0f - u) * u * u + u * u * u; }

}  // namespace

SegmentedControlNode::SegmentedControlNode(std::string id) : UINode(std::move(id)) {}

// The indicator's animation state is kept across builds.
void SegmentedControlNode::resetDefaults() {
    primitive = UIPrimitive{};
    primitive.width = 300.0f;
    primitive.height = 35.0f;
    ResetProperties<SegmentedControlProperties>(*this);
}

// Example: frame x 0, width 300, 3 segments gives 100 each; pointer 250 maps to 2, and pointer 310
// maps to 3, which is clamped to 2.
int SegmentedControlNode::SegmentAt(const RectFrame& frame, int count, float pointerX) {
    const float segmentWidth = frame.width / static_cast<float>(count);
    const int index = static_cast<int>((pointerX - frame.x) / segmentWidth);
    return std::clamp(index, 0, count - 1);
}

float SegmentedControlNode::SlideDuration(float distance) {
    return std::clamp(kMinSlideSeconds + 0.1f * std::fabs(distance), kMinSlideSeconds, kMaxSlideSeconds);
}

// Finds the curve parameter whose x is the time fraction by bisection and
// returns the curve's y there.
float SegmentedControlNode::EaseSlide(float progress) {
    // The curve's x rises over 0..1 for these control points, so bisection works. Twelve halvings
    // narrow the bracket to 1/4096 of the range before its midpoint is used.
    float low = 0.0f, high = 1.0f;
    for (int i = 0; i < 12; ++i) {
        const float mid = (low + high) / 2;
        if (EaseCurveX(mid) < progress)
            low = mid;
        else
            high = mid;
    }
    return EaseCurveY((low + high) / 2);
}

Color SegmentedControlNode::SelectedTextColor(const Theme& theme) {
    const Color& p = theme.primary;
    // Weighted sum of the primary colour's channels. Example: yellow (1, 1, 0) gives 0.93, so the
    // label is dark; blue (0, 0, 1) gives 0.07, so it is white.
    const float luminance = 0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b;
    return luminance > 0.55f ? Color{0.04f, 0.04f, 0.04f, 1.0f} : Color{1, 1, 1, 1};
}

int SegmentedControlNode::clampedSelection() const {
    // An out-of-range `selected` is only shown clamped and is not rewritten. Example: 5 with three
    // items shows segment 2.
    if (items.empty()) return 0;
    return std::clamp(selected, 0, static_cast<int>(items.size()) - 1);
}

bool SegmentedControlNode::wantsContinuousUpdate() const {
    // An uninitialized control needs one update to place its indicator.
    return !items.empty() && (!indicatorInitialized || animationProgress < 1.0f);
}

void SegmentedControlNode::select(int index) {
    selected = index;
    if (onChange) onChange(index);
    markDirty();
    // Keeps frames coming for a while so the repaint and the start of the slide are drawn.
    State.requests.framesFor(kRepaintSeconds);
}

// The press is not consumed, and pressing the selected segment reports it again.
void SegmentedControlNode::handlePress(const RectFrame& frame) {
    ClickOptions options;
    options.keyClicks = false;  // Space would pick whatever segment lies in the middle
    // The width check keeps `SegmentAt` from dividing by zero; `update` has already returned when
    // there are no items.
    if (!UpdateClick(*this, click, options).clicked || frame.width <= 0.0f) return;
    select(SegmentAt(frame, static_cast<int>(items.size()), State.mouseX));
}

// The arrows stop at either end; a key that would not move the selection
// is left to the application.
void SegmentedControlNode::handleKeys() {
    const int last = static_cast<int>(items.size()) - 1;
    const int current = clampedSelection();
    const struct {
        int key;
        int target;
    } moves[] = {{Key::Left, current - 1}, {Key::Up, current - 1}, {Key::Right, current + 1},
                 {Key::Down, current + 1}, {Key::Home, 0},         {Key::End, last}};
    for (const auto& move : moves) {
        const int target = std::clamp(move.target, 0, last);
        // Only the first key in the table that moves the selection acts in a frame. Example: at
        // segment 0, Left and Up clamp to 0 and are skipped.
        if (target != current && State.keysPressed[move.key] && TakeFocusedKey(*this, move.key)) {
            select(target);
            return;
        }
    }
}

// A new target starts a slide from wherever the indicator is, even mid-slide.
void SegmentedControlNode::advanceSlide(int target) {
    // Example: heading to 1 and at 0.6, a new target of 3 restarts from 0.6, over 2.4 segments,
    // for 0.34 s.
    if (std::fabs(animationTo - static_cast<float>(target)) > kSettleEpsilon) {
        animationFrom = indicatorPosition;
        animationTo = static_cast<float>(target);
        animationDuration = SlideDuration(animationTo - animationFrom);
        animationProgress = 0.0f;
    } else if (animationProgress >= 1.0f) {
        return;
    }
    // A zero or negative frame time still advances the slide by a nominal step. The duration floor
    // below avoids dividing by zero.
    const float dt = State.deltaTime > 0.0f ? State.deltaTime : 1.0f / 120.0f;
    animationProgress = std::clamp(animationProgress + dt / std::max(animationDuration, 0.001f), 0.0f, 1.0f);
    indicatorPosition = Lerp(animationFrom, animationTo, EaseSlide(animationProgress));
    // Lands exactly on the target so that `wantsContinuousUpdate` turns false.
    if (animationProgress >= 1.0f || std::fabs(indicatorPosition - animationTo) < kSettleEpsilon) {
        animationProgress = 1.0f;
        indicatorPosition = animationTo;
    }
    markDirty();
    State.requests.framesFor(kRepaintSeconds);
}

void SegmentedControlNode::update() {
    const std::int64_t count = static_cast<std::int64_t>(items.size());
    // A new or resized control jumps to its selection without animating.
    if (!indicatorInitialized || count != lastItemCount) {
        const float start = static_cast<float>(clampedSelection());
        indicatorInitialized = true;
        lastItemCount = count;
        animationProgress = 1.0f;
        animationDuration = 0.0f;
        indicatorPosition = animationFrom = animationTo = start;
    }
    if (count == 0) return;
    handlePress(PrimitiveFrame(primitive));
    handleKeys();
    advanceSlide(clampedSelection());
}

void SegmentedControlNode::draw() {
    const Theme& theme = *CurrentTheme;
    const float o = primitive.opacity;
    const RectFrame f = PrimitiveFrame(primitive);
    const float rounding = primitive.rounding > 0.0f ? primitive.rounding : kDefaultRounding;
    FillRect(f.x, f.y, f.width, f.height, ApplyOpacity(theme.surface, o), rounding);
    if (items.empty()) return;

    const float segmentWidth = f.width / static_cast<float>(items.size());
    // Example: width 300 and three items give segments of 100; a position of 1.5 puts the
    // highlight's left edge at x 152.
    FillRect(f.x + indicatorPosition * segmentWidth + kIndicatorInset, f.y + kIndicatorInset,
             segmentWidth - 2 * kIndicatorInset, f.height - 2 * kIndicatorInset, ApplyOpacity(theme.primary, o),
             std::max(rounding - 1.0f, 0.0f));

    const Color selectedColor = SelectedTextColor(theme);
    const float scale = FontScale(fontSize);
    const float baseline = CaptionBaseline(f.y, f.height, fontSize);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const float proximity = std::clamp(1.0f - std::fabs(indicatorPosition - static_cast<float>(i)), 0.0f, 1.0f);
        // A smoothstep of the proximity. Example: at position 1.5, segments 1 and 2 each have
        // proximity 0.5 and blend 0.5, halfway between text and selected colours.
        const float blend = proximity * proximity * (3.0f - 2.0f * proximity);
        const float textWidth = Renderer::MeasureTextWidth(items[i], scale);
        DrawCaption(items[i], f.x + static_cast<float>(i) * segmentWidth + (segmentWidth - textWidth) / 2, baseline,
                    ApplyOpacity(Lerp(theme.text, selectedColor, blend), o), scale);
    }
}

}  // namespace KAVRYN
