// The state of playback: whether the current document is playing, and how far its stream
// through the device's ring has got. Every command that changes a document or the
// selection stops playback first.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/wav_header.h"

namespace tessarune {

enum class PlayMode : std::int32_t { stopped = 0, playing = 1, paused = 2 };

// Where the newest data sits in the ring's two halves, and where it ends.
enum class Stage : std::int8_t {
    firstHalfNewest = 0,    // the cursor has yet to come back to the first half
    secondHalfNewest = 1,   // also: the whole ring was filled at the start
    endedInFirstHalf = 2,   // the first half, still to be played, holds the end
    endedInSecondHalf = 3,  // the second half, still to be played, holds the end
    endsInFirstHalf = 4,    // the end is at endPosition in the first half
    endsInSecondHalf = 5,   // the end is at endPosition in the second half
    stopped = 6,
};

struct PlaybackState {
    PlayMode playMode = PlayMode::stopped;
    Stage stage = Stage::stopped;
    std::int32_t playDocument = 0;
    double byteRatio = 1.0;  // document bytes per device byte
    // The part played: the selection, or from the cursor to the end. In document bytes from
    // its start, and in device bytes.
    std::int64_t startByte = 0;
    std::int64_t totalBytes = 0;
    // Device bytes of the part already converted into the ring, and still to convert.
    // 64 bits: a long 8-bit mono document at a low rate has more device bytes than int32 holds.
    std::int64_t sourcePosition = 0;
    std::int64_t remainingBytes = 0;
    std::int32_t endPosition = 0;    // the ring position where the document's data ends
    std::int32_t savedPosition = 0;  // the play cursor, for resuming after a pause
    bool deviceOpen = false;
    // What plays is samples of no document (an effect's preview), held here in the layout of
    // samplesHeader, rather than the document playDocument.
    bool playsSamples = false;
    WavHeader samplesHeader;
    std::vector<std::uint8_t> samples;
    // The level meter's: the first frame of the played document not yet metered, and a clock
    // that the playback timer moves on by its period.
    std::int64_t meteredFrame = -1;
    std::int64_t meterClockMs = 0;
};

extern PlaybackState playbackState;

// The format the device plays, as it reported it.
extern WavHeader deviceHeader;

void resetPlaybackState();

}  // namespace tessarune
