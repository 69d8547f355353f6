// Writes a WAV file in the canonical layout: the 44-byte header, the samples and, when
// given, the "ATTR" chunk.
#pragma once

#include <cstdint>
#include <span>

#include "formats/attribute_block.h"
#include "formats/wav_header.h"

namespace tessarune {

// Replaces the file at path only when every byte was written; true on success. The header
// is written as given.
[[nodiscard]] bool writeWav(const char* path, const WavHeader& header,
                            std::span<const std::uint8_t> samples,
                            const AttributeBlock* attributes);

}  // namespace tessarune
