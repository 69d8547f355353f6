/*
 * Drives long work through a platform whose clock, progress bars and cancel answers are simulated,
 * and reads back what the display was told. A LongWork opens the work, workGoesOn or a WorkMeter
 * reports how far it has come, and WorkShare narrows the reports to a part of the bar. The
 * simulated clock moves as it is read, so the number of calls decides when a bar appears or moves.
 * Settings on the platform therefore have to be in place before the step they are meant for.
 */
#include "platform/progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/headless_platform.h"

namespace tessarune {
namespace {

class Progress : public ::testing::Test {
protected:
    void SetUp() override { platform.install(); }

    testing::HeadlessPlatform platform;
};

// The clock moves stepMs at each reading, the first at the work's start.
TEST_F(Progress, WorkIsShownOnlyOnceItHasRunHalfASecond) {
    struct Case {
        const char* name;
        std::int64_t stepMs;
        int stepsBeforeShown;  // -1: never within the steps taken
    };
    // With 100 ms a step the start reads time t and step 4 reads t + 500, enough to show the bar;
    // with 499 the second step reads t + 998.
    const Case cases[] = {
        {"a still clock", 0, -1},
        {"100 ms a step: the fifth", 100, 4},
        {"499 ms a step: the second", 499, 1},
        {"500 ms a step: the first", 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.progress.clear();
        platform.clockStepMs = c.stepMs;
        const LongWork work("Echo");
        for (int step = 0; step < 8; ++step) {
            const bool shownBefore = !platform.progress.empty();
            EXPECT_TRUE(workGoesOn(0.5));
            if (!shownBefore && !platform.progress.empty()) {
                EXPECT_EQ(step, c.stepsBeforeShown);
            }
        }
        EXPECT_EQ(platform.progress.empty(), c.stepsBeforeShown < 0);
    }
}

TEST_F(Progress, TheShownBarMovesAtMostEveryFiftyMilliseconds) {
    platform.clockStepMs = 10;
    platform.clockMs = 0;
    {
        const LongWork work("Vibrate");
        platform.clockMs = 1000;  // shown at the next step
        // Ten milliseconds pass a step, so after step 0 the next updates come 50 ms apart, at
        // steps 5 and 10: fractions 0.0, 0.5 and 1.0.
        for (int step = 0; step < 11; ++step) {
            EXPECT_TRUE(workGoesOn(step / 10.0));
        }
    }
    ASSERT_EQ(platform.progress.size(), 1u);
    EXPECT_EQ(platform.progress[0].name, "Vibrate");
    EXPECT_TRUE(platform.progress[0].cancellable);
    EXPECT_EQ(platform.progress[0].fractions, (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_TRUE(platform.progress[0].closed);
}

TEST_F(Progress, CancelStopsTheWorkUntilItEnds) {
    platform.clockStepMs = 1000;
    platform.cancelAtUpdate = 2;
    {
        const LongWork work("Noise Removal");
        EXPECT_TRUE(workGoesOn(0.1));
        EXPECT_FALSE(work.cancelled());
        EXPECT_FALSE(workGoesOn(0.2));
        EXPECT_TRUE(work.cancelled());
        EXPECT_TRUE(workCancelled());
        // Asked no more: the answer stands.
        EXPECT_FALSE(workGoesOn(0.3));
        // Still two updates: the third call answers from the stored cancellation without going to
        // the display.
        EXPECT_EQ(platform.progress[0].fractions.size(), 2u);
    }
    EXPECT_TRUE(platform.progress[0].closed);
    EXPECT_FALSE(workCancelled());
    EXPECT_TRUE(workGoesOn(0.4));
    const LongWork next("Echo");
    EXPECT_FALSE(next.cancelled());
}

TEST_F(Progress, WorkThatCannotBePutBackOffersNoCancel) {
    platform.clockStepMs = 1000;
    platform.cancelAtUpdate = 1;
    const LongWork work("Vibrate", Cancelling::impossible);
    EXPECT_TRUE(workGoesOn(0.5));
    EXPECT_FALSE(work.cancelled());
    EXPECT_FALSE(platform.progress[0].cancellable);
}

TEST_F(Progress, SharesSplitTheBarAndInnerWorkBelongsToTheOuter) {
    platform.clockStepMs = 1000;
    {
        const LongWork outer("Convert Format");
        {
            const WorkShare first(0.0, 0.5);
            EXPECT_TRUE(workGoesOn(0.5));
            // Shares nest: the middle of [0.5, 1.0] is 0.75 of the enclosing [0.0, 0.5], so 0.375
            // of the whole bar.
            const WorkShare inner(0.5, 1.0);
            EXPECT_TRUE(workGoesOn(0.5));
        }
        const LongWork inner("Saving");
        const WorkShare second(0.5, 1.0);
        EXPECT_TRUE(workGoesOn(0.5));
        EXPECT_TRUE(workGoesOn(7.0));   // beyond the end: the share's end
        EXPECT_TRUE(workGoesOn(-1.0));  // before the start: the share's start
    }
    ASSERT_EQ(platform.progress.size(), 1u);
    EXPECT_EQ(platform.progress[0].name, "Convert Format");
    EXPECT_EQ(platform.progress[0].fractions,
              (std::vector<double>{0.25, 0.375, 0.75, 1.0, 0.5}));
    EXPECT_TRUE(platform.progress[0].closed);
}

TEST_F(Progress, WithoutADisplayWorkIsNeverShownNorCancelled) {
    installProgressDisplay(nullptr);
    platform.clockStepMs = 1000;
    platform.cancelAtUpdate = 1;
    const LongWork work("Echo");
    EXPECT_TRUE(workGoesOn(0.5));
    WorkMeter meter(10, 1);
    EXPECT_TRUE(meter.advance(100));
    EXPECT_FALSE(work.cancelled());
    // A reading would have moved the clock by 1000, so zero shows that it was not consulted.
    EXPECT_EQ(platform.clockMs, 0);
}

// Steps of 3 units, asked every 10: at 12, then at the first step 10 past the last asking.
TEST_F(Progress, AMeterAsksOnlyEveryIntervalOfUnits) {
    platform.clockStepMs = 1000;
    {
        const LongWork work("Echo");
        // 33 steps reach 99 units; from 12 the askings come at 24, 36 and on to 96, since 21 is
        // just 9 past 12.
        WorkMeter meter(100, 10);
        for (int step = 0; step < 33; ++step) {
            EXPECT_TRUE(meter.advance(3));
        }
    }
    EXPECT_EQ(platform.progress[0].fractions,
              (std::vector<double>{0.12, 0.24, 0.36, 0.48, 0.60, 0.72, 0.84, 0.96}));
}

TEST_F(Progress, AMeterOfCancelledWorkStopsAtItsFirstStep) {
    platform.clockStepMs = 1000;
    platform.cancelAtUpdate = 1;
    const LongWork work("Echo");
    EXPECT_FALSE(workGoesOn(0.0));
    WorkMeter meter(100, 50);
    // One unit is far below the interval of 50, so the refusal comes from the cancellation already
    // standing.
    EXPECT_FALSE(meter.advance(1));
}

}  // namespace
}  // namespace tessarune
