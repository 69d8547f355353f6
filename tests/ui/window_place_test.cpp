#include "ui/window_place.h"

#include <gtest/gtest.h>

namespace tessarune {
namespace {

struct Screen {
    const char* name;
    ClientSize available;
    ClientSize expected;
};

class StartingWindowSize : public ::testing::TestWithParam<Screen> {};

TEST_P(StartingWindowSize, IsTwoThirdsOfTheScreenWithinItsBounds) {
    const ClientSize size = startingWindowSize(GetParam().available);
    EXPECT_EQ(size.width, GetParam().expected.width);
    EXPECT_EQ(size.height, GetParam().expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, StartingWindowSize,
    ::testing::Values(Screen{"fullHd", {1920, 1050}, {1280, 700}},
                      Screen{"large", {3840, 2100}, {2560, 1400}},
                      // Two thirds would be smaller than the least useful window.
                      Screen{"laptop", {1366, 740}, {1000, 600}},
                      // A screen smaller than that is filled, never passed.
                      Screen{"small", {800, 600}, {800, 600}},
                      Screen{"none", {0, 0}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessarune
