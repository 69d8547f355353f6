// Echo: delayed, quieter copies of a range's own sound added to it. The repeats die away
// geometrically (gains v, v^2, v^3 ...) or linearly (one repeat at gain v); repeats that would
// fall after the range's end are dropped, and nothing before its first frame contributes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/edit_record.h"
#include "effects/channel_run.h"

namespace tessarune {

struct EchoParams {
    float repeatVolume;       // gain v of the first repeat, 0 to 1
    std::int32_t delayMs;     // time between repeats, never negative
    std::int8_t linearDecay;  // 1: linear decay, 0: geometric
};

inline constexpr EchoParams startupEchoParams{0.5f, 50, 0};

// The Echo dialog's settings, kept for the whole run.
extern EchoParams echoParams;
void resetEchoParams();

// Bytes the record takes in a parameter block: float32, int32, int8.
inline constexpr std::size_t echoParamsBytes = 9;

ParameterBlock toParameters(const EchoParams& params);
EchoParams echoParamsFrom(const ParameterBlock& block);

// The repeat volume slider is linear, 0 to 16384 for 0 to 1. The position that shows a volume,
// truncated toward zero and kept on the slider; the volume a position stands for, positions
// beyond the slider counting as its ends.
int repeatVolumePosition(float repeatVolume);
float repeatVolumeAtPosition(int position);

// The delay in frames, truncated toward zero; a negative delay counts as 0. The product is
// formed in 64 bits, so a delay far beyond any range stays far beyond it.
std::int64_t echoDelayFrames(std::uint32_t sampleRate, std::int32_t delayMs);

// opEcho on one channel of the operation's range, with the document's sample rate.
void echo(const ChannelRun& channel, const EditOperation& operation);

}  // namespace tessarune
