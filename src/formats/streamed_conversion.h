#pragma once
#include <cstdint>
#include <span>
#include <vector>
#include "formats/wav_header.h"
namespace tessarune {
class StreamedConversion {
public:
    bool begin(const WavHeader&, const WavHeader&, std::int64_t) { return false; }
    std::int64_t outputFrames() const { return 0; }
    bool needsFirstPass() const { return false; }
    void scan(std::span<const std::uint8_t>) {}
    void feed(std::span<const std::uint8_t>, std::vector<std::uint8_t>&) {}
    void finish(std::vector<std::uint8_t>&) {}
};
}
