// Whether the current document is being played: every command but the transport and redraw
// requests stops playback first.
#pragma once

#include <cstdint>

namespace tessarune {

enum class PlayMode : std::int32_t { stopped = 0, playing = 1, paused = 2 };

struct PlaybackState {
    PlayMode playMode = PlayMode::stopped;
};

extern PlaybackState playbackState;

void resetPlaybackState();

}  // namespace tessarune
