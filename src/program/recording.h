// Record in the window: a take from the capture device grows a document of its own as it
// arrives, written to its take file at the same time (program/capture_take), with the view
// following its end. Stop gives the take to its document, or inserts it at the cursor of the
// document it was recorded for, as one edit. Takes left by an editor that stopped are offered
// at the next start.
#pragma once

#include <cstdint>

namespace tessarune {

inline constexpr int recordTimer = 393;
inline constexpr int recordTimerPeriodMs = 40;

enum class RecordMode { stopped, recording, paused };
RecordMode recordMode();
bool takeRuns();  // recording or paused

// Command 126: starts a take as Record Options say, or resumes a paused one.
void recordCommand();
// Pause during a take: pauses it, or resumes it into the same take.
void pauseRecording();
// Ends the take: what was recorded goes to its document.
void stopRecording();
// The record timer: takes what arrived, grows the document and follows it.
void recordingTimerTick();

// The document a take grows, or -1.
int takeDocument();

// Offers each take an editor left unfinished: Yes opens it as a modified untitled document,
// No deletes it once the user confirms.
void offerUnfinishedTakes();

void resetRecording();

}  // namespace tessarune
