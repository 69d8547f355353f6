// The waveform area as a spectrogram: time across as the waveform runs, frequency up, each
// pixel the loudest magnitude of the cache's columns and bins it covers, in a colour map whose
// brightness grows with the level. Stereo shows the left channel above the right.
#pragma once

#include <cstdint>

#include "document/document_table.h"
#include "formats/wav_header.h"
#include "platform/canvas.h"

namespace tessarune {

// Frequency runs up on a logarithmic scale (from the first bin above 0 Hz) instead of a
// linear one; one choice for every document.
extern bool spectrogramLogFrequency;

// The colour of a cached magnitude byte: dark blue for the quietest, through green to
// yellow for the loudest.
Colour spectrogramColour(std::uint8_t level);

// Draws the spectrogram over the area's columns, as far as the frames in memory go; false
// when its image is not computed yet (the computation is then under way).
bool drawSpectrogram(const AudioDocument& document, const WavHeader& header, Canvas& canvas,
                     int columns, int top, int height);

// View > Spectrogram: the current document's waveform area switches to the other view.
void toggleSpectrogram();
// View > Spectrogram Log Frequency.
void toggleSpectrogramLogFrequency();

void resetSpectrogramDrawing();

}  // namespace tessarune
