// Input handling, animation and paint bounds shared by SwitchNode and
// CheckboxNode. Both toggle on a click (click_behavior.h) inside their own
// rectangle (never on the caption to its right), or on Space or Enter while
// focused, consume the press so that nodes beneath them do not see it, and
// ease a state progress and a hover progress.
#pragma once

#include <functional>
#include <string>

#include "style/types.h"
#include "widgets/click_behavior.h"

namespace KAVRYN {

class UINode;

// Horizontal gap between a toggle's body and its caption, in px.
constexpr float kToggleCaptionGap = 10.0f;

// One frame of a toggle: flips `checked` on a click, then eases
// `stateProgress` toward `checked` at `stateRate` per second and
// `hoverProgress` toward the hover state.
void UpdateToggle(UINode& node, ClickState& click, bool& checked, const std::function<void(bool)>& onChange,
                  float& stateProgress, float& hoverProgress, float stateRate);

bool ToggleWantsContinuousUpdate(const UINode& node, bool checked, float stateProgress, float hoverProgress);

// The rectangle a toggle paints: its frame widened by the caption, with a
// 3 px margin, grown where the drawn body or the caption's glyphs (drawn with
// the baseline centred on the frame, starting at `captionX`) stick out of it.
RectFrame TogglePaintBounds(const RectFrame& frame, const RectFrame& body, const std::string& caption, float fontSize,
                            float captionX);

}  // namespace KAVRYN
