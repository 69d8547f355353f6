// tessarune-cli generate and the waveform effects, run on small files and checked byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::canonicalWav;
using testing::samples16;

// Runs the generate command and the effects that combine a sound with a generated waveform, on
// inputs short enough to work out by hand. The put helper writes a 16-bit mono WAV at 22050 Hz and
// returns its quoted path; the results mostly go to one out.wav, which written and wroteNothing
// examine. Successful runs are compared with a complete WAV file, so the header counts too. Faulty
// options must end with exit code 2, a message that names the problem and no output.
class CliWaveform : public ::testing::Test {
protected:
    std::string put(const std::string& name, const Bytes& samples) {
        const std::string path = directory.file(name);
        testing::writeFileBytes(path, canonicalWav(1, 16, 22050, samples));
        return "'" + path + "'";
    }
    std::string out() const { return "'" + directory.file("out.wav") + "'"; }
    Bytes written() const { return testing::readFileBytes(directory.file("out.wav")); }
    bool wroteNothing() const { return !std::filesystem::exists(directory.file("out.wav")); }

    testing::TemporaryDirectory directory;
};

TEST_F(CliWaveform, GenerateWritesTheSineItsOptionsDescribe) {
    // Format 2: 11025 Hz, 16-bit mono; 10 ms are 110 frames (110.25 rounded), ten a period.
    const testing::CliRun run = testing::runCli(
        "generate " + out() +
        " --seconds 0.01 --format 2 --shape sine --frequency 1102.5 --amplitude -6 --phase 90");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The narrowing to float is part of the expected value, about 0.5012 for -6 dB, and can decide
    // how a sample rounds.
    const double amplitude = static_cast<float>(std::pow(10.0, -6.0 / 20.0));
    std::vector<std::int16_t> expected;
    // A phase of 90 degrees starts the sine at its peak, hence the cosine here; the first sample
    // is 32767 * 0.5012, rounded to 16422.
    for (int n = 0; n < 110; ++n) {
        expected.push_back(static_cast<std::int16_t>(std::lround(
            32767.0 * amplitude * std::cos(2.0 * std::numbers::pi * n / 10.0))));
    }
    EXPECT_EQ(written(), canonicalWav(1, 16, 11025, samples16(expected)));
}

TEST_F(CliWaveform, RingModulationAndMixThenSubtractOfASquare) {
    // 5512.5 Hz at 22050 Hz: four frames a period, two up and two down.
    const std::string in = put("in.wav", samples16({1000, -2000, 3000, 4000, -32768, 5}));
    const std::string square = " --shape square --frequency 5512.5";
    // Ring modulation multiplies by +1, +1, -1, -1 and so on: 3000 and 4000 change sign, while
    // -32768 falls in the next upper half and keeps its value.
    testing::CliRun run = testing::runCli("effect modulate " + in + " " + out() + square + " --ring");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(written(), canonicalWav(1, 16, 22050, samples16({1000, -2000, -3000, -4000, -32768, 5})));

    // Kept apart from out.wav because the subtraction below reads it as input. In frame 4, -32768
    // - 8192 saturates at -32768.
    const std::string mixed = "'" + directory.file("mixed.wav") + "'";
    run = testing::runCli("effect mix-waveform " + in + " " + mixed + square +
                          " --level 0.25 --start 1 --count 4");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // round(32767 / 4) = 8192, up from the selection's first frame; the last sum saturates.
    EXPECT_EQ(testing::readFileBytes(directory.file("mixed.wav")),
              canonicalWav(1, 16, 22050,
                           samples16({1000, -2000 + 8192, 3000 + 8192, 4000 - 8192,
                                      -32768, 5})));
    // Subtracted where nothing clipped, the original comes back.
    run = testing::runCli("effect subtract-waveform " + mixed + " " + out() + square +
                          " --level 0.25 --start 1 --count 3");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(written(), canonicalWav(1, 16, 22050, samples16({1000, -2000, 3000, 4000, -32768, 5})));
}

TEST_F(CliWaveform, BadValuesAreUsageErrorsThatWriteNothing) {
    const std::string in = put("in.wav", samples16({1, 2, 3}));
    // An empty message marks a command that must succeed; otherwise it is a part of stderr to look
    // for.
    struct Case {
        std::string arguments;
        std::string message;
    };
    const std::string generate = "generate " + out() + " --format 10 --seconds 1 ";
    const std::string modulate = "effect modulate " + in + " " + out() + " ";
    // The limit of 22050 Hz is half of 44100, the rate of format 10. The modulate cases use a
    // valid input, so the options are what fails.
    const std::vector<Case> cases{
        {generate + "--frequency 0", "--frequency must be above 0 Hz"},
        {generate + "--frequency 30000", "--frequency: 30000 Hz is above 22050 Hz"},
        {generate + "--to 100", ""},  // a sweep to 100 Hz, no error: checked below as a pass
        {generate + "--to 100 --sweep sideways", "--sweep"},
        {generate + "--sweep linear", "--sweep needs --to"},
        {generate + "--amplitude 3", "--amplitude is in dBFS: 0 or below"},
        {generate + "--level 1.5", "--level must be from 0 to 1"},
        {generate + "--amplitude -3 --level 0.5", "not both"},
        {generate + "--duty 150 --shape square", "--duty must be from 0 to 100 percent"},
        {generate + "--shape wobbly", "--shape"},
        {generate + "--seed -1", "--seed"},
        {"generate " + out() + " --format 10 --seconds 0", "--seconds must give at least one frame"},
        {"generate " + out() + " --format 12 --seconds 1", "--format"},
        {modulate, "modulate needs --depth P (tremolo) or --ring"},
        {modulate + "--depth 50 --ring", "modulate needs --depth P (tremolo) or --ring"},
        {modulate + "--depth 120", "--depth must be from 0 to 100 percent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The sweep case does write out.wav, and wroteNothing looks just at whether that file
        // exists, so a leftover would fail the cases after it. Removing a file that is not there
        // is no error.
        std::filesystem::remove(directory.file("out.wav"));
        const testing::CliRun run = testing::runCli(c.arguments);
        // Handled apart because searching for an empty string succeeds in any text and would prove
        // nothing.
        if (c.message.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            continue;
        }
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(wroteNothing());
    }
}

}  // namespace
}  // namespace tessarune
