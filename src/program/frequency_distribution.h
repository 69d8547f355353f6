// Frequency Distribution: a window with the spectrum of the selection (or the whole document)
// per channel, level in dB against frequency, that follows the selection while open.
#pragma once

#include "formats/spectrum.h"

namespace tessarune {

// The command: measures the current document's part and shows the window; a cancelled
// measurement shows nothing.
void openFrequencyDistribution();
// Measures again when the window is open and its part, or the document's samples, changed.
void followFrequencyDistribution();

// The spectrum the window shows; no channels when it shows none.
const Spectrum& shownSpectrum();

void resetFrequencyDistribution();

}  // namespace tessarune
