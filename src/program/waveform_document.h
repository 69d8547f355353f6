// A new document that holds exactly a waveform's samples, as New Waveform and the batch tool's
// generate make it.
#pragma once

#include <cstdint>

#include "effects/waveform_generator.h"

namespace tessarune {

// Fills document doc, new and empty, with frames of the waveform: silence of that length with
// the waveform mixed in raw. False, reported, when an edit was refused.
bool fillWithWaveform(int doc, std::int32_t frames, WaveformParams waveform);

}  // namespace tessarune
