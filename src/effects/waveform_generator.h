// The waveform: one generator of a periodic shape or of noise, whose every sample is defined
// exactly, so that the same settings always give the same bytes.
//
// Frame n of a range of N frames at rate R has the phase φ(n) = frac(c(n)), in cycles:
//   no sweep:     c(n) = φ0 + f0·n/R
//   linear:       c(n) = φ0 + (n/R)·(f0 + (f1 − f0)·u/2),        u = n/N
//   exponential:  c(n) = φ0 + f0·(N/R)·(k^u − 1)/ln k,          k = f1/f0
// (the instantaneous frequency runs from f0 at the first frame towards f1 at the range's end),
// all in double and from n itself, never accumulated. Its value is w(n) = A·s(φ(n)), with
//   sine      s = sin(2πφ)
//   square    s = +1 for φ < duty, else −1
//   triangle  s = 4φ for φ < 1/4, 2 − 4φ for φ < 3/4, else 4φ − 4
//   sawtooth  s = 2φ for φ < 1/2, else 2φ − 2
//   white     s = x(n), x(n) = (r >> 8)·2⁻²³ − 1 for the n-th 32-bit output r of PCG32
//   pink      s = clamp(0.11·p(n), −1, 1), p Paul Kellet's filter of x
// and a sample of it is round(32767·w) in 16 bits, 128 + round(127·w) in 8 bits, rounded half
// away from zero.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "document/edit_record.h"

namespace tessarune {

enum class WaveShape : std::int8_t { sine, square, triangle, sawtooth, whiteNoise, pinkNoise };
enum class WaveSweep : std::int8_t { none, linear, exponential };
// How Modulate applies the waveform's value w: tremolo, gain 1 − d + d·(w + 1)/2, or ring
// modulation, gain w.
enum class ModulationKind : std::int8_t { tremolo, ring };

struct WaveformParams {
    WaveShape shape = WaveShape::sine;
    WaveSweep sweep = WaveSweep::none;
    float frequency = 440.0f;            // Hz, above 0
    float endFrequency = 440.0f;         // Hz, above 0; read only with a sweep
    float amplitude = 1.0f;              // 0 to 1
    float phaseDegrees = 0.0f;           // 0 to 360
    std::int16_t dutyHundredths = 5000;  // the square's part at +1, in hundredths of a percent
    std::int32_t seed = 1;               // the noise's
    // Modulate's
    ModulationKind modulation = ModulationKind::tremolo;
    std::int16_t depthHundredths = 10000;  // tremolo depth, hundredths of a percent
    // Mix and Subtract Waveform: the Mix Options' general mode when the edit was asked for.
    std::int8_t mixMode = 0;

    bool operator==(const WaveformParams&) const = default;
};

// The session's waveform, set in Edit Waveform and used by the Waveform menu's commands; a
// 440 Hz sine at 0 dBFS at start-up.
extern WaveformParams waveformSettings;
void resetWaveformSettings();

// The waveform's settings fill both of an edit's parameter blocks: the first holds the
// shape, sweep, frequencies and amplitude; the second the phase, duty, seed, modulation and
// mix mode.
std::pair<ParameterBlock, ParameterBlock> toParameters(const WaveformParams& params);
WaveformParams waveformParamsFrom(const ParameterBlock& first, const ParameterBlock& second);

// Amplitude in dBFS, at most 0, as the 0-to-1 factor.
float amplitudeOfDecibels(double decibels);

// A start phase in degrees, any number of turns either way, as the part of one turn from 0.
float phaseWithinTurn(double degrees);

// PCG32 (O'Neill), the default stream: the noise's source, the same on every machine.
class Pcg32 {
  public:
    explicit Pcg32(std::uint64_t seed);
    std::uint32_t next();

  private:
    std::uint64_t state_ = 0;
};

// The waveform over a range of rangeFrames frames at sampleRate: values from the range's first
// frame on, one a call.
class WaveformGenerator {
  public:
    WaveformGenerator(const WaveformParams& params, std::uint32_t sampleRate,
                      std::int64_t rangeFrames);

    // w(n) for the next frame n, from −1 to 1.
    double next();

    // The phase of frame n in cycles, before its fraction is taken.
    double cyclesAt(std::int64_t n) const;

  private:
    double shapeAt(double phase) const;
    double whiteSample();
    double pinkSample();

    WaveformParams params_;
    double rate_;
    double frames_;
    double startCycles_;
    double duty_;
    std::int64_t index_ = 0;
    Pcg32 random_;
    std::array<double, 7> pink_{};
};

// The sample values of w at the two widths.
int waveSample16(double w);
int waveSample8(double w);  // the value, byte − 128

}  // namespace tessarune
