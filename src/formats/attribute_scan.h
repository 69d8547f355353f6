// The loader's estimate of a sound's peak level and highest frequency.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "formats/attribute_block.h"
#include "formats/wav_header.h"

namespace tessarune {

// Sets peakLevel to the largest |value| and topFrequency to sampleRate divided by the
// shortest period found, from the samples in memory. A period closes at every second change
// of sign; a zero sample breaks the chain, and each channel's first period counts from its
// first frame. Values are read as 8-bit when baseline is 128, otherwise as 16-bit.
void computeAttributes(std::span<const std::uint8_t> samples, const WavHeader& header,
                       AttributeBlock& attributes);

// The same scan over a sound that arrives in parts of whole frames, in order: periods that
// run across the end of a part count as over the whole. Bytes past the last whole frame of
// a part are not read.
class AttributeScan {
public:
    // The width comes from attributes.baseline, as for computeAttributes.
    AttributeScan(const WavHeader& header, const AttributeBlock& attributes);
    ~AttributeScan();
    AttributeScan(const AttributeScan&) = delete;
    AttributeScan& operator=(const AttributeScan&) = delete;

    void add(std::span<const std::uint8_t> frames);
    // Sets peakLevel and topFrequency from every part added.
    void finish(AttributeBlock& attributes) const;

private:
    struct Trackers;
    bool wide_;
    int channels_;
    std::uint32_t sampleRate_;
    int peak_ = 0;
    std::int64_t framesSeen_ = 0;
    std::array<std::uint8_t, 4> lastFrame_{};
    std::unique_ptr<Trackers> trackers_;
};

// The same scan over dataBytes bytes of sample data from dataOffset on in the file open as fd,
// where they lie, read a piece at a time. False when the file does not give them (it may
// have been cut short meanwhile).
[[nodiscard]] bool computeFileAttributes(int fd, std::int64_t dataOffset, std::int64_t dataBytes,
                                         const WavHeader& header, AttributeBlock& attributes);

}  // namespace tessarune
