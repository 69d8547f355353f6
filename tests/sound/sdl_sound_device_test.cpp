// Playback end to end through SDL: the "disk" driver plays in real time into a file, which
// then holds exactly what a listener would have heard.
#include "sound/sdl_sound_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "document/command_ids.h"
#include "playback/playback_state.h"
#include "playback/streaming_playback.h"
#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::Bytes;

class SdlPlayback : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        output = directory.file("played.raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        installSoundDevice(&device);
    }
    void TearDown() override {
        releaseDevice();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        AppTest::TearDown();
    }

    // The program's timer ticks while the device plays in real time, for at most 5 s.
    static void playUntilItStops() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (playbackState.playMode == PlayMode::playing &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(playTimerPeriodMs));
            playbackTimerTick();
        }
        EXPECT_EQ(playbackState.playMode, PlayMode::stopped) << "playback ends by itself";
    }

    sound::SdlSoundDevice device;
    std::string output;
};

TEST_F(SdlPlayback, TheDeviceStreamHoldsTheDocumentBetweenSilences) {
    ASSERT_TRUE(startDevice());
    EXPECT_TRUE(platform.messages.empty()) << "the disk driver counts as a real device";
    EXPECT_EQ(deviceHeader.sampleRate, 44100u);
    EXPECT_EQ(deviceHeader.blockAlign, 4);

    // A quarter of a second of 22050 Hz 8-bit mono, none of it silent.
    Bytes samples(5512);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::uint8_t>(1 + (i * 37) % 254);
    }
    openWav("quarter.wav", 1, 8, 22050, samples);
    run(command::play);
    ASSERT_EQ(playbackState.playMode, PlayMode::playing);
    const std::int32_t expectedBytes = ringSize / 2;  // the first half: the sound, then silence
    const Bytes expected(device.lock(0, expectedBytes), device.lock(0, expectedBytes) + expectedBytes);
    device.unlock();
    const std::int32_t soundBytes = static_cast<std::int32_t>(samples.size()) * 8;

    playUntilItStops();
    releaseDevice();

    // The stream begins where its first sound byte lines up with the document's.
    const auto nonZero = [](std::uint8_t b) { return b != 0; };
    const auto lead = std::find_if(expected.begin(), expected.end(), nonZero) - expected.begin();
    const Bytes played = testing::readFileBytes(output);
    const auto heard = std::find_if(played.begin(), played.end(), nonZero);
    ASSERT_NE(heard, played.end()) << "nothing was played";
    ASSERT_GE(heard - played.begin(), lead);
    const auto start = heard - lead;
    ASSERT_GE(played.end() - start, soundBytes);
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + soundBytes, start));
    EXPECT_TRUE(std::all_of(start + soundBytes, played.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(SdlPlayback, ASelectionIsPlayedAlone) {
    ASSERT_TRUE(startDevice());
    // Half a second of 44100 Hz 16-bit mono, every frame its own value, none of them zero.
    std::vector<std::int16_t> values(22'050);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<std::int16_t>(1 + i);
    }
    openWav("numbered.wav", 1, 16, 44100, testing::samples16(values));
    selectFrames(5'000, 4'410);  // a tenth of a second from frame 5,000
    run(command::play);
    ASSERT_EQ(playbackState.playMode, PlayMode::playing);
    playUntilItStops();
    releaseDevice();

    // Mono becomes both channels of each device frame; the left ones, less the silences
    // around them, are the selected frames and nothing else.
    const Bytes played = testing::readFileBytes(output);
    std::vector<std::int16_t> heard;
    for (std::size_t i = 0; i + 4 <= played.size(); i += 4) {
        const auto left = static_cast<std::int16_t>(played[i] | (played[i + 1] << 8));
        if (left != 0) {
            heard.push_back(left);
        }
    }
    EXPECT_EQ(heard, std::vector<std::int16_t>(values.begin() + 5'000, values.begin() + 9'410));
}

// Without a device, the silent one plays in real time: the cursor moves all the same.
class SilentPlayback : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        installSoundDevice(&device);
    }
    void TearDown() override {
        releaseDevice();
        unsetenv("SDL_AUDIODRIVER");
        AppTest::TearDown();
    }

    sound::SdlSoundDevice device;
};

TEST_F(SilentPlayback, TheSilentDeviceKeepsTimeSoTheCursorMoves) {
    ASSERT_TRUE(startDevice());
    EXPECT_EQ(platform.messages.size(), 1u) << "the one warning";
    openWav("second.wav", 2, 16, 44100, Bytes(4 * 44'100, 0x11));
    run(command::play);
    ASSERT_EQ(playbackState.playMode, PlayMode::playing);
    // The device may take its first buffer at once, but not the sound: its cursor then runs
    // in real time.
    const std::int64_t start = framePlaying();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (framePlaying() < 22'050 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(playTimerPeriodMs));
        playbackTimerTick();
        ASSERT_EQ(playbackState.playMode, PlayMode::playing);
    }
    EXPECT_LT(start, 22'050) << "half a second at once";
    EXPECT_GE(framePlaying(), 22'050) << "the cursor moved";
}

}  // namespace
}  // namespace tessarune
