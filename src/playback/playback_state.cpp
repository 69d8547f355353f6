/*
 * Owns the playback globals; the reset touches neither device nor timer.
 */
#include "playback/playback_state.h"

namespace tessarune {

PlaybackState playbackState;
WavHeader deviceHeader;

void resetPlaybackState() {
    playbackState = PlaybackState{};
    deviceHeader = WavHeader{};
}

}  // namespace tessarune
