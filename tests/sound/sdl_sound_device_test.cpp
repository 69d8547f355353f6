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

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (playbackState.playMode == PlayMode::playing &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(playTimerPeriodMs));
        playbackTimerTick();
    }
    EXPECT_EQ(playbackState.playMode, PlayMode::stopped) << "playback ends by itself";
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

}  // namespace
}  // namespace tessarune
