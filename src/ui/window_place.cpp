/*
 * Sizes the first window, each side by itself.
 */
#include "ui/window_place.h"

#include <algorithm>

namespace tessarune {

namespace {

constexpr int smallestWidth = 1000;
constexpr int smallestHeight = 600;

int startingLength(int available, int smallest) {
    // The order matters: 1200 wide gives 1000, 900 stays 900, and a negative length gives 0.
    return std::max(std::min(std::max(available * 2 / 3, smallest), available), 0);
}

}  // namespace

ClientSize startingWindowSize(ClientSize available) {
    return {startingLength(available.width, smallestWidth),
            startingLength(available.height, smallestHeight)};
}

}  // namespace tessarune
