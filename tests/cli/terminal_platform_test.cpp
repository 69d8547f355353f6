#include "cli/terminal_platform.h"

#include <gtest/gtest.h>

#include <sstream>

#include "document/messages.h"

namespace tessarune {
namespace {

// One line, rewritten only when the whole percentage changes, erased at the end.
TEST(TerminalProgress, IsOneLineRewrittenInPlaceAndErasedAtTheEnd) {
    std::ostringstream err;
    TerminalProgress progress(err);
    progress.open("Vibrate", true);
    EXPECT_TRUE(progress.update(0.0));
    EXPECT_TRUE(progress.update(0.004));
    EXPECT_TRUE(progress.update(0.421));
    EXPECT_TRUE(progress.update(0.429));
    EXPECT_TRUE(progress.update(1.0));
    progress.close();
    EXPECT_EQ(err.str(), "\rVibrate: 0%\rVibrate: 42%\rVibrate: 100%\r\033[K");

    // A new work starts a new line, whatever the last one showed.
    progress.open("Saving out.wav", false);
    EXPECT_TRUE(progress.update(1.0));
    progress.close();
    EXPECT_EQ(err.str().substr(err.str().rfind("\r\033[K\r")),
              "\r\033[K\rSaving out.wav: 100%\r\033[K");
}

// A job that reads one file and writes another names the file that failed.
TEST(TerminalMessageBoxes, ALoadingErrorNamesTheFileReadAndTheRestTheSubject) {
    TerminalMessageBoxes boxes;
    boxes.setSubject("out.wav");
    boxes.setReadSubject("in.wav");
    ::testing::internal::CaptureStderr();
    boxes.warn(messages::cannotOpenForReading, messages::errorLoadingFile);
    boxes.warn(messages::cannotWrite, messages::errorSavingFile);
    boxes.setReadSubject("");
    boxes.warn(messages::cannotOpenForReading, messages::errorLoadingFile);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "in.wav: Error Loading File: " + std::string(messages::cannotOpenForReading) +
                  "\nout.wav: Error Saving File: " + std::string(messages::cannotWrite) +
                  "\nout.wav: Error Loading File: " +
                  std::string(messages::cannotOpenForReading) + "\n");
    EXPECT_EQ(boxes.shownCount(), 3);
}

}  // namespace
}  // namespace tessarune
