// tessarune-cli record through SDL's disk driver, which captures from a file as fast as it is
// read: the take holds the input's first samples exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/cli_run.h"
#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;

// Feeds the record command a known raw file and compares the WAV it writes with the bytes that
// went in. SetUp creates that file and points SDL at it through environment variables, so it has
// to finish before a test calls runCli; TearDown clears them again. The tests share one temporary
// directory, where a take grows as take.wav.part and becomes take.wav once it is complete. Exit
// code 1 stands for a recording that failed, 2 for bad usage.
class CliRecord : public ::testing::Test {
protected:
    void SetUp() override {
        input = directory.file("input.raw");
        Bytes bytes(200'000);
        // Values run from 1 to 253, so zero padding cannot pass for input. The i / 251 term shifts
        // the pattern as it goes, so a take that starts at the wrong byte does not match.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(1 + (i * 131 + i / 251) % 253);
        }
        testing::writeFileBytes(input, bytes);
        inputBytes = bytes;
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
        // setenv copies its value, so the temporary string may die at the end of the statement.
        setenv("SDL_DISKAUDIOFILE", directory.file("played.raw").c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process; left set, these would reach tests of other
        // fixtures.
        for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILEIN", "SDL_DISKAUDIOFILE",
                                 "SDL_DISKAUDIODELAY"}) {
            unsetenv(name);
        }
    }
    std::string out() const { return "'" + directory.file("take.wav") + "'"; }

    testing::TemporaryDirectory directory;
    std::string input;
    Bytes inputBytes;
};

struct RecordCase {
    int format;
    std::uint16_t channels;
    std::uint16_t bits;
    std::uint32_t rate;
    // Whole frames times frame size: 22050 Hz gives 5512.5 frames, kept as 5512, times 4 bytes is
    // 22048.
    std::size_t dataBytes;  // of 0.25 s
};

TEST_F(CliRecord, ATakeHoldsTheInputsFirstSamplesInTheFormatAsked) {
    for (const RecordCase& c : {RecordCase{0, 1, 8, 11025, 2756}, RecordCase{7, 2, 16, 22050, 22048},
                                RecordCase{11, 2, 16, 44100, 44100}}) {
        SCOPED_TRACE(c.format);
        const testing::CliRun run = testing::runCli(
            "record " + out() + " --seconds 0.25 --format " + std::to_string(c.format));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Bytes expected(inputBytes.begin(),
                             inputBytes.begin() + static_cast<std::ptrdiff_t>(c.dataBytes));
        EXPECT_EQ(testing::readFileBytes(directory.file("take.wav")),
                  testing::canonicalWav(c.channels, c.bits, c.rate, expected));
        // The three runs share one output name, so the later ones also replace an existing take.
        EXPECT_FALSE(std::filesystem::exists(directory.file("take.wav.part")));
    }
    // An output like the tool's others, as the umask allows, not the user's alone.
    testing::writeFileBytes(directory.file("other.wav"), {});
    EXPECT_EQ(std::filesystem::status(directory.file("take.wav")).permissions(),
              std::filesystem::status(directory.file("other.wav")).permissions());
}

TEST_F(CliRecord, WithoutAnInputItSaysSoAndWritesNothing) {
    // Overrides the disk driver chosen in SetUp; TearDown clears the variable either way.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const testing::CliRun run = testing::runCli("record " + out() + " --seconds 1");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("No recording device was found."), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(directory.file("take.wav")));
    EXPECT_FALSE(std::filesystem::exists(directory.file("take.wav.part")));
}

// The take is whole but cannot take the output's name: the reason is given, and the take
// stays where it was written.
TEST_F(CliRecord, AnOutputThatCannotBeReplacedIsReportedWithItsReason) {
    // A directory under the output's name makes the final rename fail after the recording itself
    // has succeeded.
    std::filesystem::create_directory(directory.file("take.wav"));
    const testing::CliRun run = testing::runCli("record " + out() + " --seconds 0.25 --format 0");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("(Is a directory)"), std::string::npos) << run.err;
    const Bytes expected(inputBytes.begin(), inputBytes.begin() + 2756);
    EXPECT_EQ(testing::readFileBytes(directory.file("take.wav.part")),
              testing::canonicalWav(1, 8, 11025, expected));
}

TEST_F(CliRecord, ALengthOfNoFrameIsBadUsage) {
    // Even at 44100 Hz this is 0.44 of a frame, which rounds to none.
    const testing::CliRun run = testing::runCli("record " + out() + " --seconds 0.00001");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(directory.file("take.wav")));
}

}  // namespace
}  // namespace tessarune
