#include "effects/effect_table.h"

#include <gtest/gtest.h>

#include <random>

#include "document/command_ids.h"
#include "editing/edit_operation.h"
#include "effects/change_frequency.h"
#include "effects/echo.h"
#include "effects/noise_removal.h"
#include "effects/silence_and_filter.h"
#include "effects/vibrate.h"
#include "effects/volume_baseline.h"
#include "effects/volume_params.h"
#include "formats/sample_access.h"
#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::Bytes;

class EffectDispatch : public testing::AppTest {};

// An opcode given twice would send an edit to another row than its own.
TEST(EffectTable, EveryRowIsFoundByItsOpcode) {
    for (const EffectRow& row : effectTable()) {
        SCOPED_TRACE(::testing::Message() << "opcode " << int{row.opcode});
        EXPECT_EQ(effectOfOpcode(row.opcode), &row);
    }
    EXPECT_EQ(effectOfOpcode(opPaste), nullptr);
}

// Known frames among the random ones: a ramp across the range's start (frames 99 to 102) and
// silence at 166, where the echo's first repeat lands.
Bytes withKnownFrames(Bytes samples, bool wide) {
    const std::size_t frameBytes = wide ? 4 : 2;
    const auto put = [&](std::size_t frame, int left, int right) {
        storeSample(&samples[frame * frameBytes], wide, left);
        storeSample(&samples[frame * frameBytes + frameBytes / 2], wide, right);
    };
    put(99, 0, 0);
    put(100, 40, -40);
    put(101, 80, -80);
    put(102, 120, -120);
    put(166, 0, 0);
    return samples;
}

// Each dialog effect changes its range as it must and nothing before it, one channel at a
// time, and its undo gives back exactly the bytes it had.
TEST_F(EffectDispatch, EveryDialogEffectUndoesToTheExactBytes) {
    std::mt19937 random(23);
    Bytes randomBytes(4 * 3000);
    for (std::size_t i = 0; i < randomBytes.size(); ++i) {
        randomBytes[i] = static_cast<std::uint8_t>(i % 4 < 2 ? random() : random() % 8);
    }
    FrequencyChangeParams lower = frequencyChangeParams;
    lower.targetRate = 16000.0f;
    struct Frame {
        std::int32_t frame;
        int left;
        int right;
    };
    struct Case {
        const char* name;
        std::int8_t opcode;
        ParameterBlock params;
        Frame after8;  // one frame of the range after the effect, at 8 and at 16 bits
        Frame after16;
    };
    const Case cases[] = {
        {"volume", opVolume, toParameters(VolumeParams{2.5f, 0}), {100, 100, -100},
         {100, 100, -100}},
        {"fade", opFade, toParameters(FadeParams{0.2f, 0.9f}), {100, 8, -9}, {100, 8, -9}},
        {"automatic baseline", opVolumeBaseline, toParameters(BaselineParams{0, 0}),
         {100, 70, -9}, {100, -190, -458}},
        {"exact baseline", opVolumeBaseline, toParameters(BaselineParams{1, 300}),
         {100, -128, -128}, {100, -260, -340}},
        {"echo", opEcho, toParameters(EchoParams{0.6f, 3, 0}), {166, 24, -24}, {166, 24, -24}},
        {"linear echo", opEcho, toParameters(EchoParams{0.6f, 3, 1}), {166, 24, -24},
         {166, 24, -24}},
        {"noise removal", opNoiseRemoval, toParameters(NoiseRemovalParams{parabolicTransition, 4}),
         {166, -128, -126}, {166, 1250, 0}},
        {"vibrate with itself", opVibrate, toParameters(VibrateParams{0.5f, 0, 200.0f}),
         {166, 45, 62}, {166, -2, -1}},
        {"change of frequency", opChangeFrequency, toParameters(lower), {101, 69, -69},
         {101, 69, -69}},
        // From rest at the range's first frame only the sections' first coefficients act:
        // 40 x 0.963 (the high-pass at 100 Hz) x 0.200 (the low-pass at 7000 Hz), rounded.
        {"filter", opFilter, toParameters(filterParams), {100, 8, -8}, {100, 8, -8}},
    };
    for (std::uint16_t bits : {8, 16}) {
        const bool wide = bits == 16;
        const Bytes samples = withKnownFrames(randomBytes, wide);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << bits << " bits");
            resetProgramState();
            openWav("random.wav", 2, bits, 22050, samples);
            selectFrames(100, 1000);
            runEffect(documentTable.currentIndex, c.opcode, c.params, c.params);
            EXPECT_TRUE(current().modified);
            const Bytes after = samplesOf(current());
            const std::size_t ba = bits / 4;
            EXPECT_TRUE(std::equal(samples.begin(), samples.begin() + 100 * ba, after.begin()));
            const Frame& expected = wide ? c.after16 : c.after8;
            const std::uint8_t* frame = after.data() + expected.frame * ba;
            EXPECT_EQ(loadSample(frame, wide), expected.left);
            EXPECT_EQ(loadSample(frame + ba / 2, wide), expected.right);
            run(command::undo);
            EXPECT_EQ(samplesOf(current()), samples);
        }
    }
}

}  // namespace
}  // namespace tessarune
