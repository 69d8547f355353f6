// Mix Waveform, Subtract Waveform and Modulate: the waveform generated over the range, from
// its first frame on, and combined with it frame by frame. Every channel takes the same value.
//
// Mix adds the waveform's sample to each channel's value and combines the sum as Paste Mix
// does, under the mix mode the edit carries (a scaling mode scans the range first); Subtract
// adds it upside down. Modulate multiplies each value x by the gain g of w and writes
// round(x·g), limited to the width's range.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/block_effect.h"
#include "formats/sample_cursor.h"

namespace tessarune {

std::unique_ptr<BlockEffect> mixWaveformBlocks(const WavHeader& header,
                                               const ParameterBlock& params,
                                               const ParameterBlock& params2,
                                               std::int64_t rangeFrames);
std::unique_ptr<BlockEffect> subtractWaveformBlocks(const WavHeader& header,
                                                    const ParameterBlock& params,
                                                    const ParameterBlock& params2,
                                                    std::int64_t rangeFrames);
std::unique_ptr<BlockEffect> modulateBlocks(const WavHeader& header, const ParameterBlock& params,
                                            const ParameterBlock& params2,
                                            std::int64_t rangeFrames);

}  // namespace tessarune
