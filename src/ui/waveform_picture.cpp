#include "ui/waveform_picture.h"

#include <cmath>
#include <cstdint>

namespace tessarune {

namespace {

constexpr std::uint32_t noiseRate = 44100;

bool isNoise(WaveShape shape) {
    return shape == WaveShape::whiteNoise || shape == WaveShape::pinkNoise;
}

}  // namespace

int waveformPictureRow(double w, int height) {
    const double half = (height - 1) / 2.0;
    return static_cast<int>(std::lround(half - w * half));
}

void drawWaveformPicture(const WaveformParams& params, Canvas& canvas, int width, int height) {
    if (width < 1 || height < 1) {
        return;
    }
    canvas.fill(0, 0, width, height, SystemColour::window);
    const Colour pen = canvas.selectPen(waveformPictureAxis);
    canvas.moveTo(0, waveformPictureRow(0.0, height));
    canvas.lineTo(width, waveformPictureRow(0.0, height));
    // One period across the width: the same generator at one cycle a width of frames.
    WaveformParams shown = params;
    std::uint32_t rate = noiseRate;
    if (!isNoise(params.shape)) {
        shown.sweep = WaveSweep::none;
        shown.frequency = 1.0f;
        rate = static_cast<std::uint32_t>(width);
    }
    WaveformGenerator generator(shown, rate, width);
    canvas.selectPen(waveformPictureLine);
    canvas.moveTo(0, waveformPictureRow(generator.next(), height));
    for (int x = 1; x < width; ++x) {
        canvas.lineTo(x, waveformPictureRow(generator.next(), height));
    }
    // The last column too: a line leaves its end point undrawn.
    canvas.lineTo(width, waveformPictureRow(generator.next(), height));
    canvas.selectPen(pen);
}

}  // namespace tessarune
