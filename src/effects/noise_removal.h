// Noise removal: a noise gate with shaped transitions. Every stretch of quiet frames (within
// the threshold of zero) is rebuilt by continuing the sound before it and the sound after it
// into the stretch, each dying away toward zero, and cross-fading the two across it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/edit_record.h"
#include "effects/channel_run.h"

namespace tessarune {

// How the sound on either side is continued into a quiet stretch. With no transition the
// stretch becomes silence, and so it does with any value other than these three.
inline constexpr std::int8_t parabolicTransition = 0;
inline constexpr std::int8_t linearTransition = 1;
inline constexpr std::int8_t noTransition = 2;

struct NoiseRemovalParams {
    std::int8_t transition;
    std::int32_t threshold;  // T: a frame is quiet when -T <= value <= T
};

inline constexpr NoiseRemovalParams startupNoiseRemovalParams{parabolicTransition, 1};

// The Noise Removal dialog's settings, kept for the whole run.
extern NoiseRemovalParams noiseRemovalParams;
void resetNoiseRemovalParams();

// Bytes the record takes in a parameter block: int8, int32.
inline constexpr std::size_t noiseRemovalParamsBytes = 5;

ParameterBlock toParameters(const NoiseRemovalParams& params);
NoiseRemovalParams noiseRemovalParamsFrom(const ParameterBlock& block);

// The threshold the dialog offers each time it is shown: 1 for 8-bit, 256 for 16-bit
// documents.
std::int32_t defaultNoiseThreshold(int bitsPerSample);

// opNoiseRemoval on one channel of the operation's range.
void removeNoise(const ChannelRun& channel, const EditOperation& operation);

}  // namespace tessarune
