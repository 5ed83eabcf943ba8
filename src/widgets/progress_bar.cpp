/*
 * Eases a progress bar's shown fill toward its declared value, clamped to 0..1, and draws a
 * rounded track with the fill over it. Each update moves the fill a share of the remaining gap
 * until it is within kSettleEpsilon, and requests updates until then.
 */
#include "widgets/progress_bar.h"

#include <algorithm>
#include <cmath>

#include "input/state.h"
#include "style/animation.h"
#include "widgets/widget_paint.h"

namespace KAVRYN {
namespace {

constexpr float kEaseRate = 10.0f;

}  // namespace

ProgressBarNode::ProgressBarNode(std::string id) : UINode(std::move(id)) {}

void ProgressBarNode::resetDefaults() {
    primitive = UIPrimitive{};
    primitive.width = 300.0f;
    primitive.height = 15.0f;
    ResetProperties<ProgressBarProperties>(*this);
}

float ProgressBarNode::targetValue() const { return std::clamp(value, 0.0f, 1.0f); }

// The shown value eases without snapping; it stops within 0.001 of the target.
void ProgressBarNode::update() {
    const float target = targetValue();
    // The first update shows the target at once.
    if (displayValue < 0.0f) displayValue = target;
    if (std::fabs(displayValue - target) > kSettleEpsilon) {
        // The share is 10 times deltaTime: at 60 frames a second, about a sixth of the gap per
        // frame.
        displayValue = Lerp(displayValue, target, kEaseRate * State.deltaTime);
        markDirty();
    }
}

bool ProgressBarNode::wantsContinuousUpdate() const {
    return displayValue < 0.0f || std::fabs(displayValue - targetValue()) > kSettleEpsilon;
}

void ProgressBarNode::draw() {
    const Theme& theme = *CurrentTheme;
    const float o = primitive.opacity;
    const RectFrame f = PrimitiveFrame(primitive);
    const float rounding = f.height / 2;
    FillRect(f.x, f.y, f.width, f.height, ApplyOpacity(theme.surface_hover, o), rounding);
    // At or below 0.01 only the track is drawn.
    if (displayValue > 0.01f) {
        FillRect(f.x, f.y, f.width * std::clamp(displayValue, 0.0f, 1.0f), f.height, ApplyOpacity(theme.primary, o),
                 rounding);
    }
}

}  // namespace KAVRYN
