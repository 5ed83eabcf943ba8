/*
 * SwitchNode paints a pill-shaped track whose colour blends from a muted surface colour to the
 * theme's primary colour as toggleProgress rises, with a round knob sliding across it and a
 * caption to the right of the frame. update and wantsContinuousUpdate pass the click state, the
 * checked flag, the callback and both progress values to the shared toggle helpers. trackRect
 * gives the track geometry to both paintBounds and draw, so the reported bounds match what is
 * painted.
 */
#include "widgets/switch.h"

#include <algorithm>

#include "style/animation.h"
#include "widgets/toggle.h"
#include "widgets/widget_paint.h"

namespace KAVRYN {
namespace {

// Rate handed to UpdateToggle for animating toggleProgress and hoverProgress.
constexpr float kToggleRate = 16.0f;
constexpr float kMinTrackHeight = 18.0f;
constexpr float kKnobInset = 3.0f;

}  // namespace

SwitchNode::SwitchNode(std::string id) : UINode(std::move(id)) {}

void SwitchNode::resetDefaults() {
    primitive = UIPrimitive{};
    // Default size 46 by 24 px, before the properties are reset to their declared defaults.
    primitive.width = 46.0f;
    primitive.height = 24.0f;
    ResetProperties<SwitchProperties>(*this);
}

void SwitchNode::update() { UpdateToggle(*this, click, checked, onChange, toggleProgress, hoverProgress, kToggleRate); }

bool SwitchNode::wantsContinuousUpdate() const {
    return ToggleWantsContinuousUpdate(*this, checked, toggleProgress, hoverProgress);
}

// The track never gets thinner than 18 px; a thinner frame keeps it centred.
RectFrame SwitchNode::trackRect(const RectFrame& frame) const {
    const float height = std::max(frame.height, kMinTrackHeight);
    return {frame.x, frame.y + (frame.height - height) / 2, frame.width, height};
}

RectFrame SwitchNode::paintBounds() const {
    const RectFrame f = PrimitiveFrame(primitive);
    return TogglePaintBounds(f, trackRect(f), label, fontSize, f.x + f.width + kToggleCaptionGap);
}

void SwitchNode::draw() {
    const Theme& theme = *CurrentTheme;
    const float o = primitive.opacity;
    const RectFrame f = PrimitiveFrame(primitive);
    const RectFrame track = trackRect(f);

    const Color off = Lerp(theme.surface_hover, theme.surface_active, 0.3f);
    const Color base = Lerp(off, theme.primary, toggleProgress);
    // Hover lightens the track by at most 8% toward white, keeping the base alpha.
    const Color trackColor = Lerp(base, Color{1, 1, 1, base.a}, 0.08f * hoverProgress);
    // This always equals half the track height, which makes the ends fully round: a 24 px frame
    // gives 12, and a 10 px frame gives an 18 px track with rounding 9.
    const float trackRounding = f.height > kMinTrackHeight ? f.height / 2 : kMinTrackHeight / 2;
    FillRect(track.x, track.y, track.width, track.height, ApplyOpacity(trackColor, o), trackRounding);

    // The knob is inset 3 px on every side. With the default 46x24 frame it is 18 px and travels
    // 46 - 6 - 18 = 22 px, so at progress 1 it sits at x + 25 and ends 3 px before the right edge.
    const float knob = std::max(track.height - 2 * kKnobInset, 0.0f);
    const float travel = std::max(f.width - 2 * kKnobInset - knob, 0.0f);
    FillRect(f.x + kKnobInset + travel * toggleProgress, track.y + kKnobInset, knob, knob,
             ApplyOpacity(Lerp(theme.surface, Color{1, 1, 1, 1}, 0.75f), o), knob / 2);

    DrawCaption(label, f.x + f.width + kToggleCaptionGap, CaptionBaseline(f.y, f.height, fontSize),
                ApplyOpacity(theme.text, o), FontScale(fontSize));
}

}  // namespace KAVRYN
