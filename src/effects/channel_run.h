// One channel of an operation's range, read and written as signed channel values: the
// channel-wise effects treat it as a mono signal whose samples lie stride bytes apart.
#pragma once

#include <cstdint>

#include "formats/little_endian.h"

namespace tessarune {

struct ChannelRun {
    std::uint8_t* first = nullptr;  // the channel's sample in the range's first frame
    std::int32_t stride = 1;        // blockAlign of the document
    std::int32_t frames = 0;
    bool wide = false;  // 16-bit samples; otherwise 8-bit, stored as value + 128

    int minimum() const { return wide ? -32768 : -128; }
    int maximum() const { return wide ? 32767 : 127; }

    int load(std::int32_t frame) const {
        const std::uint8_t* sample = first + static_cast<std::int64_t>(frame) * stride;
        return wide ? loadI16(sample) : sample[0] - 128;
    }
    // Stores a value already within the channel's range.
    void store(std::int32_t frame, int value) const {
        std::uint8_t* sample = first + static_cast<std::int64_t>(frame) * stride;
        if (wide) {
            storeU16(sample, static_cast<std::uint16_t>(value));
        } else {
            sample[0] = static_cast<std::uint8_t>(value + 128);
        }
    }
    // Stores a value saturated to the channel's range.
    void storeClamped(std::int32_t frame, std::int64_t value) const {
        store(frame, static_cast<int>(value > maximum() ? maximum()
                                      : value < minimum() ? minimum()
                                                          : value));
    }
};

}  // namespace tessarune
