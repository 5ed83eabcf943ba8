// Input handling, animation and paint bounds shared by SwitchNode and
// CheckboxNode. Both toggle on a press inside their own rectangle (never on
// the caption to its right), consume that press so that nodes beneath them do
// not see it, and ease a state progress and a hover progress.
#pragma once

#include <functional>
#include <string>

#include "style/types.h"

namespace KAVRYN {

class UINode;
struct UIPrimitive;

// Horizontal gap between a toggle's body and its caption, in px.
constexpr float kToggleCaptionGap = 10.0f;

// Whether the pointer is over an enabled toggle that may take input.
bool ToggleHovered(const UIPrimitive& primitive);

// One frame of a toggle: flips `checked` on a press over it, then eases
// `stateProgress` toward `checked` at `stateRate` per second and
// `hoverProgress` toward the hover state.
void UpdateToggle(UINode& node, bool& checked, const std::function<void(bool)>& onChange, float& stateProgress,
                  float& hoverProgress, float stateRate);

bool ToggleWantsContinuousUpdate(const UIPrimitive& primitive, bool checked, float stateProgress,
                                 float hoverProgress);

// The rectangle a toggle paints: its frame widened by the caption, with a
// 3 px margin, grown where the drawn body or the caption's glyphs (drawn with
// the baseline centred on the frame, starting at `captionX`) stick out of it.
RectFrame TogglePaintBounds(const RectFrame& frame, const RectFrame& body, const std::string& caption, float fontSize,
                            float captionX);

}  // namespace KAVRYN
