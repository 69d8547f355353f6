/*
 * Follows a frequency change from dialog input to a document of a new length. Notes become a
 * ratio, confirmFrequencyChange turns the box texts into a target rate and judges it, toParameters
 * packs the result, and runEffect resizes the range from the packed block. The first tests each
 * hold one stage against a table of cases, then ChangeFrequencyLength runs the stages in that
 * order on an open document. The naming of a frequency after its nearest note is checked on its
 * own at the end.
 */
#include "effects/change_frequency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "editing/edit_operation.h"
#include "editing/structural_edits.h"
#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::Bytes;

struct Notes {
    std::int8_t referenceKey;
    std::int8_t referenceOctave;
    std::int8_t targetKey;
    std::int8_t targetOctave;
};

// Keys count semitones up from C, so C4 to D4 is a step of 2 out of the 12 in an octave.
constexpr std::int8_t keyC = 0;
constexpr std::int8_t keyD = 2;
constexpr std::int8_t keyA = 9;

FrequencyChangeParams withNotes(const Notes& notes) {
    FrequencyChangeParams params;
    params.referenceKey = notes.referenceKey;
    params.referenceOctave = notes.referenceOctave;
    params.targetKey = notes.targetKey;
    params.targetOctave = notes.targetOctave;
    // Has to come after the four assignments, since it works out the ratio from them. It also sets
    // changeMode, which the caller must override for any other mode.
    applyNoteChoice(params);
    return params;
}

TEST(ChangeFrequency, ANoteChoiceShowsTheIntervalAsAPercentage) {
    struct Case {
        const char* name;
        Notes notes;
        const char* shown;
    };
    // Two semitones are a factor of 2^(2/12) = 1.1225, shown as 112.25. In the last row the
    // octaves differ by five, yet keys outside the table leave the ratio at 1.
    const Case cases[] = {
        {"C4 to D4", {keyC, 4, keyD, 4}, "112.25"},
        {"C4 to C5", {keyC, 4, keyC, 5}, "200.00"},
        {"C4 to C3", {keyC, 4, keyC, 3}, "50.00"},
        {"C4 to A4 with its 440.01", {keyC, 4, keyA, 4}, "168.18"},
        {"keys outside the table read as n/a", {13, 4, -1, 9}, "100.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FrequencyChangeParams params = withNotes(c.notes);
        EXPECT_EQ(params.changeMode, changeByNotes);
        EXPECT_EQ(percentText(params.ratio), c.shown);
    }
}

TEST(ChangeFrequency, OkReadsTheBoxesIntoAUsableRate) {
    struct Case {
        const char* name;
        std::int8_t mode;
        const char* rateBox;
        const char* percentBox;
        bool usable;
        float targetRate;
        float ratio;
    };
    const Case cases[] = {
        // The rate is the float product of the rate and the stored ratio.
        {"the percentage shown for C4 to D4", changeByNotes, "44100.00", "112.25", true, 49502.246f,
         1.1225f},
        {"a percent change", changeByPercent, "44100.00", "50", true, 22050.0f, 0.5f},
        {"a typed rate", changeToRate, "22050.5", "100.00", true, 22050.5f, 1.0f},
        {"a typed rate of 0 is the document's", changeToRate, "0", "100.00", true, 44100.0f, 1.0f},
        {"a negative typed rate is the document's", changeToRate, "-8000", "100.00", true, 44100.0f,
         1.0f},
        {"a typed rate below 1 Hz", changeToRate, "0.5", "100.00", false, 0.5f, 1.0f},
        {"a percentage of 0", changeByPercent, "44100.00", "0", false, 0.0f, 0.0f},
        {"a percentage below 1 Hz", changeByPercent, "44100.00", "0.002", false, 0.882f, 0.00002f},
        {"a negative percentage", changeByPercent, "44100.00", "-50", false, -22050.0f, -0.5f},
        {"a rate beyond the int32 range", changeByPercent, "44100.00", "1e30", false, 4.41e32f,
         1e28f},
        {"a percentage beyond the float range", changeByPercent, "44100.00", "1e999", false,
         std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrequencyChangeParams params;
        params.changeMode = c.mode;
        EXPECT_EQ(confirmFrequencyChange(params, c.rateBox, c.percentBox, 44100), c.usable);
        // Refused input is checked as well, because the computed values still land in params:
        // 0.002 percent gives 0.00002 x 44100 = 0.882 Hz. For 1e999 the ratio stops at the largest
        // float, and its product with 44100 overflows to infinity.
        EXPECT_FLOAT_EQ(params.targetRate, c.targetRate);
        EXPECT_FLOAT_EQ(params.ratio, c.ratio);
    }
}

TEST(ChangeFrequency, AnUnusableRateIsEitherBelowOneHertzOrTooHigh) {
    struct Case {
        const char* name;
        float rate;
        TargetRateFault fault;
    };
    // Floats just below 2^31 lie 128 apart, so 2147483520 is the last one that fits an int32, and
    // 2147483647.0f is already 2^31. Not a number has to land in one of the faults, never in none.
    const Case cases[] = {
        {"1 Hz", 1.0f, TargetRateFault::none},
        {"the largest float below 2^31", 2147483520.0f, TargetRateFault::none},
        {"just below 1 Hz", 0.999f, TargetRateFault::belowOneHertz},
        {"0", 0.0f, TargetRateFault::belowOneHertz},
        {"a negative rate", -22050.0f, TargetRateFault::belowOneHertz},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), TargetRateFault::belowOneHertz},
        {"2^31, which int32 max rounds to", 2147483647.0f, TargetRateFault::tooHigh},
        {"the largest uint32", 4294967295.0f, TargetRateFault::tooHigh},
        {"infinity", std::numeric_limits<float>::infinity(), TargetRateFault::tooHigh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(targetRateFault(c.rate), c.fault);
    }
}

TEST(ChangeFrequency, TheRateTravelsWhereTheResizeReadsIt) {
    FrequencyChangeParams params = withNotes({keyC, 4, keyD, 4});
    params.targetRate = 49502.246f;
    const ParameterBlock block = toParameters(params);
    // The mode travels in the first byte. The resize reads a whole rate, 49502, while the unpacked
    // params must still hold the fraction.
    EXPECT_EQ(block[0], changeByNotes);
    EXPECT_EQ(changeFrequencyTargetRate(block), 49502);
    EXPECT_EQ(frequencyChangeParamsFrom(block), params);
}

class ChangeFrequencyLength : public testing::AppTest {};

TEST_F(ChangeFrequencyLength, TheRangeTakesTheLengthOfItsNewRate) {
    struct Case {
        const char* name;
        std::int8_t mode;
        const char* rateBox;
        Notes notes;
        std::int32_t frames;
    };
    const Case cases[] = {
        {"C4 to D4: floor(44100 / 49502 x 1000)",
         changeByNotes,
         "44100.00",
         {keyC, 4, keyD, 4},
         890},
        {"an octave up halves it", changeByNotes, "44100.00", {keyC, 4, keyC, 5}, 500},
        {"an octave down doubles it", changeByNotes, "44100.00", {keyC, 4, keyC, 3}, 2000},
        {"half the rate doubles it", changeToRate, "22050", {keyC, 4, keyC, 4}, 2000},
        {"a typed rate of 0 keeps it", changeToRate, "0", {keyC, 4, keyC, 4}, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh 1000-frame document, as the effect changes its length.
        resetProgramState();
        openWav("tone.wav", 1, 8, 44100, Bytes(1000, 150));
        FrequencyChangeParams params = withNotes(c.notes);
        // withNotes left the mode at changeByNotes, so the typed-rate rows need theirs put back
        // before the boxes are read.
        params.changeMode = c.mode;
        // Fills in targetRate, which toParameters packs next. The ratio goes through its
        // two-decimal text, as it would from the box.
        ASSERT_TRUE(confirmFrequencyChange(params, c.rateBox, percentText(params.ratio), 44100));
        const ParameterBlock block = toParameters(params);
        runEffect(documentTable.currentIndex, opChangeFrequency, block, block);
        EXPECT_EQ(current().frameCount, c.frames);
        // Holds for the typed 0 too: the rate resolves to the document's own 44100 and the length
        // stays 1000, but the document counts as modified.
        EXPECT_TRUE(current().modified);
    }
}

}  // namespace
}  // namespace tessarune

namespace tessarune {
namespace {

TEST(NearestNote, AFrequencyIsNamedAfterTheEqualTemperedNoteNearestIt) {
    struct Case {
        double frequency;
        const char* name;
    };
    // The border between A4 and A#4 is half a semitone above 440, near 452.9 Hz, so 452 and 454
    // fall on either side. 15 Hz is nearest to the B below C0 and gets no name, like zero and
    // negative input.
    const Case cases[] = {
        {440.0, "A4"},       {452.0, "A4"},     {454.0, "A#4"},  {261.63, "C4"},
        {16.35, "C0"},       {15.0, ""},        {4186.0, "C8"},  {2217.46, "C#7"},
        {20000.0, "D#10"},   {0.0, ""},         {-440.0, ""},    {55.0, "A1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nearestNoteName(c.frequency), c.name) << c.frequency;
    }
    EXPECT_EQ(nearestNoteName(std::nan("")), "");
}

}  // namespace
}  // namespace tessarune
