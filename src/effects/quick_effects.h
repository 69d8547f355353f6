// The frame-wise effects: each works on frames frames of one layout starting at first.
#pragma once

#include <cstdint>

#include "formats/sample_cursor.h"

namespace tessarune {

// Where a part of a range lies: the range's length and the part's first frame in it. The
// ramps of a range may be applied part by part, in any order, with the same result.
struct RangePart {
    std::int32_t rangeFrames;
    std::int32_t firstFrame;
};

void muteFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout);
// Ramps from silence to full (in) or from full to silence (out), ending exactly on both.
void quickFade(std::uint8_t* first, std::int32_t frames, FormatCode layout, bool fadeIn);
// The frames frames at first of the range `part` describes, as quickFade of the range.
void quickFadePart(std::uint8_t* first, std::int32_t frames, FormatCode layout, bool fadeIn,
                   RangePart part);
// Left fades out while right fades in (leftToRight), or the other way; mono is unchanged.
void panFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout, bool leftToRight);
void panPart(std::uint8_t* first, std::int32_t frames, FormatCode layout, bool leftToRight,
             RangePart part);
void reverseFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout);
// Stereo only; mono is unchanged.
void swapChannels(std::uint8_t* first, std::int32_t frames, FormatCode layout);
// Every frame scaled by one factor.
void scaleFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout, double factor);
// The factor starts at startVolume and grows by (endVolume − startVolume) / frames after
// each frame, so the last frame is one step short of endVolume.
void fadeFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout, double startVolume,
                double endVolume);

// A fade's running factor, carried from one part of its range to the next.
struct FadeRamp {
    double factor;
    double step;
};
// The ramp at the first frame of a fade of frames frames.
FadeRamp fadeRampOf(std::int32_t frames, double startVolume, double endVolume);
// The next frames frames of the fade, in order; the ramp moves on past them.
void fadePart(std::uint8_t* first, std::int32_t frames, FormatCode layout, FadeRamp& ramp);

}  // namespace tessarune
