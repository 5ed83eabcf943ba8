// Interpolation and the per-frame approach rule used by every animated widget.
#pragma once

#include "style/types.h"

namespace KAVRYN {

// a + (b - a) * t with t clamped to 0..1.
float Lerp(float a, float b, float t);
Color Lerp(const Color& a, const Color& b, float t);

// Values within this distance of their target are snapped to it.
constexpr float kSettleEpsilon = 0.001f;

// Moves `value` towards `target` by Lerp(value, target, fraction), snapping to
// the target once within kSettleEpsilon. Returns true when the value changed
// (the caller then marks itself dirty and invalidates its layer).
bool ApproachValue(float& value, float target, float fraction);

// Fraction for a duration-based approach: deltaTime / duration, or 1 when
// the duration is not positive.
float DurationFraction(float deltaTime, float duration);

// True while a progress value is still strictly between its two rest states.
inline bool IsAnimating(float progress) { return progress > kSettleEpsilon && progress < 1.0f - kSettleEpsilon; }

}  // namespace KAVRYN
