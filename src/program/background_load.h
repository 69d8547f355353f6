// Opening a long WAV file in the window: its first part is read at once, so that the window
// shows it without waiting, and the rest arrives a piece per tick of loadTimer while the
// window stays responsive. The view and the overview fill in as the pieces arrive; a command
// that needs the samples first waits for the rest, which is long work with Cancel.
#pragma once

#include <cstdint>
#include <cstdio>

#include "document/document_table.h"

namespace tessarune {

inline constexpr int loadTimer = 394;
inline constexpr int loadTimerPeriodMs = 1;

// Only the window reads files in the background; the batch tool reads them whole.
void allowBackgroundLoads(bool allowed);

// The sizes read at once and at each tick; tests make them small so that a small file loads
// in several pieces. Whole frames of any layout are kept by rounding them down.
void setLoadPieceBytes(std::int32_t first, std::int32_t piece);

// Reads the document's first part from file, already open, and leaves the rest to arrive;
// the block holds room for all of it. False when the background is not used for this
// document (too short, or only its start fits): the caller reads it as before.
// Sets failed when the file did not give the first part.
bool startBackgroundLoad(AudioDocument& document, std::FILE* file, bool& failed);

// Whether some document is still loading.
bool loadRunning();

// At each tick of loadTimer: the next piece of the first document still loading; a file that
// stops giving its samples is said and its document closed, as an open that failed.
void loadTimerTick();

// Reads what is left of every document still loading, as long work. False when the user
// cancelled it or a file failed: that document is closed, as a cancelled open leaves none.
bool finishLoads();

// Stops every load with its documents left as they are, and gives back the piece sizes;
// for resetting the program.
void resetBackgroundLoads();

}  // namespace tessarune
