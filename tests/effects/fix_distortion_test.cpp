#include "effects/fix_distortion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/interleaved_channels.h"

namespace tessarune {
namespace {

using testing::Interleaved;

const EditOperation fixOperation = [] {
    EditOperation operation;
    operation.opcode = opFixDistortion;
    return operation;
}();

using Values = std::vector<int>;

TEST(FixDistortion, RedrawsClippedRunsAlongTheSurroundingCurve) {
    struct Case {
        const char* name;
        Values values;
        Values expected;
    };
    const Case cases[] = {
        {"plateau at the top",
         {0, 10, 20, 30, 30, 30, 20, 10, 0, -10},
         {0, 10, 20, 26, 28, 26, 20, 10, 0, -10}},
        {"plateau at the bottom",
         {0, -10, -20, -30, -30, -30, -20, -10, 0, 10},
         {0, -10, -20, -26, -28, -26, -20, -10, 0, 10}},
        // lo is 0 when nothing is negative; the louder outer neighbours are replaced by the
        // continuation of the lines from 0 through the inner ones
        {"zero pair between falling and rising sides",
         {5, 3, 0, 0, 3, 5, 8, 9},
         {5, 3, 1, 1, 3, 5, 8, 9}},
        {"silence stays silence", {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
        // the run stops counting before frame n - 2, which then serves as its right context
        {"run reaching the end", {0, 10, 20, 30, 30, 30, 30, 30}, {0, 10, 20, 25, 29, 30, 30, 30}},
        // the second run's left context is the first run's repaired frame: read as the
        // original 30 it would have been continued from the 25 beside it
        {"second run sees the first one repaired",
         {0, 15, 0, 30, 30, 25, 30, 30, 15, 10, 0},
         {0, 15, 0, 17, 25, 25, 22, 19, 15, 10, 0}},
        {"shorter than six frames", {0, 30, 30, 30, 0}, {0, 30, 30, 30, 0}},
        {"a single loudest frame is no run",
         {0, 10, 20, 30, 20, 10, 0, -10},
         {0, 10, 20, 30, 20, 10, 0, -10}},
        {"run in the first two frames",
         {30, 30, 20, 10, 0, -10, -20, -10},
         {30, 30, 20, 10, 0, -10, -20, -10}},
        {"run in the last three frames",
         {0, 10, 20, 10, 0, 30, 30, 30},
         {0, 10, 20, 10, 0, 30, 30, 30}},
    };
    for (const bool wide : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(wide ? "16-bit" : "8-bit");
            Interleaved samples(wide, {c.values});
            fixDistortion(samples.channel(0), fixOperation);
            EXPECT_EQ(samples.values(0), c.expected);
        }
    }
}

TEST(FixDistortion, RepairsBeyondTheRangeSaturate) {
    // Both parabolas reach 150 over the run at 110.
    Interleaved narrow(false, {{-128, 0, 100, 110, 110, 100, 0, -128}});
    fixDistortion(narrow.channel(0), fixOperation);
    EXPECT_EQ(narrow.values(0), (Values{-128, 0, 100, 127, 127, 100, 0, -128}));

    Interleaved wide(true, {{-32768, 0, 30000, 32000, 32000, 30000, 0, -32768}});
    fixDistortion(wide.channel(0), fixOperation);
    EXPECT_EQ(wide.values(0), (Values{-32768, 0, 30000, 32767, 32767, 30000, 0, -32768}));
}

TEST(FixDistortion, ARunAsLongAsTheRangeIsFittedWithoutOverflow) {
    // The outer neighbours are louder than the inner ones, so the fits go through -32767, 0,
    // 0 and -32767: parabolas that peak far above the range across 69996 frames.
    Values values(70000, 32767);
    values[0] = values[69999] = -32768;
    values[1] = values[69998] = 0;
    Interleaved samples(true, {values});
    fixDistortion(samples.channel(0), fixOperation);
    Values expected = values;
    expected[2] = expected[69997] = 32766;
    EXPECT_EQ(samples.values(0), expected);
}

// A long channel between -50 and 50 with clipped runs at 60 and -60 here and there, near the
// start and the end too, and single frames at the levels that are no runs.
Values longClippedChannel(int seed) {
    Values values;
    for (int i = 0; i < 1000; ++i) {
        values.push_back((i * 37 + seed) % 101 - 50);
    }
    const struct {
        int first;
        int length;
        int level;
    } runs[] = {{2, 2, 60},    {30, 3, -60},  {34, 2, 60},  {64, 5, 60},
                {95, 2, -60},  {200, 40, 60}, {290, 2, 60}, {293, 2, 60},
                {511, 3, -60}, {990, 4, 60},  {996, 4, -60}};
    for (const auto& run : runs) {
        for (int k = 0; k < run.length; ++k) {
            values[static_cast<std::size_t>(run.first + k)] = run.level;
        }
    }
    values[150] = 60;
    values[400] = -60;
    return values;
}

// The same values repaired in a layout of three channels, which no block loop knows, give what
// the frame-by-frame scan gives.
TEST(FixDistortion, LongChannelsRepairAlikeInEveryLayout) {
    struct Layout {
        const char* name;
        bool wide;
        int channels;
    };
    const Layout layouts[] = {
        {"8-bit mono", false, 1},
        {"8-bit stereo", false, 2},
        {"16-bit mono", true, 1},
        {"16-bit stereo", true, 2},
    };
    const Values values = longClippedChannel(0);
    for (const bool wide : {false, true}) {
        Interleaved reference(wide, {longClippedChannel(1), values, longClippedChannel(2)});
        fixDistortion(reference.channel(1), fixOperation);
        const Values expected = reference.values(1);
        ASSERT_NE(expected, values);
        for (const Layout& layout : layouts) {
            if (layout.wide != wide) {
                continue;
            }
            for (int channel = 0; channel < layout.channels; ++channel) {
                SCOPED_TRACE(layout.name);
                SCOPED_TRACE(channel);
                std::vector<Values> channels(static_cast<std::size_t>(layout.channels),
                                             longClippedChannel(3));
                channels[static_cast<std::size_t>(channel)] = values;
                Interleaved samples(wide, channels);
                fixDistortion(samples.channel(channel), fixOperation);
                EXPECT_EQ(samples.values(channel), expected);
                for (int other = 0; other < layout.channels; ++other) {
                    if (other != channel) {
                        EXPECT_EQ(samples.values(other), longClippedChannel(3));
                    }
                }
            }
        }
    }
}

TEST(FixDistortion, StereoChannelsAreRepairedApart) {
    Interleaved samples(true,
                        {{0, 10, 20, 30, 30, 30, 20, 10, 0, -10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}});
    fixDistortion(samples.channel(0), fixOperation);
    fixDistortion(samples.channel(1), fixOperation);
    EXPECT_EQ(samples.values(0), (Values{0, 10, 20, 26, 28, 26, 20, 10, 0, -10}));
    EXPECT_EQ(samples.values(1), (Values{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

}  // namespace
}  // namespace tessarune
