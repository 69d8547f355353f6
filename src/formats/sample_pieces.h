// Sample data read from a file where it lies, a piece at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace tessarune {

// Hands dataBytes bytes of sample data from dataOffset on in the file open as fd to `use`, in
// order, in pieces of whole frames (of 1, 2 or 4 bytes), each while it is in the cache. False
// when the file does not give them (it may have been cut short meanwhile).
[[nodiscard]] bool readSamplePieces(int fd, std::int64_t dataOffset, std::int64_t dataBytes,
                                    const std::function<void(std::span<const std::uint8_t>)>& use);

}  // namespace tessarune
