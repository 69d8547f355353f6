// The loader's estimate of a sound's peak level and highest frequency.
#pragma once

#include <cstdint>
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

}  // namespace tessarune
