// A new document that holds exactly a waveform's samples, as New Waveform and the batch tool's
// generate make it; Mix and Subtract Waveform on a document.
#pragma once

#include <cstdint>

#include "effects/waveform_generator.h"

namespace tessarune {

// Fills document doc, new and empty, with frames of the waveform: silence of that length with
// the waveform mixed in raw. False, reported, when an edit was refused.
bool fillWithWaveform(int doc, std::int32_t frames, WaveformParams waveform);

// Mix (opMixWaveform) or Subtract Waveform (opSubtractWaveform) of the session's waveform into
// document doc's selection, under the Mix Options' general mode as it is now, as one edit.
// False, reported, when the edit was refused.
bool mixWaveformIntoSelection(int doc, std::int8_t opcode);
// The same over frames frames from the cursor, as far as the sound reaches, as Paste Mix mixes
// from it: the range mixed stays selected; a refused edit leaves the cursor where it was.
bool mixWaveformFromCursor(int doc, std::int8_t opcode, std::int64_t frames);

}  // namespace tessarune
