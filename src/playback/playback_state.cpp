#include "playback/playback_state.h"

namespace tessarune {

PlaybackState playbackState;

void resetPlaybackState() { playbackState = PlaybackState{}; }

}  // namespace tessarune
