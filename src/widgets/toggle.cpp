/*
 * Runs one frame of a two-state widget and sizes its repaint area. UpdateToggle turns a click from
 * UpdateClick into a flipped flag and an onChange call, then eases both progress values through
 * StepProgress, which marks the node dirty and asks for frames only for steps big enough to see.
 * The caller owns the ClickState, the flag and both progress values and passes the same ones each
 * frame.
 */
#include "widgets/toggle.h"

#include <algorithm>
#include <cmath>

#include "context/node.h"
#include "input/state.h"
#include "renderer/renderer.h"
#include "style/animation.h"
#include "widgets/widget_paint.h"

namespace KAVRYN {
namespace {

constexpr float kHoverRate = 12.0f;
constexpr float kSnapDistance = 0.01f;
constexpr float kToggleRepaintSeconds = 0.16f;

// Unlike ApproachValue, snaps from 0.01 away and repaints only for visible steps.
void StepProgress(UINode& node, float& value, float target, float rate) {
    if (std::fabs(value - target) <= kSettleEpsilon) return;
    float next = Lerp(value, target, rate * State.deltaTime);
    // Each Lerp step covers only a share of what is left, so without this jump the value would
    // creep on and keep requesting frames; once it lands on the target the settle check above ends
    // the work.
    if (std::fabs(next - target) <= kSnapDistance) next = target;
    // Computed before the assignment because it compares the new value with the old one.
    const bool visibleStep = std::fabs(next - value) > kChangeEpsilon;
    value = next;
    if (visibleStep) {
        node.markDirty();
        State.requests.framesFor(kToggleRepaintSeconds);
    }
}

}  // namespace

void UpdateToggle(UINode& node, ClickState& click, bool& checked, const std::function<void(bool)>& onChange,
                  float& stateProgress, float& hoverProgress, float stateRate) {
    ClickOptions options;
    options.consumePress = true;
    if (UpdateClick(node, click, options).clicked) {
        checked = !checked;
        if (onChange) onChange(checked);
        node.markDirty();
        State.requests.framesFor(kToggleRepaintSeconds);
    }
    // Runs after the click handling so a flip starts easing toward its new target in the same
    // frame.
    StepProgress(node, stateProgress, checked ? 1.0f : 0.0f, stateRate);
    StepProgress(node, hoverProgress, click.hovered ? 1.0f : 0.0f, kHoverRate);
}

bool ToggleWantsContinuousUpdate(const UINode& node, bool checked, float stateProgress, float hoverProgress) {
    // Uses the live pointer rather than click.hovered, so a hover change is seen even before the
    // next UpdateToggle.
    const float hoverTarget = PointerOver(node) ? 1.0f : 0.0f;
    return std::fabs(stateProgress - (checked ? 1.0f : 0.0f)) > kSettleEpsilon ||
           std::fabs(hoverProgress - hoverTarget) > kSettleEpsilon;
}

RectFrame TogglePaintBounds(const RectFrame& frame, const RectFrame& body, const std::string& caption, float fontSize,
                            float captionX) {
    constexpr float kMargin = 3.0f;
    float width = frame.width;
    float height = frame.height;
    RectFrame glyphs;
    if (!caption.empty()) {
        glyphs = Renderer::MeasureTextBounds(caption, FontScale(fontSize));
        height = std::max(height, glyphs.height);
        // A negative measured width adds nothing, but the gap is still added.
        width += std::max(glyphs.width, 0.0f) + kToggleCaptionGap;
        glyphs.x += captionX;
        glyphs.y += CaptionBaseline(frame.y, frame.height, fontSize);
    }
    // Example: frame {10, 10, 40, 20} and a 50 px wide, 16 px high caption give width 40 + 50 + 10
    // = 100 and height 20, so bounds {7, 7, 106, 26}.
    const RectFrame bounds{frame.x - kMargin, frame.y - kMargin, width + 2 * kMargin, height + 2 * kMargin};
    // Rectangles draw nothing outside their own box: the body's box is enough.
    return UnionRect(UnionRect(bounds, body), glyphs);
}

}  // namespace KAVRYN
