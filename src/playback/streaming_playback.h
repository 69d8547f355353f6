// Playing the current document on the sound device: the selection, or from the cursor to
// the end when nothing is selected, is converted into the device's format on the fly and
// streamed through the device's looping ring half by half, refilled from a timer that also
// moves the play cursor. Pause keeps the place; Stop ends it.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/wav_header.h"

namespace tessarune {

inline constexpr int playTimer = 391;
// 25 ticks a second: the play cursor moves smoothly, and a half of the ring lasts 3 s.
inline constexpr int playTimerPeriodMs = 40;
inline constexpr std::int32_t halfRing = 524'288;

// Opens the sound device once, at start-up; false (after a message) when none can be had.
bool startDevice();
void releaseDevice();

void resetPlayback();
// Both return true when the device failed.
bool resumePlayback();
bool pausePlayback();

// Converts the next `bytes` device bytes of the part played into the ring at ringOffset and
// silences the rest of the region (to the half's end, or the ring's for a fill of more than
// a half). sourcePosition and remainingBytes move on by the bytes written.
void fillHalf(int document, std::int32_t ringOffset, std::int32_t bytes,
              std::int64_t& sourcePosition, std::int64_t& remainingBytes);

// Plays frames in header's layout from their first to their last, as Play plays a
// document's part, with no play cursor in the view: an effect's preview. What played is
// stopped first.
void playSamples(const WavHeader& header, std::vector<std::uint8_t> frames);
// Whether what plays (or is paused) is such frames.
bool playsSamples();

// Commands 122, 123 and 124; and the Space key's, which plays as Play does or stops what
// plays.
void playCommand();
void pauseCommand();
void stopCommand();
void playOrStopCommand();

// Timer 391: refills the ring when due and moves the play cursor.
void playbackTimerTick();

// The frame of the played document being heard, from the device's own play cursor (where
// it paused, while paused); negative when stopped or when what plays is no document's.
std::int64_t framePlaying();

}  // namespace tessarune
