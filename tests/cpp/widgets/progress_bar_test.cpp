/*
 * Tests how a progress bar's shown value follows its declared one. The first value appears at
 * once, and later changes ease toward the new value on each update, scaled by State.deltaTime.
 * Values outside 0..1 are shown clamped. Each Declare resets the defaults and sets the value
 * without a context; update is what moves displayValue.
 */
#include "widgets/progress_bar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "widget_test_support.h"

namespace KAVRYN {
namespace {

class ProgressBarTest : public Testing::SyntheticInputTest {
protected:
    void Declare(float value) {
        bar.resetDefaults();
        ProgressBarNode::Builder(nullptr, bar).value(value);
    }

    ProgressBarNode bar{"progress"};
};

TEST_F(ProgressBarTest, NewBarShowsItsFirstValueAtOnce) {
    EXPECT_TRUE(bar.wantsContinuousUpdate()) << "nothing shown yet";
    Declare(0.6f);
    bar.update();
    EXPECT_EQ(bar.displayValue, 0.6f);
    EXPECT_FALSE(bar.wantsContinuousUpdate());
}

// The shown value moves by 10 x deltaTime of the remaining distance per frame
// and stops, without snapping, once within 0.001.
TEST_F(ProgressBarTest, ChangedValueEasesAtRateTen) {
    Declare(0.6f);
    bar.update();
    Declare(0.2f);
    State.deltaTime = 0.016f;
    bar.update();
    // At rate 10, a 0.016 s frame covers 0.16 of the 0.4 gap: 0.6 - 0.064 = 0.536.
    EXPECT_NEAR(bar.displayValue, 0.6f - 0.4f * 0.16f, 1e-6f);
    EXPECT_TRUE(bar.dirty);
    EXPECT_TRUE(bar.wantsContinuousUpdate());

    float expected = bar.displayValue;
    for (int frame = 0; frame < 3; ++frame) {
        bar.update();
        expected += (0.2f - expected) * 0.16f;
        EXPECT_NEAR(bar.displayValue, expected, 1e-6f);
    }
    for (int frame = 0; frame < 200; ++frame) bar.update();
    EXPECT_LE(std::fabs(bar.displayValue - 0.2f), 0.001f);
    EXPECT_FALSE(bar.wantsContinuousUpdate());

    // dirty is cleared by hand so the next update can show that a settled bar neither moves nor
    // marks itself dirty.
    bar.dirty = false;
    const float settled = bar.displayValue;
    bar.update();
    EXPECT_EQ(bar.displayValue, settled);
    EXPECT_FALSE(bar.dirty);
}

TEST_F(ProgressBarTest, LongFramesCompleteTheEaseInOneStep) {
    Declare(0.0f);
    bar.update();
    Declare(1.0f);
    // 10 x 0.1 s is the whole remaining distance, so the value lands exactly on 1.
    State.deltaTime = 0.1f;
    bar.update();
    EXPECT_EQ(bar.displayValue, 1.0f);
}

TEST_F(ProgressBarTest, ValuesOutsideTheRangeAreShownClamped) {
    Declare(1.5f);
    bar.update();
    EXPECT_EQ(bar.displayValue, 1.0f);
    EXPECT_FALSE(bar.wantsContinuousUpdate());

    ProgressBarNode empty{"empty"};
    empty.resetDefaults();
    ProgressBarNode::Builder(nullptr, empty).value(-1.0f);
    empty.update();
    EXPECT_EQ(empty.displayValue, 0.0f);
}

}  // namespace
}  // namespace KAVRYN
