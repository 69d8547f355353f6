// Record in the window on the headless capture device: what arrives is what the take holds,
// wherever it goes, and nothing recorded is lost to a stop, a pause, a failure or a crash.
#include "program/recording.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "formats/format_list.h"
#include "formats/take_file.h"
#include "program/distribution_windows.h"
#include "program/capture_take.h"
#include "playback/playback_state.h"
#include "playback/streaming_playback.h"
#include "program/background_load.h"
#include "program/crash_recovery.h"
#include "program/document_lifecycle.h"
#include "view/level_meter.h"
#include "support/app_test.h"

namespace tessarune {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

// Distinct, never silent bytes, so that a lost or repeated stretch shows.
Bytes soundBytes(std::size_t count, std::size_t seed = 0) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(1 + ((i + seed) * 131 + (i + seed) / 251) % 253);
    }
    return bytes;
}

Bytes joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<std::string> takesLeft() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(takeFolder(), error)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

class Recording : public testing::AppTest {
protected:
    // What arrives from the input, then the timer's tick that takes it.
    void arriveAndTick(const Bytes& bytes) {
        platform.capture.arrive(bytes);
        recordingTimerTick();
        platform.pump();
    }

    std::vector<std::string> warnings() const {
        std::vector<std::string> texts;
        for (const testing::ShownMessage& message : platform.messages) {
            texts.push_back(message.text);
        }
        return texts;
    }
};

class TakeFormats : public Recording, public ::testing::WithParamInterface<int> {};

TEST_P(TakeFormats, ATakeIntoANewDocumentHoldsExactlyWhatArrived) {
    const StandardFormat& format = formatList[static_cast<std::size_t>(GetParam())];
    recordOptions.formatIndex = GetParam();
    run(command::record);
    ASSERT_EQ(recordMode(), RecordMode::recording);
    EXPECT_EQ(platform.capture.openedFormat.sampleRate, format.sampleRate);
    EXPECT_EQ(platform.capture.openedFormat.bitsPerSample, format.bitsPerSample);
    EXPECT_EQ(platform.capture.openedFormat.channels, format.channels);

    const Bytes first = soundBytes(format.blockAlign * 1000u);
    const Bytes second = soundBytes(format.blockAlign * 333u, 7);
    arriveAndTick(first);
    EXPECT_EQ(current().dataBytes, static_cast<std::int32_t>(first.size())) << "it grows as it comes";
    platform.capture.arrive(second);  // queued, not yet taken when Stop comes
    run(command::stop);

    EXPECT_EQ(recordMode(), RecordMode::stopped);
    EXPECT_FALSE(platform.capture.opened);
    EXPECT_EQ(samplesOf(current()), joined(first, second));
    EXPECT_STREQ(current().path.data(), "Recording1");
    EXPECT_TRUE(current().untitled);
    EXPECT_TRUE(current().modified);
    EXPECT_EQ(documentTable.currentHeader->sampleRate, format.sampleRate);
    EXPECT_EQ(documentTable.currentHeader->blockAlign, format.blockAlign);
    EXPECT_TRUE(takesLeft().empty()) << "a finished take leaves no file to offer again";
    EXPECT_TRUE(platform.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryStandardFormat, TakeFormats, ::testing::Range(0, 12));

TEST_F(Recording, PauseAndResumeKeepOneTakeThatLosesAndRepeatsNothing) {
    run(command::record);
    const Bytes before = soundBytes(4000);
    const Bytes after = soundBytes(2400, 99);
    platform.capture.arrive(before);
    run(command::pause);  // what was queued before the pause stays in the take
    EXPECT_EQ(recordMode(), RecordMode::paused);
    arriveAndTick(soundBytes(800, 5));  // arrives while paused: not part of the take
    run(command::record);  // Record resumes a paused take
    EXPECT_EQ(recordMode(), RecordMode::recording);
    arriveAndTick(after);
    run(command::playOrStop);  // Space stops a take

    EXPECT_EQ(documentTable.documentCount, 1);
    EXPECT_EQ(samplesOf(current()), joined(before, after));
}

TEST_F(Recording, ATakeStopsByItselfAfterTheLengthAsked) {
    recordOptions.formatIndex = 0;  // 11025 Hz 8-bit mono
    recordOptions.stopAfterSeconds = 0.5;
    run(command::record);
    const Bytes input = soundBytes(11025);
    arriveAndTick(input);

    EXPECT_EQ(recordMode(), RecordMode::stopped);
    EXPECT_EQ(samplesOf(current()), Bytes(input.begin(), input.begin() + 5512));
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(Recording, InsertAtTheCursorIsOneEditThatUndoTakesBack) {
    const Bytes original = soundBytes(400, 3);
    openWav("song.wav", 2, 16, 22050, original);
    selectFrames(30, 0);
    recordOptions.destination = TakeDestination::insertAtCursor;
    recordOptions.formatIndex = defaultFormatIndex;  // the document's format wins
    run(command::record);
    EXPECT_EQ(platform.capture.openedFormat.sampleRate, 22050u);
    EXPECT_EQ(documentTable.documentCount, 2) << "the take grows where it can be seen";
    const Bytes take = soundBytes(4 * 50, 11);
    arriveAndTick(take);
    run(command::stop);

    ASSERT_EQ(documentTable.documentCount, 1);
    EXPECT_STREQ(fileNameOfPath(current().path.data()), "song.wav");
    Bytes expected(original.begin(), original.begin() + 120);
    expected = joined(joined(expected, take), Bytes(original.begin() + 120, original.end()));
    EXPECT_EQ(samplesOf(current()), expected);
    EXPECT_EQ(current().selStart, 120);
    EXPECT_EQ(current().selLength, static_cast<std::int32_t>(take.size()));
    run(command::undo);
    EXPECT_EQ(samplesOf(current()), original);
    EXPECT_TRUE(takesLeft().empty());

    // A take of nothing leaves the document, and the table, as they were.
    run(command::record);
    run(command::stop);
    EXPECT_EQ(documentTable.documentCount, 1);
    EXPECT_EQ(samplesOf(current()), original);
    EXPECT_TRUE(takesLeft().empty());
}

TEST_F(Recording, TheMeterShowsTheInputAndOtherCommandsEndTheTakeFirst) {
    ASSERT_TRUE(startDevice());
    run(command::record);
    Bytes loud(400, 0);
    loud[2] = 0x00;
    loud[3] = 0x40;  // half scale on the right
    arriveAndTick(loud);
    ASSERT_EQ(levelMeter.channels, 2);
    EXPECT_EQ(levelMeter.channel[0].levelDb, meterFloorDb);
    EXPECT_NEAR(levelMeter.channel[1].levelDb, -6.02, 0.01);
    run(command::zoomIn);
    EXPECT_EQ(recordMode(), RecordMode::recording) << "looking leaves it running";
    run(command::play);
    EXPECT_EQ(recordMode(), RecordMode::stopped);
    EXPECT_EQ(current().dataBytes, 400);
    EXPECT_EQ(playbackState.playMode, PlayMode::playing) << "the take, played back";
    run(command::record);
    EXPECT_EQ(playbackState.playMode, PlayMode::stopped) << "Record stops playback first";
    EXPECT_EQ(recordMode(), RecordMode::recording);
}

// A spectrum window would measure the whole take again at every tick; it waits for its end.
TEST_F(Recording, AnOpenSpectrumWindowCatchesUpWhenTheTakeEnds) {
    openWav("tone.wav", 2, 16, 44100, soundBytes(4000));
    run(command::frequencyDistribution);
    const int drawn = platform.plots.window(frequencyDistributionWindow).drawings;
    run(command::record);
    for (int tick = 0; tick < 5; ++tick) {
        arriveAndTick(soundBytes(4000, static_cast<std::size_t>(tick)));
    }
    EXPECT_EQ(platform.plots.window(frequencyDistributionWindow).drawings, drawn);
    run(command::stop);
    EXPECT_GT(platform.plots.window(frequencyDistributionWindow).drawings, drawn);
}

TEST_F(Recording, WithoutAnInputNothingIsMade) {
    platform.capture.openResult = CaptureDevice::OpenResult::noDevice;
    run(command::record);
    EXPECT_EQ(recordMode(), RecordMode::stopped);
    EXPECT_EQ(documentTable.documentCount, 0);
    EXPECT_EQ(warnings(), std::vector<std::string>{"No recording device was found."});
    EXPECT_TRUE(takesLeft().empty());
}

TEST_F(Recording, ADeviceThatFailsEndsTheTakeAndKeepsWhatCame) {
    run(command::record);
    const Bytes input = soundBytes(4000);
    arriveAndTick(input);
    platform.capture.failedNow = true;
    recordingTimerTick();
    platform.pump();

    EXPECT_EQ(recordMode(), RecordMode::stopped);
    EXPECT_EQ(samplesOf(current()), input);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("stopped delivering"), std::string::npos);
}

TEST_F(Recording, SoundLostToAFullQueueIsReportedAfterTheTake) {
    platform.capture.room = 4 * 1000;
    run(command::record);
    arriveAndTick(soundBytes(4 * 1000 + 4 * 441));  // 441 frames too many: 10 ms at 44.1 kHz
    run(command::stop);

    EXPECT_EQ(current().dataBytes, 4000);
    EXPECT_EQ(warnings(), std::vector<std::string>{
                              "0.010 s of sound arrived while the program was too busy to take "
                              "it and is missing from the take."});
}

// A take file as an editor killed mid-take leaves it: its header names less than it holds.
std::string leaveUnfinishedTake(const Bytes& synced, const Bytes& unsynced) {
    fs::create_directories(takeFolder());
    TakeFile take;
    WavHeader format = headerTemplate;
    formatFromIndex(format, 10);  // 44100 Hz 16-bit mono
    const std::string path = takeFolder() + "/take-1-2.wav";
    EXPECT_TRUE(createTakeFile(take, path, format));
    EXPECT_TRUE(appendToTake(take, synced.data(), synced.size()));
    EXPECT_TRUE(syncTake(take));
    EXPECT_TRUE(appendToTake(take, unsynced.data(), unsynced.size()));
    take.file = OpenFile();  // gone without a last sync
    return path;
}

TEST_F(Recording, AnUnfinishedTakeIsOfferedAndOpensWhole) {
    const Bytes synced = soundBytes(2000);
    const Bytes unsynced = soundBytes(601, 4);  // and half a frame torn off at the end
    const std::string path = leaveUnfinishedTake(synced, unsynced);
    // As the window reads a long file: in pieces, the rest later.
    allowBackgroundLoads(true);
    setLoadPieceBytes(400, 400);
    startRecoveryJournal();
    platform.answers = {Answer::yes};
    offerUnfinishedTakes();
    platform.pump();

    ASSERT_EQ(documentTable.documentCount, 1);
    EXPECT_EQ(samplesOf(current()), joined(synced, Bytes(unsynced.begin(), unsynced.end() - 1)));
    EXPECT_STREQ(current().path.data(), "Recording1");
    EXPECT_TRUE(current().untitled);
    EXPECT_TRUE(current().modified);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_NE(current().recoveryId, 0) << "crash recovery keeps it from here on";
    allowBackgroundLoads(false);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "A recording was not finished. Open it?");

}

TEST_F(Recording, ATakeNeverTakesTheNameOfAnOpenDocument) {
    newDocument(-1);
    copyPath(current().path, "Recording1");  // as crash recovery brings one back
    run(command::record);
    run(command::stop);
    EXPECT_STREQ(current().path.data(), "Recording2");
}

TEST_F(Recording, NoDeletesAnUnfinishedTakeOnlyWhenConfirmed) {
    const std::string path = leaveUnfinishedTake(soundBytes(200), {});
    platform.answers = {Answer::no, Answer::no};
    offerUnfinishedTakes();
    EXPECT_TRUE(fs::exists(path)) << "asked again, the user kept it";
    platform.answers = {Answer::no, Answer::yes};
    offerUnfinishedTakes();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(documentTable.documentCount, 0);
}

TEST_F(Recording, ATakeAnotherEditorRecordsIsNotOffered) {
    fs::create_directories(takeFolder());
    TakeFile running;
    ASSERT_TRUE(createTakeFile(running, takeFolder() + "/take-9-9.wav", headerTemplate));
    offerUnfinishedTakes();  // no question: a scripted-less one would fail the test
    EXPECT_TRUE(platform.messages.empty());
}

// The header on the disk follows the data at least once a second, so a power cut loses at
// most about a second.
TEST_F(Recording, TheTakeFilesHeaderIsSyncedEverySecond) {
    CaptureTake take;
    WavHeader format = headerTemplate;
    const std::string path = newTakePath();
    ASSERT_EQ(beginTake(take, path, format, "", 0, 0), TakeStart::started);
    const auto headerSays = [&] {
        const Bytes bytes = testing::readFileBytes(path);
        return static_cast<std::uint32_t>(bytes[40] | bytes[41] << 8 | bytes[42] << 16 |
                                          bytes[43] << 24);
    };
    platform.capture.arrive(soundBytes(4000));
    EXPECT_EQ(pumpTake(take, 999), TakeStatus::recording);
    EXPECT_EQ(headerSays(), 0u) << "within the second the header may lag";
    platform.capture.arrive(soundBytes(400));
    EXPECT_EQ(pumpTake(take, 1000), TakeStatus::recording);
    EXPECT_EQ(headerSays(), 4400u);
    EXPECT_TRUE(endTake(take).written);
}

// At the 2 GB a sound may hold the take stops, keeping everything up to it (here a limit
// made small).
TEST_F(Recording, ATakeStopsAtItsLimitKeepingEverythingUpToIt) {
    CaptureTake take;
    const std::string path = newTakePath();
    ASSERT_EQ(beginTake(take, path, headerTemplate, "", 0, 0), TakeStart::started);
    EXPECT_EQ(take.limitBytes, takeLimitBytes(4));
    EXPECT_EQ(takeLimitBytes(4), 2147483644);
    take.limitBytes = 4000;
    const Bytes input = soundBytes(6000);
    platform.capture.arrive(input);
    EXPECT_EQ(pumpTake(take, 10), TakeStatus::limitReached);
    EXPECT_TRUE(endTake(take).written);
    EXPECT_EQ(testing::readFileBytes(path),
              testing::canonicalWav(2, 16, 44100, Bytes(input.begin(), input.begin() + 4000)));
}

// A take killed while it records leaves a file that opens with everything written to it: the
// data is in the file as it comes, only its header lags.
TEST_F(Recording, AKillDuringATakeLeavesAFileThatOpens) {
    const Bytes input = soundBytes(4 * 44100 * 3);
    fs::create_directories(takeFolder());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CaptureTake take;
        if (beginTake(take, takeFolder() + "/take-7-7.wav", headerTemplate, "", 0, 0) !=
            TakeStart::started) {
            ::_exit(1);
        }
        // Three seconds in pieces of 10 ms, the clock moving as they come; the parent kills
        // this editor after two.
        for (std::size_t at = 0, tick = 0; at < input.size(); at += 1764, ++tick) {
            platform.capture.arrive(Bytes(input.begin() + static_cast<std::ptrdiff_t>(at),
                                          input.begin() + static_cast<std::ptrdiff_t>(at + 1764)));
            (void)pumpTake(take, static_cast<std::int64_t>(tick) * 10);
            if (tick == 200) {
                const char byte = 1;
                (void)::write(ready[1], &byte, 1);
                ::pause();
            }
        }
        ::_exit(0);
    }
    ::close(ready[1]);  // a child that ends early ends the read too
    char byte = 0;
    const bool reported = ::read(ready[0], &byte, 1) == 1;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ASSERT_TRUE(reported) << "the take did not start";

    platform.answers = {Answer::yes};
    offerUnfinishedTakes();
    platform.pump();
    ASSERT_EQ(documentTable.documentCount, 1);
    const Bytes recorded = samplesOf(current());
    EXPECT_EQ(recorded, Bytes(input.begin(), input.begin() + 201 * 1764));
}

}  // namespace
}  // namespace tessarune
