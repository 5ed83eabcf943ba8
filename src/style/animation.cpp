/*
 * Linear interpolation with a clamped factor, and the per-frame rule that moves a value toward its
 * target.
 */
#include "style/animation.h"

#include <cmath>

namespace KAVRYN {

static float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

Color Lerp(const Color& a, const Color& b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

bool ApproachValue(float& value, float target, float fraction) {
    // Already settled, so callers skip marking themselves dirty.
    if (std::fabs(value - target) <= kSettleEpsilon) return false;
    value = Lerp(value, target, fraction);
    if (std::fabs(value - target) <= kSettleEpsilon) value = target;
    return true;
}

// A result above 1, e.g. 0.05 s over 0.02 s giving 2.5, is clamped by Lerp, so the value lands on
// its target.
float DurationFraction(float deltaTime, float duration) { return duration <= 0.0f ? 1.0f : deltaTime / duration; }

}  // namespace KAVRYN
