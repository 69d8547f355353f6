#include "effects/block_effect.h"

namespace tessarune {

void runOnRange(BlockEffect& effect, std::span<std::uint8_t> range) {
    if (effect.needsFirstPass()) {
        effect.scan(range);
    }
    effect.process(range);
}

}  // namespace tessarune
