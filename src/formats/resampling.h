// Changing the sample rate of a run of frames in place, and the interpolation it uses when the
// rate rises.
#pragma once

#include <cstdint>

#include "formats/wav_header.h"

namespace tessarune {

// How a rising rate interpolates: 0 takes the nearer sample, 1 a line, 2 two parabolas (any other
// value counts as 2). Set by the Change Sample Frequency dialog, read by every resampling.
extern std::int8_t antiAliasMode;
inline constexpr std::int8_t startupAntiAliasMode = 2;
void resetResampling();

// floor(c / b * a) in double, the division first. Saturates to the int32 range; a zero b gives
// the saturated infinity, or 0 when a or c is 0.
std::int32_t scaleFloor(std::int64_t a, std::int64_t b, std::int64_t c);

// A value between s1 and s2 at `fraction` (0 <= fraction < 1) of four consecutive channel
// values, by antiAliasMode.
int interpolate(int s0, int s1, int s2, int s3, double fraction);

// Replaces the `frames` frames at startFrame, sampled at header.sampleRate, by
// scaleFloor(frames, sampleRate, newRate) frames at newRate in the same layout and place, always
// computed from the frames as they were before the call. A rising rate needs room for the longer
// result. Returns true when it did not finish: when memory for the frames that the writing would
// overtake cannot be had (nothing changed then), or when the running work was cancelled (the
// region is then part written, for the caller to put back). A zero rate writes nothing.
bool resample(std::uint8_t* buffer, const WavHeader& header, std::uint32_t newRate,
              std::int32_t startFrame, std::int32_t frames);

// The same from the `frames` frames at source into target, which holds the result; the
// source stays as it was. Equal rates copy the frames.
bool resampleInto(std::uint8_t* target, const std::uint8_t* source, const WavHeader& header,
                  std::uint32_t newRate, std::int32_t frames);

}  // namespace tessarune
