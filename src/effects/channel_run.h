// One channel of an operation's range, read and written as signed channel values: the
// channel-wise effects treat it as a mono signal whose samples lie stride bytes apart.
#pragma once

#include <cstdint>

#include "formats/sample_access.h"
#include "formats/wav_header.h"

namespace tessarune {

struct ChannelRun {
    std::uint8_t* first = nullptr;  // the channel's sample in the range's first frame
    std::int32_t stride = 1;        // blockAlign of the document
    std::int32_t frames = 0;
    bool wide = false;  // 16-bit samples; otherwise 8-bit, stored as value + 128

    int minimum() const { return wide ? lowestSample<true> : lowestSample<false>; }
    int maximum() const { return wide ? highestSample<true> : highestSample<false>; }

    int load(std::int32_t frame) const { return loadSample(sample(frame), wide); }
    // Stores a value already within the channel's range.
    void store(std::int32_t frame, int value) const { storeSample(sample(frame), wide, value); }
    // Stores a value saturated to the channel's range.
    void storeClamped(std::int32_t frame, std::int64_t value) const {
        store(frame, wide ? saturatedSample<true>(value) : saturatedSample<false>(value));
    }

  private:
    std::uint8_t* sample(std::int32_t frame) const {
        return first + static_cast<std::int64_t>(frame) * stride;
    }
};

// Channel `channel` of `frames` frames laid out as `header` says, from `firstFrame` on.
inline ChannelRun channelRunOf(std::uint8_t* firstFrame, std::int32_t frames,
                               const WavHeader& header, int channel) {
    ChannelRun run;
    run.wide = header.bitsPerSample == 16;
    run.stride = header.blockAlign;
    run.frames = frames;
    run.first = firstFrame + channel * (run.wide ? 2 : 1);
    return run;
}

}  // namespace tessarune
