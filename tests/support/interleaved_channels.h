// Channel values stored as samples of one width, interleaved frame by frame, to run the
// channel-wise effects on.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/channel_run.h"

namespace tessarune::testing {

class Interleaved {
  public:
    Interleaved(bool wide, const std::vector<std::vector<int>>& channels)
        : wide_(wide), channels_(static_cast<int>(channels.size())) {
        frames_ = static_cast<std::int32_t>(channels[0].size());
        bytes_.resize(static_cast<std::size_t>(frames_ * stride()));
        for (int c = 0; c < channels_; ++c) {
            for (std::int32_t i = 0; i < frames_; ++i) {
                channel(c).store(
                    i, channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)]);
            }
        }
    }
    ChannelRun channel(int index) {
        return {bytes_.data() + index * (wide_ ? 2 : 1), stride(), frames_, wide_};
    }
    // The samples frame by frame, as a document holds them.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    int channels() const { return channels_; }
    bool wide() const { return wide_; }
    std::vector<int> values(int index) {
        std::vector<int> out;
        for (std::int32_t i = 0; i < frames_; ++i) {
            out.push_back(channel(index).load(i));
        }
        return out;
    }

  private:
    std::int32_t stride() const { return channels_ * (wide_ ? 2 : 1); }
    bool wide_;
    int channels_;
    std::int32_t frames_ = 0;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace tessarune::testing
