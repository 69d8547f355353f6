// Playing the current document on the sound device: the document is converted into the
// device's format on the fly and streamed through the device's looping ring half by half,
// refilled from a 100 ms timer. Play always starts from the first frame; Pause keeps the
// place; Stop rewinds.
#pragma once

#include <cstdint>

namespace tessarune {

inline constexpr int playTimer = 391;
inline constexpr int playTimerPeriodMs = 100;
inline constexpr std::int32_t halfRing = 524'288;

// Opens the sound device once, at start-up; false (after a message) when none can be had.
bool startDevice();
void releaseDevice();

void resetPlayback();
// Both return true when the device failed.
bool resumePlayback();
bool pausePlayback();

// Converts the next `bytes` device bytes of the document into the ring at ringOffset and
// silences the rest of the region (to the half's end, or the ring's for a fill of more than
// a half). sourcePosition and remainingBytes move on by the bytes written.
void fillHalf(int document, std::int32_t ringOffset, std::int32_t bytes,
              std::int64_t& sourcePosition, std::int64_t& remainingBytes);

// Commands 122, 123 and 124.
void playCommand();
void pauseCommand();
void stopCommand();

// Timer 391.
void playbackTimerTick();

}  // namespace tessarune
