// Scratch space of 1 MiB, had once at start-up, for the work that must not allocate while it
// runs: streaming sound and copying files in pieces.
#pragma once

#include <cstdint>
#include <memory>

namespace tessarune {

inline constexpr std::int32_t transferBufferSize = 1'048'576;

extern std::unique_ptr<std::uint8_t[]> transferBuffer;

// Has the buffer when it is not there yet; throws std::bad_alloc when it cannot be had.
void allocateTransferBuffer();

}  // namespace tessarune
