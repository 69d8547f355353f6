/*
 * Opens a WAV file of 16000 sample bytes with background loading allowed and checks the program
 * while its samples are still arriving. Opening reads the first part; then each tick of loadTimer,
 * followed by a pump of the posted messages, brings in another piece until the timer stops. The
 * tests let the load run out, or cut in with a command, a cancel, a shortened file or a close.
 * They share the program's document table and the test platform's record of timers, messages,
 * progress and canvas.
 */
#include "program/background_load.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "document/messages.h"
#include "program/document_files.h"
#include "support/app_test.h"
#include "view/peak_scan.h"

namespace tessarune {
namespace {

using testing::Bytes;

// 4000 stereo 16-bit frames arriving 400 at a time: the first part and nine pieces.
constexpr std::int32_t frames = 4000;
constexpr std::int32_t pieceBytes = 1600;
constexpr int pieces = 10;

class BackgroundLoad : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        allowBackgroundLoads(true);
        // The first number is how much is read on opening, the second how much each tick adds, so
        // nine ticks follow the open. Both settings have to be made before openPath, which decides
        // how the file is loaded.
        setLoadPieceBytes(pieceBytes, pieceBytes);
        fileSamples = testing::rampBytes(frames * 4);
        path = put("long.wav", testing::canonicalWav(2, 16, 44100, fileSamples));
    }
    void TearDown() override {
        // The setting belongs to the whole program, so it is taken back here and does not carry
        // over into tests that expect a file to be read at once.
        allowBackgroundLoads(false);
        AppTest::TearDown();
    }

    void openTheLongFile() {
        openPath(path);
        // A failed ASSERT returns from this helper alone; the calling test carries on with the
        // failure recorded.
        ASSERT_STREQ(current().path.data(), path.c_str());
        ASSERT_TRUE(isLoading(current()));
    }

    // The ticks of loadTimer while it runs, and what each one posted.
    int tickUntilLoaded() {
        int ticks = 0;
        // The limit of 20 ticks is about twice what a full load takes, so a load that never ends
        // fails a check instead of hanging the run.
        while (platform.runningTimers.contains(loadTimer) && ticks < 2 * pieces) {
            loadTimerTick();
            platform.pump();
            ++ticks;
        }
        return ticks;
    }

    // Whether column x of the canvas shows any of the left channel's red.
    bool drawnAt(int x) const { return !platform.canvas.rowsOf(x, red).empty(); }

    Bytes fileSamples;
    std::string path;
};

TEST_F(BackgroundLoad, TheFirstPartIsPaintedBeforeTheRestAndTheViewFillsInAsPiecesArrive) {
    openTheLongFile();
    EXPECT_EQ(current().windowLength, pieceBytes);
    EXPECT_EQ(current().dataBytes, frames * 4);
    EXPECT_TRUE(platform.messages.empty());
    // At Fit the first tenth of the columns shows the first part, the rest nothing yet.
    EXPECT_TRUE(drawnAt(20));
    EXPECT_FALSE(drawnAt(400));

    loadTimerTick();
    platform.pump();
    EXPECT_EQ(current().windowLength, 2 * pieceBytes);
    EXPECT_TRUE(drawnAt(100));
    EXPECT_FALSE(drawnAt(400));

    // The open and the tick above brought 3200 of the 16000 bytes; the 12800 left take 8 ticks of
    // 1600.
    EXPECT_EQ(tickUntilLoaded(), pieces - 2);
    EXPECT_FALSE(isLoading(current()));
    EXPECT_TRUE(drawnAt(400));
    EXPECT_EQ(samplesOf(current()), fileSamples);
    EXPECT_FALSE(current().modified);
    // The cache that grew piece by piece says what a scan of every frame says.
    const WavHeader& header = *documentTable.currentHeader;
    // The ranges are the whole file, one that starts and ends inside pieces, and two frames on
    // either side of frame 400, where the first part meets the next piece.
    for (const auto& [first, end] : {std::pair{0, frames}, {255, 3001}, {399, 401}}) {
        const FramePeaks cached = peaksOf(current(), header, first, end);
        const FramePeaks scanned = scanPeaks(current(), header, first, end);
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(cached[c].low, scanned[c].low);
            EXPECT_EQ(cached[c].high, scanned[c].high);
        }
    }
}

TEST_F(BackgroundLoad, ACommandThatNeedsTheSamplesWaitsForTheRestThenRuns) {
    struct Case {
        const char* name;
        CommandWord command;
        std::int32_t dataBytesAfter;
        bool modifiedAfter;
    };
    const Case cases[] = {
        {"Select All then Delete", command::deleteSelection, 0, true},
        {"Select All then Invert", command::invert, frames * 4, true},
        {"Save", command::save, frames * 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        // The reset comes first and the settings are made again after it, so that each case starts
        // with a load in pieces.
        allowBackgroundLoads(true);
        setLoadPieceBytes(pieceBytes, pieceBytes);
        openTheLongFile();
        run(command::selectAll);
        ASSERT_TRUE(isLoading(current()));  // selecting needs no samples
        platform.progress.clear();
        // The test makes no tick here: the command itself has to bring in the other pieces before
        // it runs.
        run(c.command);
        EXPECT_FALSE(isLoading(current()));
        EXPECT_FALSE(platform.runningTimers.contains(loadTimer));
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_EQ(current().dataBytes, c.dataBytesAfter);
        EXPECT_EQ(current().modified, c.modifiedAfter);
        // Delete and invert change the document and not the file, and saving unchanged samples
        // writes the same bytes. The next case opens this file again and relies on that.
        EXPECT_EQ(testing::readFileBytes(path),
                  testing::canonicalWav(2, 16, 44100, fileSamples));
        if (c.command == command::invert) {
            run(command::undo);
            EXPECT_EQ(samplesOf(current()), fileSamples);
        }
    }
}

TEST_F(BackgroundLoad, CancelWhileACommandWaitsClosesTheDocumentAndRunsNothing) {
    const std::string keeper = openNew("keeper.wav");
    openTheLongFile();
    ASSERT_EQ(documentTable.documentCount, 2);
    platform.clockStepMs = 1000;
    // The clock's steps of a second let the wait show its progress, and the first update is
    // answered with a cancel.
    platform.cancelAtUpdate = 1;
    run(command::deleteSelection);
    ASSERT_EQ(platform.progress.size(), 1u);
    EXPECT_EQ(platform.progress[0].name, "Opening long.wav");
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(documentTable.documentCount, 1);
    EXPECT_STREQ(current().path.data(), keeper.c_str());
    // The keeper becomes the current document once the long file is closed. Its 10 bytes show that
    // the waiting delete did not fall on it instead.
    EXPECT_EQ(current().dataBytes, 10);
    EXPECT_FALSE(platform.runningTimers.contains(loadTimer));
}

TEST_F(BackgroundLoad, AFileThatStopsGivingItsSamplesIsSaidAndItsDocumentCloses) {
    openNew("keeper.wav");
    openTheLongFile();
    // The file now ends after the header and three pieces: the first part, already read, and two
    // more. The tick after those finds no samples.
    std::filesystem::resize_file(path, 44 + 3 * pieceBytes);
    tickUntilLoaded();
    EXPECT_EQ(platform.messages,
              std::vector{testing::warning(messages::cannotOpenForReading,
                                           messages::errorLoadingFile)});
    EXPECT_EQ(documentTable.documentCount, 1);
    EXPECT_STREQ(fileNameOfPath(current().path.data()), "keeper.wav");
    EXPECT_FALSE(platform.runningTimers.contains(loadTimer));
}

TEST_F(BackgroundLoad, ClosingTheDocumentStopsItsLoad) {
    openTheLongFile();
    run(command::close);
    EXPECT_EQ(documentTable.documentCount, 0);
    // Closing leaves the timer running; its first tick finds nothing to load and stops it, hence a
    // count of 1.
    EXPECT_EQ(tickUntilLoaded(), 1);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(BackgroundLoad, WorkReachingTheDocumentPastTheCommandsIsRefusedWithAClearMessage) {
    openTheLongFile();
    // Called directly, the writer gets no wait for the missing pieces, so it must refuse and leave
    // the file as it was.
    EXPECT_FALSE(writeWavFile());
    EXPECT_EQ(platform.messages,
              std::vector{testing::warning(messages::stillLoading, messages::errorSavingFile)});
    EXPECT_EQ(testing::readFileBytes(path), testing::canonicalWav(2, 16, 44100, fileSamples));
}

TEST_F(BackgroundLoad, AShortFileAndTheBatchToolReadTheWholeFileAtOnce) {
    // The first part is as large as all the samples, so nothing is left for a timer to fetch.
    setLoadPieceBytes(frames * 4, pieceBytes);
    openPath(path);
    EXPECT_FALSE(isLoading(current()));
    EXPECT_EQ(samplesOf(current()), fileSamples);

    resetProgramState();
    allowBackgroundLoads(false);
    // Small pieces are set on purpose: with background loads off, the size must make no
    // difference.
    setLoadPieceBytes(pieceBytes, pieceBytes);
    openPath(path);
    EXPECT_FALSE(isLoading(current()));
    EXPECT_EQ(samplesOf(current()), fileSamples);
    EXPECT_FALSE(platform.runningTimers.contains(loadTimer));
}

}  // namespace
}  // namespace tessarune
