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
#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::Bytes;

class EffectDispatch : public testing::AppTest {};

// A key given twice would send a command, a name or an opcode to another row than its own.
TEST(EffectTable, EveryRowIsFoundByItsOpcodeCommandAndName) {
    for (const EffectRow& row : effectTable()) {
        SCOPED_TRACE(::testing::Message() << "opcode " << int{row.opcode});
        EXPECT_EQ(effectOfOpcode(row.opcode), &row);
        if (row.command != 0) {
            EXPECT_EQ(effectOfCommand(row.command), &row);
        }
        if (!row.cliName.empty()) {
            EXPECT_EQ(effectOfCliName(row.cliName), &row);
        }
    }
    EXPECT_EQ(effectOfCommand(command::undo), nullptr);
    EXPECT_EQ(effectOfCliName("loud"), nullptr);
}

// Each dialog effect changes only its range, one channel at a time, and its undo gives back
// exactly the bytes it had.
TEST_F(EffectDispatch, EveryDialogEffectUndoesToTheExactBytes) {
    std::mt19937 random(23);
    Bytes samples(4 * 3000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::uint8_t>(i % 4 < 2 ? random() : random() % 8);
    }
    FrequencyChangeParams lower = frequencyChangeParams;
    lower.targetRate = 16000.0f;
    struct Case {
        const char* name;
        std::int8_t opcode;
        ParameterBlock params;
    };
    const Case cases[] = {
        {"volume", opVolume, toParameters(VolumeParams{2.5f, 0})},
        {"fade", opFade, toParameters(FadeParams{0.2f, 0.9f})},
        {"automatic baseline", opVolumeBaseline, toParameters(BaselineParams{0, 0})},
        {"exact baseline", opVolumeBaseline, toParameters(BaselineParams{1, 300})},
        {"echo", opEcho, toParameters(EchoParams{0.6f, 3, 0})},
        {"linear echo", opEcho, toParameters(EchoParams{0.6f, 3, 1})},
        {"noise removal", opNoiseRemoval, toParameters(NoiseRemovalParams{parabolicTransition, 4})},
        {"vibrate with itself", opVibrate, toParameters(VibrateParams{0.5f, 0, 200.0f})},
        {"change of frequency", opChangeFrequency, toParameters(lower)},
        {"filter", opFilter, toParameters(filterParams)},
    };
    for (std::uint16_t bits : {8, 16}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << bits << " bits");
            resetProgramState();
            openWav("random.wav", 2, bits, 22050, samples);
            selectFrames(100, 1000);
            const Bytes before = samplesOf(current());
            runEffect(documentTable.currentIndex, c.opcode, c.params, c.params);
            EXPECT_TRUE(current().modified);
            const Bytes after = samplesOf(current());
            const std::size_t ba = bits / 4;
            EXPECT_TRUE(std::equal(before.begin(), before.begin() + 100 * ba, after.begin()));
            run(command::undo);
            EXPECT_EQ(samplesOf(current()), before);
        }
    }
}

}  // namespace
}  // namespace tessarune
