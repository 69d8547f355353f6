// Invert: every sample negated, in a document's range or in the clipboard.
#pragma once

#include <cstdint>

#include "formats/wav_header.h"

namespace tessarune {

// Negates every sample of frames frames in place; the most negative value becomes the
// largest positive one.
void invertSamples(std::uint8_t* buffer, const WavHeader& header, std::int32_t frames);

}  // namespace tessarune
