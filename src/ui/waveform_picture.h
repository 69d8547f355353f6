// The Waveform Editor's picture of the waveform as it will sound: one period of a periodic
// shape from its start phase (at the start frequency, a sweep aside), or a stretch of the
// noise at 44100 Hz, one value a column, full scale at the top and bottom rows.
#pragma once

#include "effects/waveform_generator.h"
#include "platform/canvas.h"

namespace tessarune {

inline constexpr Colour waveformPictureAxis = 0xC0C0C0;
inline constexpr Colour waveformPictureLine = blue;

// The row of value w (−1 to 1) in a picture height rows high.
int waveformPictureRow(double w, int height);

void drawWaveformPicture(const WaveformParams& params, Canvas& canvas, int width, int height);

}  // namespace tessarune
