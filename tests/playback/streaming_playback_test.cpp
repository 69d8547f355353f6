/*
 * Plays documents through a virtual sound device and checks the bytes heard, the playback state,
 * the play cursor and the level meter. Time passes only when a test advances the device, after
 * which the timer tick reacts to the new position and may refill half of the ring buffer. The
 * fixture starts the device before each test, and the tests then open a document, give commands
 * and read the shared playback state. The expected sound is worked out separately, slice by slice,
 * with the same resampling and conversion functions.
 */
#include "playback/streaming_playback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "document/command_ids.h"
#include "document/sample_block.h"
#include "formats/mixing.h"
#include "formats/resampling.h"
#include "formats/sample_conversion.h"
#include "playback/playback_state.h"
#include "program/document_files.h"
#include "program/document_lifecycle.h"
#include "support/app_test.h"
#include "view/level_meter.h"
#include "view/mouse_selection.h"
#include "view/play_cursor.h"
#include "view/positions.h"
#include "view/waveform_drawing.h"

namespace tessarune {
namespace {

using testing::Bytes;

// 176,400 bytes a second / 10. It is a multiple of the 4-byte device frame, so a tick ends on a
// whole frame, 4,410 frames further on.
constexpr std::int32_t tickBytes = 17'640;  // 100 ms of 44100 Hz 16-bit stereo

Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // i * 7 alone would repeat every 256 bytes and hide a slice taken from a wrong offset. The
        // second term shifts each period: byte 0 is 0, while byte 256 is 1792 + 1, which is 1
        // modulo 256.
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    return bytes;
}

class StreamingPlayback : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // take a started device for granted.
        ASSERT_TRUE(startDevice());
    }

    testing::VirtualSoundDevice& device() { return platform.sound; }

    // Time passes while the device plays, then the timer ticks.
    void tick() {
        // The device must move first, because the tick acts on the position it finds.
        device().advance(tickBytes);
        playbackTimerTick();
    }

    // Ticks until playback ends, with a limit against a stream that never does.
    void playToTheEnd() {
        for (int i = 0; i < 10'000 && playbackState.playMode == PlayMode::playing; ++i) {
            tick();
        }
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_EQ(playbackState.playMode, PlayMode::stopped);
    }

    static const PlaybackState& state() { return playbackState; }
    testing::ImageCanvas& canvas() { return platform.canvas; }
};

// What the device should play of the document: each slice of the stream converted on its
// own (the first fills the whole ring, the others a half each), then silence.
Bytes expectedStream(const WavHeader& header, const Bytes& samples) {
    // Document bytes for one device byte. 22050 Hz 8-bit mono gives 22,050 / 176,400 = 0.125.
    const double ratio = static_cast<double>(header.blockAlign * header.sampleRate) / 176400.0;
    // The length in device bytes, cut to whole 4-byte frames. The 300,001 bytes of 8-bit mono at
    // ratio 0.125 become 2,400,008.
    const std::int64_t total =
        static_cast<std::int64_t>(static_cast<double>(samples.size()) / ratio) / 4 * 4;
    Bytes stream;
    std::int64_t position = 0;
    while (position < total) {
        const std::int64_t slice = std::min<std::int64_t>(total - position,
                                                         position == 0 ? ringSize : halfRing);
        // The start is found anew from the device position for each slice and cut to a whole
        // document frame. Adding up earlier lengths instead could let rounding errors build up.
        const auto start = static_cast<std::size_t>(
            static_cast<std::int64_t>(static_cast<double>(position) * ratio) / header.blockAlign *
            header.blockAlign);
        const auto sourceBytes = static_cast<std::size_t>(
            static_cast<std::int64_t>(static_cast<double>(slice) * ratio) / header.blockAlign *
            header.blockAlign);
        // resample is given no other buffer, so the scratch has to hold its result as well as its
        // input. When the rate goes up, the result has more frames than the source.
        Bytes scratch(std::max<std::size_t>(sourceBytes, static_cast<std::size_t>(slice)) + 64);
        std::memcpy(scratch.data(), samples.data() + start, sourceBytes);
        auto frames = static_cast<std::int32_t>(sourceBytes / header.blockAlign);
        if (header.sampleRate != 44100) {
            resample(scratch.data(), header, 44100, 0, frames);
            // The cap at slice / 4 frames keeps convertFrames from writing past the end of the
            // converted slice.
            frames = std::min(scaleFloor(frames, header.sampleRate, 44100),
                              static_cast<std::int32_t>(slice / 4));
        }
        // Filled with zeros first, so if rounding yields fewer frames than the slice has room for,
        // the rest is silence.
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
        // Adding rate, bits and channels gives each case a different file name.
        openWav("sound" + std::to_string(c.rate + c.bits + c.channels) + ".wav", c.channels,
                c.bits, c.rate, Bytes(400, 0x90));
        run(command::play);
        // Exact comparison of doubles works here because 0.125 and 1.0 are powers of two, which
        // binary floating point holds exactly.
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
    // The first stage depends on the length in device bytes against a ring of 1,048,576 and its
    // half, 524,288. 40,000 bytes end in the first half. The 11025 Hz stereo case has 200,000 /
    // 0.25 = 800,000 device bytes and so ends in the second half. One frame beyond the ring leaves
    // data for a later refill.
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
        // The device collects what it plays across documents, so the record is emptied before each
        // case.
        device().played.clear();
        run(command::play);
        EXPECT_EQ(state().stage, c.firstStage);
        EXPECT_EQ(platform.runningTimers.count(playTimer), 1u);
        playToTheEnd();

        const Bytes expected = expectedStream(*documentTable.currentHeader, samples);
        // std::equal below takes no end for the played bytes, so the length has to be settled by
        // an ASSERT first.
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
    // The limit has to be in force before the document is opened, since it decides how much of the
    // samples is loaded.
    setSampleAllocationLimit(sampleWindowBytes);
    openWav("large.wav", 2, 16, 44100, samples);
    ASSERT_EQ(current().windowLength, sampleWindowBytes);
    run(command::play);
    // What is already in the ring and what is still to come add up to the loaded window, so the
    // 4,000 bytes beyond it are not counted on.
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
    // At 11025 Hz 8-bit mono the ratio is 11,025 / 176,400 = 0.0625, so the one document byte
    // becomes 16 device bytes, or four device frames.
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
    // Thirty ticks reach 529,200, the first position past the half at 524,288.
    while (device().cursor < halfRing) {
        tick();
    }
    EXPECT_EQ(state().stage, Stage::endsInSecondHalf);
    EXPECT_EQ(device().ring[0], 0);  // the first half now holds silence
    // The cursor wraps to the start after the second half. That is tick 60 in all, at 1,058,400 -
    // 1,048,576 = 9,824, and playback has to stop on that very tick and not before.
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
    // Ticks of 17,640 bytes never land on 524,288, so the device is advanced by the exact half
    // instead.
    device().advance(halfRing);
    playbackTimerTick();
    EXPECT_EQ(state().stage, Stage::firstHalfNewest);
    // The first fill took a whole ring and this refill took half a ring more, which is 1,572,864
    // of the 3,000,000 bytes.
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
    // Two presses in a row: the first pauses the resumed playback and the second takes it up
    // again.
    run(command::pause);
    run(command::pause);
    EXPECT_EQ(state().playMode, PlayMode::playing);
    EXPECT_TRUE(device().playing);
}

TEST_F(StreamingPlayback, StopRewindsSoThatPlayStartsFromTheBeginning) {
    const Bytes samples = pattern(3'000'000);
    openWav("long.wav", 2, 16, 44100, samples);
    run(command::play);
    // Going past the half makes the first half of the ring hold later data. The comparison at the
    // end can then succeed only if the ring was filled again from the start of the document.
    while (device().cursor < halfRing) {
        tick();
    }
    tick();
    run(command::stop);
    EXPECT_EQ(state().playMode, PlayMode::stopped);
    EXPECT_EQ(state().stage, Stage::stopped);

    run(command::play);
    EXPECT_EQ(device().cursor, 0);
    // A whole ring consumed and no more, as after any first fill of a long document.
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
    // Had the second Play started again, the cursor would be back at 0. One tick is also too short
    // for a refill, so the source still stands at one ring.
    EXPECT_EQ(device().cursor, tickBytes);
    EXPECT_EQ(state().sourcePosition, ringSize);
}

TEST_F(StreamingPlayback, AnotherDocumentOrAnEditStopsPlaybackFirst) {
    openWav("first.wav", 2, 16, 44100, pattern(40'000));
    openWav("second.wav", 2, 16, 44100, pattern(40'000));
    run(command::play);
    run(command::firstDocument);  // the Window menu's first entry
    EXPECT_EQ(state().playMode, PlayMode::stopped);

    // Paused playback has to end on an edit as well, not just playback that is running.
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
    // Set after Play, so the first fill succeeds and the failures fall on the next refill and its
    // second attempt.
    device().failingLocks = 2;
    while (state().stage == Stage::secondHalfNewest) {
        tick();
    }
    EXPECT_EQ(state().stage, Stage::firstHalfNewest);  // the stage moves on all the same
    EXPECT_EQ(state().sourcePosition, ringSize);      // but nothing was written
    // The two failed attempts at one slice lead to a single restore.
    EXPECT_EQ(device().restores, 1);

    // A loss found when stopping must be repaired too, so that the ring can be used for the next
    // playback.
    device().lost = true;
    run(command::stop);
    EXPECT_FALSE(device().lost);
}

TEST_F(StreamingPlayback, PlaysTheSelectionOrFromTheCursorToTheEnd) {
    struct Case {
        const char* name;
        std::uint16_t channels;
        std::uint16_t bits;
        std::uint32_t rate;
        std::int32_t frames;
        std::int32_t first;
        std::int32_t count;  // 0: a cursor, which plays to the end
    };
    const Case cases[] = {
        {"a selection", 2, 16, 44100, 100'000, 20'000, 30'000},
        {"from the cursor", 2, 16, 44100, 100'000, 90'000, 0},
        {"a selection longer than the ring", 2, 16, 44100, 1'000'000, 100'001, 400'000},
        {"22050 Hz 8-bit mono", 1, 8, 22050, 300'000, 12'345, 150'000},
        {"11025 Hz 16-bit stereo from the cursor", 2, 16, 11025, 60'000, 7, 0},
        {"the last two frames", 1, 8, 44100, 1000, 998, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t frameBytes = c.channels * c.bits / 8;
        const Bytes samples = pattern(static_cast<std::size_t>(c.frames) * frameBytes);
        openWav(std::string(c.name) + ".wav", c.channels, c.bits, c.rate, samples);
        selectFrames(c.first, c.count);
        device().played.clear();
        run(command::play);
        playToTheEnd();

        // For "a selection" the part runs from byte 20,000 * 4 = 80,000 to 80,000 + 120,000 =
        // 200,000. With a count of 0 it runs to the end of the samples.
        const std::size_t from = static_cast<std::size_t>(c.first) * frameBytes;
        const std::size_t to =
            c.count == 0 ? samples.size() : from + static_cast<std::size_t>(c.count) * frameBytes;
        const Bytes part(samples.begin() + static_cast<std::ptrdiff_t>(from),
                         samples.begin() + static_cast<std::ptrdiff_t>(to));
        // The part is treated as a document of its own. Slices are counted from the selection's
        // start, so the rounding in the player must start there too.
        const Bytes expected = expectedStream(*documentTable.currentHeader, part);
        ASSERT_GE(device().played.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), device().played.begin()));
        EXPECT_TRUE(std::all_of(device().played.begin() + static_cast<std::ptrdiff_t>(expected.size()),
                                device().played.end(), [](std::uint8_t b) { return b == 0; }))
            << "only silence follows the part played";
        // Playing must leave the selection where it was. selStart is in bytes, hence the factor.
        EXPECT_EQ(current().selStart, c.first * static_cast<std::int32_t>(frameBytes));
    }
}

// The rows of column x in either colour of the play cursor (on and off the selection).
std::vector<int> playCursorRows(const testing::ImageCanvas& canvas, int x) {
    // The two colours are gathered in turn, so the rows are not in ascending order. The callers
    // only count them.
    std::vector<int> rows = canvas.rowsOf(x, playCursorColour);
    const std::vector<int> onSelection = canvas.rowsOf(x, playCursorOnSelectionColour);
    rows.insert(rows.end(), onSelection.begin(), onSelection.end());
    return rows;
}

// The play cursor's column in the waveform area, or -1 when no column shows it.
int cursorColumn(const testing::ImageCanvas& canvas) {
    int found = -1;
    for (int x = 0; x < 640; ++x) {
        const std::vector<int> rows = playCursorRows(canvas, x);
        const std::size_t waveRows = static_cast<std::size_t>(
            std::count_if(rows.begin(), rows.end(), [](int y) { return y >= waveTop && y < waveTop + 252; }));
        // A column must show the cursor over all 252 rows of the waveform or not at all. Anything
        // between is a remnant of incomplete drawing or erasing.
        if (waveRows == 252) {
            EXPECT_EQ(found, -1) << "a second cursor at " << x;
            // Canvas x 4 is column 0 of the waveform, so the result can be compared with
            // waveformColumnOf.
            found = x - 4;
        } else {
            EXPECT_EQ(waveRows, 0u) << "part of a cursor at " << x;
        }
    }
    return found;
}

// The same in the overview strip.
int stripCursorColumn(const testing::ImageCanvas& canvas) {
    for (int x = 0; x < 640; ++x) {
        const std::vector<int> rows = playCursorRows(canvas, x);
        // The strip is recognised by its 128 rows from y 352 down. Rows of the waveform cursor lie
        // above that and are not counted.
        if (std::count_if(rows.begin(), rows.end(), [](int y) { return y >= 352; }) == 128) {
            return x - 4;
        }
    }
    return -1;
}

TEST_F(StreamingPlayback, TheCursorShowsTheFrameTheDeviceIsPlaying) {
    struct Case {
        const char* name;
        std::uint16_t channels;
        std::uint16_t bits;
        std::uint32_t rate;
        std::int32_t frames;
        std::int32_t first;
        std::int32_t count;
        float magnification;
        double framesPerDeviceByte;
    };
    // A device frame has 4 bytes, so at 44100 Hz one byte is 0.25 frames. At 22050 Hz a document
    // frame lasts two device frames, which gives 0.125. The Fit case spreads 300,000 frames over
    // 632 columns.
    const Case cases[] = {
        {"44100 Hz 16-bit stereo, past the ring's end", 2, 16, 44100, 1'500'000, 200'000,
         700'000, 1.0f, 0.25},
        {"22050 Hz 8-bit mono at an eighth", 1, 8, 22050, 400'000, 1'000, 0, 0.125f, 0.125},
        {"at Fit", 2, 16, 44100, 300'000, 0, 0, 632.0f / 300'000, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openWav(std::string(c.name) + ".wav", c.channels, c.bits, c.rate,
                Bytes(static_cast<std::size_t>(c.frames) * c.channels * c.bits / 8, 0x80));
        selectFrames(c.first, c.count);
        current().magnification = c.magnification;
        current().magnifiedToFit = false;
        // The view starts at the first frame played, in bytes, so the cursor has to begin in
        // column 0.
        current().viewStart = c.first * c.channels * c.bits / 8;
        run(command::play);
        EXPECT_EQ(framePlaying(), c.first);
        EXPECT_EQ(cursorColumn(canvas()), 0);

        std::int64_t played = 0;
        // The longest case is the mono one: 399,000 frames are 3,192,000 device bytes, or 181
        // ticks, which stays below 200. A longer case would need a higher limit.
        for (int i = 0; i < 200 && state().playMode == PlayMode::playing; ++i) {
            tick();
            played += tickBytes;
            if (state().playMode != PlayMode::playing) {
                break;
            }
            // Counted from all bytes played and not from the ring position, so a mistake when the
            // ring wraps would show. In the mono case the first tick gives 1,000 + 17,640 * 0.125
            // = 3,205.
            const auto frame =
                c.first + static_cast<std::int64_t>(static_cast<double>(played) * c.framesPerDeviceByte);
            ASSERT_EQ(framePlaying(), frame) << "after " << played << " bytes";
            ASSERT_EQ(playCursorFrame, frame);
            ASSERT_EQ(cursorColumn(canvas()), waveformColumnOf(current(), frame));
            ASSERT_EQ(stripCursorColumn(canvas()),
                      overviewColumns(current(), frame, frame).first);
        }
        EXPECT_EQ(state().playMode, PlayMode::stopped);
        EXPECT_EQ(cursorColumn(canvas()), -1) << "the cursor goes when playback ends";
        EXPECT_EQ(stripCursorColumn(canvas()), -1);
    }
}

TEST_F(StreamingPlayback, PastTheEndTheCursorStaysOnTheLastFrame) {
    openWav("short.wav", 2, 16, 44100, Bytes(4 * 1000, 0x80));
    run(command::play);
    device().advance(4 * 1200);  // into the silence, before the tick that ends it
    // 1,200 frames have passed but the document has 1,000, so the answer is held at index 999.
    EXPECT_EQ(framePlaying(), 999);
}

TEST_F(StreamingPlayback, PauseKeepsTheCursorAndStopTakesItAway) {
    openWav("long.wav", 2, 16, 44100, Bytes(4 * 400'000, 0x80));
    current().magnification = 1.0f / 64;
    current().magnifiedToFit = false;
    run(command::play);
    tick();
    tick();
    const int column = cursorColumn(canvas());
    // Two ticks are 8,820 frames, and at 64 frames a column that is column 137.
    EXPECT_EQ(column, 2 * tickBytes / 4 / 64);
    run(command::pause);
    // Advancing the device while paused must not move the cursor, and the refresh below must draw
    // it again in the same column.
    device().advance(tickBytes);
    tick();
    run(command::refreshAll);
    EXPECT_EQ(cursorColumn(canvas()), column);
    run(command::play);
    tick();
    EXPECT_EQ(cursorColumn(canvas()), 3 * tickBytes / 4 / 64);
    run(command::stop);
    EXPECT_EQ(cursorColumn(canvas()), -1);
    EXPECT_EQ(stripCursorColumn(canvas()), -1);
    EXPECT_EQ(playCursorFrame, -1);
}

TEST_F(StreamingPlayback, ACursorLeavingTheViewTakesItOnByAPage) {
    openWav("long.wav", 2, 16, 44100, Bytes(4 * 400'000, 0x80));
    // 632 columns at 8 frames each make the page of 5,056 frames.
    current().magnification = 0.125f;  // 5,056 frames a page
    current().magnifiedToFit = false;
    run(command::play);
    tick();  // frame 4,410
    EXPECT_EQ(current().viewStart, 0);
    tick();  // frame 8,820: the next page
    // viewStart and the scrollbar count bytes, 4 to a frame here, so one page is 20,224.
    EXPECT_EQ(current().viewStart, 4 * 5'056);
    EXPECT_EQ(platform.controlRegistry[control::scrollbar].scroll.position, 4 * 5'056);
    EXPECT_EQ(cursorColumn(canvas()), (8'820 - 5'056) / 8);

    // Scrolled away, the view stays where the user put it.
    current().viewStart = 4 * 300'000;
    // Playback is at frames 13,230 and 17,640 in these two ticks, far before the view at 300,000.
    // The view follows a cursor that leaves it, not one that was already outside.
    tick();
    tick();
    EXPECT_EQ(current().viewStart, 4 * 300'000);
    EXPECT_EQ(cursorColumn(canvas()), -1);
}

TEST_F(StreamingPlayback, SpacePlaysAsPlayDoesAndStopsWhatPlays) {
    openWav("long.wav", 2, 16, 44100, pattern(3'000'000));
    selectFrames(1000, 0);
    run(command::playOrStop);
    EXPECT_EQ(state().playMode, PlayMode::playing);
    // Frame 1,000 of 4 bytes each, so playing starts at the cursor just as it does with Play.
    EXPECT_EQ(state().startByte, 4000);
    tick();
    run(command::playOrStop);
    EXPECT_EQ(state().playMode, PlayMode::stopped);

    run(command::play);
    run(command::pause);
    run(command::playOrStop);  // resumes, as Play does
    EXPECT_EQ(state().playMode, PlayMode::playing);
    EXPECT_TRUE(device().playing);
}

TEST_F(StreamingPlayback, LookingElsewhereLeavesPlaybackRunning) {
    // As the main window fills it when it is created.
    for (const char* unit : {"Samples", "Bytes", "Milliseconds"}) {
        // The items must exist before the case below that chooses index 2, Milliseconds.
        platform.addItem(control::unitsCombo, unit);
    }
    openWav("long.wav", 2, 16, 44100, pattern(3'000'000));
    // The selection lasts 200,000 bytes and the eleven cases below use one tick each, 194,040
    // bytes together. A further case would run past the end, so it needs a longer selection.
    selectFrames(1000, 50'000);
    run(command::play);
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"the scrollbar", [] { horizontalScroll(ScrollCode::pageRight, 0); }},
        {"the scrollbar's thumb", [] { horizontalScroll(ScrollCode::thumbTrack, 40'000); }},
        {"the wheel", [] { mouseWheel(300, 100, -2, false); }},
        {"Ctrl and the wheel", [] { mouseWheel(300, 100, -1, true); }},
        {"Zoom In", [this] { run(command::zoomIn); }},
        {"Zoom to Selection", [this] { run(command::zoomToSelection); }},
        {"Zoom to Fit", [this] { run(command::zoomToFit); }},
        {"a magnification chosen", [this] { platform.choose(control::magnificationCombo, 1); }},
        {"a click in the overview", [] { mouseButtonDown(200, 400, false); }},
        {"a unit chosen", [this] { platform.choose(control::unitsCombo, 2); }},
        {"a refresh", [this] { run(command::refreshAll); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        platform.pump();
        tick();
        EXPECT_EQ(state().playMode, PlayMode::playing);
        EXPECT_TRUE(device().playing);
    }
    // The click in the overview and the zooming have moved the view at most. The selection is
    // still the one set at the start, in bytes.
    EXPECT_EQ(current().selStart, 4000);
    EXPECT_EQ(current().selLength, 4 * 50'000);
    run(command::selectAll);  // a change of the selection stops it, as ever
    EXPECT_EQ(state().playMode, PlayMode::stopped);
}

TEST_F(StreamingPlayback, AMissingDeviceIsReplacedBySilenceAfterOneWarning) {
    // SetUp has already opened a device, so it is released before another result of opening can be
    // tried.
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

// Half a second at half scale on the left, a full-scale sample on the right at its start,
// then silence.
Bytes loudThenQuiet() {
    // Interleaved stereo: even indexes are left, odd ones right. 44,100 frames make one second.
    std::vector<std::int16_t> values(2 * 44100, 0);
    for (std::size_t frame = 0; frame < 22050; ++frame) {
        // Half of full scale is 20 * log10(0.5) = -6.0206 dB, the level expected in the meter
        // test.
        values[2 * frame] = frame % 2 == 0 ? 16384 : -16384;
    }
    // The right sample of frame 0, so it falls within the first tick.
    values[1] = 32767;
    return testing::samples16(values);
}

TEST_F(StreamingPlayback, TheLevelMeterShowsWhatIsHeardAndIsClearedAtStop) {
    openWav("meter.wav", 2, 16, 44100, loudThenQuiet());
    run(command::play);
    const MeterRect meter = levelMeterRect();
    ASSERT_GT(meter.right, meter.left);
    const int leftBar = meter.top + 3;
    const int canvasReleases = platform.canvasReleases;
    tick();
    EXPECT_GT(platform.canvasReleases, canvasReleases);  // painted at the tick
    ASSERT_EQ(levelMeter.channels, 2);
    EXPECT_NEAR(levelMeter.channel[0].levelDb, -6.0206, 0.01);
    EXPECT_TRUE(levelMeter.channel[1].clipped);
    EXPECT_FALSE(levelMeter.channel[0].clipped);
    EXPECT_EQ(canvas().pixel(meter.left + 10, leftBar), meterGreen);
    // With the tick before, this makes 900 ms. The loud part ends at 500 ms, so the last four
    // ticks bring silence and the level falls, while the held peak is expected to stay.
    for (int i = 0; i < 8; ++i) {  // past the loud half second, into the quiet
        tick();
    }
    const double falling = levelMeter.channel[0].levelDb;
    EXPECT_LT(falling, -6.03);
    EXPECT_GT(falling, meterFloorDb);
    EXPECT_NEAR(levelMeter.channel[0].heldDb, -6.0206, 0.01);
    tick();
    EXPECT_LT(levelMeter.channel[0].levelDb, falling);
    run(command::stop);
    EXPECT_EQ(levelMeter.channels, 0);
    EXPECT_FALSE(levelMeter.channel[1].clipped);
    EXPECT_EQ(canvas().pixel(meter.left + 10, leftBar), meterUnlit);
}

TEST_F(StreamingPlayback, WhilePausedTheLevelsFall) {
    openWav("meter.wav", 2, 16, 44100, loudThenQuiet());
    run(command::play);
    tick();
    run(command::pause);
    const double heard = levelMeter.channel[0].levelDb;
    for (int i = 0; i < 5; ++i) {
        // Calls the timer directly, since the device is stopped and only the passing of time
        // should lower the level. Five ticks for 200 ms make 40 ms, or 0.8 dB, each.
        playbackTimerTick();
    }
    EXPECT_NEAR(levelMeter.channel[0].levelDb, heard - 4.0, 1e-9);  // 200 ms at 20 dB/s
}

}  // namespace
}  // namespace tessarune
