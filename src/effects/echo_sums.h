// The echo's arithmetic that its scalar and vector loops share, so that both give the same
// bytes: the gain as a finite double, and a sum as a channel value.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "formats/sample_access.h"

namespace tessarune {

// A finite gain keeps every sum a number: a repeat that grows beyond double's range becomes
// an infinity of its sign and saturates, and no infinity is ever multiplied by 0.
inline double finiteGain(float repeatVolume) {
    if (std::isnan(repeatVolume)) {
        return 0.0;
    }
    return std::clamp(static_cast<double>(repeatVolume), -std::numeric_limits<double>::max(),
                      std::numeric_limits<double>::max());
}

// A sum of any size as a channel value: saturating first and truncating after gives the same
// value as the other way round, and the conversion can never overflow.
template <bool wide>
int toChannelValue(double sum) {
    constexpr double lowest = lowestSample<wide>;
    constexpr double highest = highestSample<wide>;
    sum = sum < lowest ? lowest : sum;
    sum = sum > highest ? highest : sum;
    return static_cast<int>(sum);
}

// Without a delay and with v >= 1 the series of a value grows without end: the limit of its
// sign.
template <bool wide>
constexpr int endlessRepeatsOf(int value) {
    return value > 0 ? highestSample<wide> : value < 0 ? lowestSample<wide> : 0;
}

}  // namespace tessarune
