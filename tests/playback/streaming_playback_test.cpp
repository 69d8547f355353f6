#include "playback/streaming_playback.h"

#include <gtest/gtest.h>

#include <cstring>

#include "document/command_ids.h"
#include "document/sample_block.h"
#include "formats/mixing.h"
#include "formats/resampling.h"
#include "formats/sample_conversion.h"
#include "playback/playback_state.h"
#include "program/document_files.h"
#include "program/document_lifecycle.h"
#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::Bytes;

constexpr std::int32_t tickBytes = 17'640;  // 100 ms of 44100 Hz 16-bit stereo

Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    return bytes;
}

class StreamingPlayback : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(startDevice());
    }

    testing::VirtualSoundDevice& device() { return platform.sound; }

    // Time passes while the device plays, then the timer ticks.
    void tick() {
        device().advance(tickBytes);
        playbackTimerTick();
    }

    // Ticks until playback ends, with a limit against a stream that never does.
    void playToTheEnd() {
        for (int i = 0; i < 10'000 && playbackState.playMode == PlayMode::playing; ++i) {
            tick();
        }
        ASSERT_EQ(playbackState.playMode, PlayMode::stopped);
    }

    static const PlaybackState& state() { return playbackState; }
};

// What the device should play of the document: each slice of the stream converted on its
// own (the first fills the whole ring, the others a half each), then silence.
Bytes expectedStream(const WavHeader& header, const Bytes& samples) {
    const double ratio = static_cast<double>(header.blockAlign * header.sampleRate) / 176400.0;
    const std::int64_t total =
        static_cast<std::int64_t>(static_cast<double>(samples.size()) / ratio) / 4 * 4;
    Bytes stream;
    std::int64_t position = 0;
    while (position < total) {
        const std::int64_t slice = std::min<std::int64_t>(total - position,
                                                         position == 0 ? ringSize : halfRing);
        const auto start = static_cast<std::size_t>(
            static_cast<std::int64_t>(static_cast<double>(position) * ratio) / header.blockAlign *
            header.blockAlign);
        const auto sourceBytes = static_cast<std::size_t>(
            static_cast<std::int64_t>(static_cast<double>(slice) * ratio) / header.blockAlign *
            header.blockAlign);
        Bytes scratch(std::max<std::size_t>(sourceBytes, static_cast<std::size_t>(slice)) + 64);
        std::memcpy(scratch.data(), samples.data() + start, sourceBytes);
        auto frames = static_cast<std::int32_t>(sourceBytes / header.blockAlign);
        if (header.sampleRate != 44100) {
            resample(scratch.data(), header, 44100, 0, frames);
            frames = std::min(scaleFloor(frames, header.sampleRate, 44100),
                              static_cast<std::int32_t>(slice / 4));
        }
        Bytes converted(static_cast<std::size_t>(slice), 0);
        convertFrames(converted.data(), scratch.data(), frames,
                      conversionCodeOf(header.channels, header.bitsPerSample, 2, 16), mixOptions);
        stream.insert(stream.end(), converted.begin(), converted.end());
        position += slice;
    }
    return stream;
}

TEST_F(StreamingPlayback, TheByteRatioComparesTheDocumentsBytesPerSecondWithTheDevices) {
    struct Case {
        std::uint16_t channels;
        std::uint16_t bits;
        std::uint32_t rate;
        double ratio;
    };
    const Case cases[] = {
        {1, 8, 22050, 0.125},
        {2, 16, 44100, 1.0},
        {2, 8, 11025, 0.125},
        {1, 16, 11025, 0.125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels, " << c.bits << " bits, "
                                        << c.rate << " Hz");
        openWav("sound" + std::to_string(c.rate + c.bits + c.channels) + ".wav", c.channels,
                c.bits, c.rate, Bytes(400, 0x90));
        run(command::play);
        EXPECT_EQ(state().byteRatio, c.ratio);
        run(command::stop);
    }
}

TEST_F(StreamingPlayback, TheStreamPlayedIsTheDocumentConvertedThenSilence) {
    struct Case {
        const char* name;
        std::uint16_t channels;
        std::uint16_t bits;
        std::uint32_t rate;
        std::size_t bytes;
        Stage firstStage;
    };
    const Case cases[] = {
        {"a document that fits a half", 2, 16, 44100, 40'000, Stage::endsInFirstHalf},
        {"exactly the ring", 2, 16, 44100, 1'048'576, Stage::endedInSecondHalf},
        {"one frame more than the ring", 2, 16, 44100, 1'048'580, Stage::secondHalfNewest},
        {"two and a half rings", 2, 16, 44100, 2'621'440, Stage::secondHalfNewest},
        {"22050 Hz 8-bit mono, eight device bytes a byte", 1, 8, 22050, 300'001,
         Stage::secondHalfNewest},
        {"11025 Hz 16-bit stereo", 2, 16, 11025, 200'000, Stage::endedInSecondHalf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes samples = pattern(c.bytes);
        openWav(std::string(c.name) + ".wav", c.channels, c.bits, c.rate, samples);
        device().played.clear();
        run(command::play);
        EXPECT_EQ(state().stage, c.firstStage);
        EXPECT_EQ(platform.runningTimers.count(playTimer), 1u);
        playToTheEnd();

        const Bytes expected = expectedStream(*documentTable.currentHeader, samples);
        ASSERT_GE(device().played.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), device().played.begin()));
        EXPECT_TRUE(std::all_of(device().played.begin() + static_cast<std::ptrdiff_t>(expected.size()),
                                device().played.end(), [](std::uint8_t b) { return b == 0; }))
            << "only silence follows the document";
        // It stops within the tick after the end.
        EXPECT_LE(device().played.size(), expected.size() + ringSize / 2 + 2 * tickBytes);
        EXPECT_EQ(platform.runningTimers.count(playTimer), 0u);
    }
}

TEST_F(StreamingPlayback, APartlyLoadedDocumentPlaysTheBeginningInMemory) {
    const Bytes samples = pattern(sampleWindowBytes + 4000);
    setSampleAllocationLimit(sampleWindowBytes);
    openWav("large.wav", 2, 16, 44100, samples);
    ASSERT_EQ(current().windowLength, sampleWindowBytes);
    run(command::play);
    EXPECT_EQ(state().remainingBytes + state().sourcePosition, sampleWindowBytes);
    playToTheEnd();
    ASSERT_GE(device().played.size(), static_cast<std::size_t>(sampleWindowBytes));
    EXPECT_TRUE(std::equal(samples.begin(), samples.begin() + sampleWindowBytes,
                           device().played.begin()));
}

TEST_F(StreamingPlayback, AOneFrameDocumentEndsAtTheFirstTick) {
    openWav("one.wav", 1, 8, 11025, {200});
    run(command::play);
    EXPECT_EQ(state().stage, Stage::endsInFirstHalf);
    EXPECT_EQ(state().endPosition, 16);
    EXPECT_EQ(state().remainingBytes, 0);
    // Both halves: the frame, then silence, never what the ring held before.
    EXPECT_TRUE(std::all_of(device().ring.begin() + 16, device().ring.end(),
                            [](std::uint8_t b) { return b == 0; }));
    tick();
    EXPECT_EQ(state().playMode, PlayMode::stopped);
    EXPECT_FALSE(device().playing);
}

TEST_F(StreamingPlayback, TheExactRingPlaysToItsEndAndStopsBackInTheFirstHalf) {
    openWav("ring.wav", 2, 16, 44100, pattern(1'048'576));
    run(command::play);
    EXPECT_EQ(state().endPosition, 1'048'576);
    while (device().cursor < halfRing) {
        tick();
    }
    EXPECT_EQ(state().stage, Stage::endsInSecondHalf);
    EXPECT_EQ(device().ring[0], 0);  // the first half now holds silence
    while (device().cursor >= halfRing) {
        tick();
        ASSERT_EQ(state().playMode, device().cursor >= halfRing ? PlayMode::playing : PlayMode::stopped);
    }
}

// The cursor at exactly half the ring plays the second half: the first may be refilled.
TEST_F(StreamingPlayback, ATickExactlyAtHalfTheRingRefillsTheFirstHalf) {
    const Bytes samples = pattern(3'000'000);
    openWav("long.wav", 2, 16, 44100, samples);
    run(command::play);
    device().advance(halfRing);
    playbackTimerTick();
    EXPECT_EQ(state().stage, Stage::firstHalfNewest);
    EXPECT_EQ(state().sourcePosition, ringSize + halfRing);
    EXPECT_TRUE(std::equal(samples.begin() + ringSize, samples.begin() + ringSize + halfRing,
                           device().ring.begin()));
}

TEST_F(StreamingPlayback, PauseKeepsThePlaceAndPlayOrPauseAgainResumes) {
    openWav("long.wav", 2, 16, 44100, pattern(3'000'000));
    run(command::play);
    tick();
    run(command::pause);
    EXPECT_EQ(state().playMode, PlayMode::paused);
    EXPECT_EQ(state().savedPosition, tickBytes);
    tick();  // the device is stopped and the tick does nothing
    EXPECT_EQ(device().cursor, tickBytes);

    run(command::play);
    EXPECT_EQ(state().playMode, PlayMode::playing);
    EXPECT_EQ(device().cursor, tickBytes);
    run(command::pause);
    run(command::pause);
    EXPECT_EQ(state().playMode, PlayMode::playing);
    EXPECT_TRUE(device().playing);
}

TEST_F(StreamingPlayback, StopRewindsSoThatPlayStartsFromTheBeginning) {
    const Bytes samples = pattern(3'000'000);
    openWav("long.wav", 2, 16, 44100, samples);
    run(command::play);
    while (device().cursor < halfRing) {
        tick();
    }
    tick();
    run(command::stop);
    EXPECT_EQ(state().playMode, PlayMode::stopped);
    EXPECT_EQ(state().stage, Stage::stopped);

    run(command::play);
    EXPECT_EQ(device().cursor, 0);
    EXPECT_EQ(state().sourcePosition, ringSize);
    EXPECT_TRUE(std::equal(samples.begin(), samples.begin() + ringSize, device().ring.begin()));
}

TEST_F(StreamingPlayback, PlayWhilePlayingOrWithoutDataDoesNothing) {
    newDocument(11);
    run(command::play);
    EXPECT_EQ(state().playMode, PlayMode::stopped);

    openWav("long.wav", 2, 16, 44100, pattern(3'000'000));
    run(command::play);
    tick();
    run(command::play);
    EXPECT_EQ(device().cursor, tickBytes);
    EXPECT_EQ(state().sourcePosition, ringSize);
}

TEST_F(StreamingPlayback, AnotherDocumentOrAnEditStopsPlaybackFirst) {
    openWav("first.wav", 2, 16, 44100, pattern(40'000));
    openWav("second.wav", 2, 16, 44100, pattern(40'000));
    run(command::play);
    run(command::firstDocument);  // the Window menu's first entry
    EXPECT_EQ(state().playMode, PlayMode::stopped);

    run(command::play);
    run(command::pause);
    selectFrames(0, 10);
    run(command::deleteSelection);
    EXPECT_EQ(state().playMode, PlayMode::stopped);
    EXPECT_FALSE(device().playing);
}

TEST_F(StreamingPlayback, ASliceThatCannotBeLockedTwiceIsSkippedAndALostRingRestored) {
    openWav("long.wav", 2, 16, 44100, pattern(3'000'000));
    run(command::play);
    device().failingLocks = 2;
    while (state().stage == Stage::secondHalfNewest) {
        tick();
    }
    EXPECT_EQ(state().stage, Stage::firstHalfNewest);  // the stage moves on all the same
    EXPECT_EQ(state().sourcePosition, ringSize);      // but nothing was written
    EXPECT_EQ(device().restores, 1);

    device().lost = true;
    run(command::stop);
    EXPECT_FALSE(device().lost);
}

TEST_F(StreamingPlayback, AMissingDeviceIsReplacedBySilenceAfterOneWarning) {
    releaseDevice();
    device().openResult = SoundDevice::OpenResult::silent;
    EXPECT_TRUE(startDevice());
    EXPECT_EQ(platform.messages.back(),
              testing::warning("No sound output device could be opened. Playback will be silent.",
                               "DirectSound Error!"));
    releaseDevice();
    device().openResult = SoundDevice::OpenResult::failed;
    EXPECT_FALSE(startDevice());
    EXPECT_EQ(platform.messages.back(),
              testing::warning("DirectSound Error!", "DirectSound Error!"));
}

}  // namespace
}  // namespace tessarune
