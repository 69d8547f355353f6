// The frame-wise effects: each works on frames frames of one layout starting at first.
#pragma once

#include <cstdint>

#include "formats/sample_cursor.h"

namespace tessarune {

void muteFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout);
// Ramps from silence to full (in) or from full to silence (out), ending exactly on both.
void quickFade(std::uint8_t* first, std::int32_t frames, FormatCode layout, bool fadeIn);
// Left fades out while right fades in (leftToRight), or the other way; mono is unchanged.
void panFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout, bool leftToRight);
void reverseFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout);
// Stereo only; mono is unchanged.
void swapChannels(std::uint8_t* first, std::int32_t frames, FormatCode layout);
// Every frame scaled by one factor.
void scaleFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout, double factor);
// The factor starts at startVolume and grows by (endVolume − startVolume) / frames after
// each frame, so the last frame is one step short of endVolume.
void fadeFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout, double startVolume,
                double endVolume);

}  // namespace tessarune
