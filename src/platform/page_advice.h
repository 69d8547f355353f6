// Advice to the system about large blocks of memory.
#pragma once

#include <cstddef>

namespace tessarune {

// Blocks from this size on are worth huge pages.
inline constexpr std::size_t hugePageWorthyBytes = std::size_t{4} << 20;

// Asks for the pages of a large block not yet touched to be huge pages where the system
// offers them, so that first touching the block takes a fault per 2 MiB instead of per
// 4 KiB. Only advice: where it is refused, the block works as before.
void adviseHugePages(void* bytes, std::size_t size);

}  // namespace tessarune
