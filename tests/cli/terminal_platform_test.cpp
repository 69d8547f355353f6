#include "cli/terminal_platform.h"

#include <gtest/gtest.h>

#include <sstream>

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

}  // namespace
}  // namespace tessarune
