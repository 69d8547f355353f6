// Peak Distribution: a window with the histogram of the sample values of the selection (or
// the whole document) per channel and its clipped samples, that follows the selection while
// open.
#pragma once

#include "formats/sample_histogram.h"

namespace tessarune {

// The command: counts the current document's part and shows the window; a cancelled count
// shows nothing.
void openPeakDistribution();
// Counts again when the window is open and its part, or the document's samples, changed.
void followPeakDistribution();

// The histogram the window shows; no channels when it shows none.
const SampleHistogram& shownHistogram();

void resetPeakDistribution();

}  // namespace tessarune
