// Value types, palettes, opacity and the per-frame approach rule.
#include <gtest/gtest.h>

#include "style/animation.h"
#include "style/types.h"

namespace KAVRYN {
namespace {

// Lerp clamps t to [0, 1] before interpolating: 0.25 between 10 and 20 gives 12.5, while 1.5 and
// -3 land on the ends, 20 and 10.
TEST(Lerp, ClampsTheFraction) {
    struct Case {
        float t, expected;
    } cases[] = {{0.0f, 10.0f}, {0.25f, 12.5f}, {1.0f, 20.0f}, {1.5f, 20.0f}, {-3.0f, 10.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Lerp(10.0f, 20.0f, c.t), c.expected) << "t = " << c.t;
}

TEST(Lerp, ColoursMoveEveryChannel) {
    const Color c = Lerp(Color{0, 0, 0, 1}, Color{1, 1, 1, 1}, 0.25f);
    EXPECT_FLOAT_EQ(c.r, 0.25f);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(c.b, 0.25f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    // t = 2 is clamped to 1, so alpha goes all the way from 0 to 1.
    EXPECT_FLOAT_EQ(Lerp(Color{0, 0, 0, 0}, Color{1, 1, 1, 1}, 2.0f).a, 1.0f);
}

// Only alpha is multiplied, by the opacity clamped to [0, 1]. Alpha 0.5 at opacity 0.5 gives 0.25,
// opacity 2 counts as 1 and -1 as 0, and the colour channels stay as given.
TEST(ApplyOpacity, ScalesAlphaOnlyWithTheOpacityClamped) {
    struct Case {
        float opacity, alpha;
    } cases[] = {{2.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.25f}, {0.0f, 0.0f}, {-1.0f, 0.0f}};
    for (const Case& c : cases) {
        const Color out = ApplyOpacity(Color{0.2f, 0.4f, 0.6f, 0.5f}, c.opacity);
        EXPECT_FLOAT_EQ(out.a, c.alpha) << "opacity " << c.opacity;
        EXPECT_FLOAT_EQ(out.r, 0.2f);
        EXPECT_FLOAT_EQ(out.g, 0.4f);
        EXPECT_FLOAT_EQ(out.b, 0.6f);
    }
}

TEST(ApproachValue, StepsUntilWithinTheSettleDistanceThenSnaps) {
    float nearlyThere = 0.9995f;
    EXPECT_FALSE(ApproachValue(nearlyThere, 1.0f, 0.5f)) << "already within 0.001: not stepped";
    EXPECT_FLOAT_EQ(nearlyThere, 0.9995f);
    EXPECT_FALSE(IsAnimating(nearlyThere));

    float v = 0.0f;
    // A fraction of 0.5 moves halfway, from 0 to 0.5, and the call returns true because the value
    // moved.
    EXPECT_TRUE(ApproachValue(v, 1.0f, 0.5f));
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_TRUE(IsAnimating(v));

    // A rate of 25 at the 0.05 s frame-time cap clamps to 1: one step arrives.
    float fast = 0.0f;
    // 25 × 0.05 = 1.25, which is clamped to 1, so the whole distance is covered in one call.
    EXPECT_TRUE(ApproachValue(fast, 1.0f, 25.0f * 0.05f));
    EXPECT_EQ(fast, 1.0f);

    // Landing within the settle distance snaps exactly onto the target.
    float close = 0.0f;
    // The step lands at 0.9995, 0.0005 short of the target and inside the settle distance;
    // EXPECT_EQ rather than EXPECT_FLOAT_EQ demands the exact target.
    ApproachValue(close, 1.0f, 0.9995f);
    EXPECT_EQ(close, 1.0f);
}

TEST(DurationFraction, NonPositiveDurationsFinishAtOnce) {
    // The fraction is elapsed time over duration, 0.02 / 0.2 = 0.1; a zero or negative duration
    // gives 1 at once.
    EXPECT_FLOAT_EQ(DurationFraction(0.02f, 0.2f), 0.1f);
    EXPECT_FLOAT_EQ(DurationFraction(0.02f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(DurationFraction(0.02f, -1.0f), 1.0f);
}

TEST(ValueTypes, DefaultsAreIdentityAndDisabled) {
    const RectGradient gradient;
    EXPECT_FALSE(gradient.enabled);
    for (const Color& corner : {gradient.topLeft, gradient.topRight, gradient.bottomLeft, gradient.bottomRight}) {
        // A sum of 4 expects each corner's four channels to add up as if all were 1.
        EXPECT_EQ(corner.r + corner.g + corner.b + corner.a, 4.0f);
    }
    const RectTransform transform;
    // Scale defaults to 1 on both axes, and translation and rotation to 0.
    EXPECT_EQ(transform.scaleX, 1.0f);
    EXPECT_EQ(transform.scaleY, 1.0f);
    EXPECT_EQ(transform.translateX + transform.translateY + transform.rotation, 0.0f);
}

TEST(Palettes, StartDarkWithTheDocumentedBackground) {
    // The active theme pointer must start at the dark palette.
    EXPECT_EQ(CurrentTheme, &DarkTheme);
    EXPECT_FLOAT_EQ(DarkTheme.background.r, 0.10f);
    EXPECT_FLOAT_EQ(DarkTheme.background.g, 0.10f);
    EXPECT_FLOAT_EQ(DarkTheme.background.b, 0.12f);
    EXPECT_FLOAT_EQ(DarkTheme.background.a, 1.0f);
    // The light palette's text is expected to have zero red, green and blue combined.
    EXPECT_FLOAT_EQ(LightTheme.text.r + LightTheme.text.g + LightTheme.text.b, 0.0f);
}

}  // namespace
}  // namespace KAVRYN
