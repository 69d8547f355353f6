/*
 * Converts waveform settings to and from parameter blocks and produces the waveform's values, one
 * frame a call. For periodic shapes next() derives the phase from the frame index and passes it to
 * shapeAt; for noise it draws from random_, and pink noise also runs through the filter state in
 * pink_. Noise therefore depends on the calls made before, and repeating it takes a new generator
 * with the same seed. Decoding checks nothing: the generator's constructor brings the numbers into
 * range, and the switches give unknown shapes and sweeps a default.
 */
#include "effects/waveform_generator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects/parameter_block.h"

namespace tessarune {

WaveformParams waveformSettings;

void resetWaveformSettings() {
    waveformSettings = WaveformParams{};
}

// The order and width of these writes are the stored layout; waveformParamsFrom must read the same
// fields in the same sequence, so change the two together.
std::pair<ParameterBlock, ParameterBlock> toParameters(const WaveformParams& params) {
    ParameterWriter first;
    first.int8(static_cast<std::int8_t>(params.shape))
        .int8(static_cast<std::int8_t>(params.sweep))
        .float32(params.frequency)
        .float32(params.endFrequency)
        .float32(params.amplitude);
    ParameterWriter second;
    second.float32(params.phaseDegrees)
        .int16(params.dutyHundredths)
        .int32(params.seed)
        .int16(params.depthHundredths)
        .int8(static_cast<std::int8_t>(params.modulation))
        .int8(params.mixMode);
    return {first.block(), second.block()};
}

WaveformParams waveformParamsFrom(const ParameterBlock& first, const ParameterBlock& second) {
    WaveformParams params;
    ParameterReader a(first);
    // The casts accept any byte. Later an unknown shape acts as a sine, an unknown sweep as a
    // constant frequency.
    params.shape = static_cast<WaveShape>(a.int8());
    params.sweep = static_cast<WaveSweep>(a.int8());
    params.frequency = a.float32();
    params.endFrequency = a.float32();
    params.amplitude = a.float32();
    ParameterReader b(second);
    params.phaseDegrees = b.float32();
    params.dutyHundredths = b.int16();
    params.seed = b.int32();
    params.depthHundredths = b.int16();
    params.modulation = static_cast<ModulationKind>(b.int8());
    params.mixMode = b.int8();
    return params;
}

// Each 20 dB down divides the factor by 10, so −20 gives 0.1; levels above 0 give 1.0.
float amplitudeOfDecibels(double decibels) {
    return static_cast<float>(std::pow(10.0, std::min(decibels, 0.0) / 20.0));
}

// fmod keeps the sign of its argument, hence the added turn: −90 becomes 270, while 450 becomes
// 90.
float phaseWithinTurn(double degrees) {
    const double phase = std::fmod(degrees, 360.0);
    return static_cast<float>(phase < 0.0 ? phase + 360.0 : phase);
}

namespace {

// Changing either constant changes the noise that a given seed produces.
constexpr std::uint64_t pcgMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t pcgIncrement = 1442695040888963407ULL;

// A value read from a record that any file may hold: what is not a finite number in range
// becomes the nearest one that is.
double finiteWithin(float value, double low, double high, double otherwise) {
    // This test comes first because clamp would let a NaN through. An infinity also yields the
    // fallback, not a bound.
    if (!std::isfinite(value)) {
        return otherwise;
    }
    return std::clamp(static_cast<double>(value), low, high);
}

// The lower bound is above 0 so that the exponential sweep can divide by f0 and take the logarithm
// of f1/f0.
constexpr double lowestFrequency = 1e-3;
constexpr double highestFrequency = 1e7;

}  // namespace

Pcg32::Pcg32(std::uint64_t seed) {
    // From state 0 this step leaves the increment as the state; the seed is added to that and
    // mixed in by the second step. Both outputs are dropped.
    next();
    state_ += seed;
    next();
}

std::uint32_t Pcg32::next() {
    const std::uint64_t old = state_;
    state_ = old * pcgMultiplier + pcgIncrement;
    const auto shifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
    const auto rotation = static_cast<std::uint32_t>(old >> 59U);
    // The output comes from the old state, rotated right by its top five bits. The mask turns a
    // left shift of 32, undefined for a 32-bit value, into 0 when the rotation is 0.
    return (shifted >> rotation) | (shifted << ((32U - rotation) & 31U));
}

// A zero rate or an empty range is replaced by 1, as both are divisors in cyclesAt. The seed goes
// through 32 unsigned bits, so −1 becomes 4294967295 instead of being sign-extended to 64.
WaveformGenerator::WaveformGenerator(const WaveformParams& params, std::uint32_t sampleRate,
                                     std::int64_t rangeFrames)
    : params_(params),
      rate_(sampleRate == 0 ? 1.0 : static_cast<double>(sampleRate)),
      frames_(static_cast<double>(std::max<std::int64_t>(rangeFrames, 1))),
      startCycles_(finiteWithin(params.phaseDegrees, -1e9, 1e9, 0.0) / 360.0),
      duty_(std::clamp(static_cast<double>(params.dutyHundredths) / 10000.0, 0.0, 1.0)),
      random_(static_cast<std::uint32_t>(params.seed)) {
    params_.frequency = static_cast<float>(
        finiteWithin(params.frequency, lowestFrequency, highestFrequency, 440.0));
    // The fallback is the start frequency already limited above, so an end frequency that is not
    // finite leaves the pitch constant.
    params_.endFrequency = static_cast<float>(
        finiteWithin(params.endFrequency, lowestFrequency, highestFrequency, params_.frequency));
    params_.amplitude = static_cast<float>(finiteWithin(params.amplitude, 0.0, 1.0, 0.0));
}

double WaveformGenerator::cyclesAt(std::int64_t n) const {
    const double f0 = params_.frequency;
    const double f1 = params_.endFrequency;
    const double frame = static_cast<double>(n);
    const double u = frame / frames_;
    switch (params_.sweep) {
        case WaveSweep::linear:
            // Time is multiplied by the average frequency so far. From 100 to 300 Hz over 1000
            // frames at rate 1000, frame 500 has averaged 150 Hz for 0.5 s: 75 cycles.
            return startCycles_ + frame / rate_ * (f0 + (f1 - f0) * u / 2.0);
        case WaveSweep::exponential:
            // Equal frequencies would make ln k zero and the quotient 0/0, so they use the
            // constant formula below. expm1 keeps precision when the exponent is near 0.
            if (f1 != f0) {
                const double k = f1 / f0;
                return startCycles_ +
                       f0 * (frames_ / rate_) * std::expm1(u * std::log(k)) / std::log(k);
            }
            break;
        case WaveSweep::none:
            break;
    }
    return startCycles_ + f0 * frame / rate_;
}

// Expects a phase from 0 up to but not including 1. A duty of 1 thus holds the square at +1
// throughout, and a duty of 0 holds it at −1.
double WaveformGenerator::shapeAt(double phase) const {
    switch (params_.shape) {
        case WaveShape::square:
            return phase < duty_ ? 1.0 : -1.0;
        case WaveShape::triangle:
            return phase < 0.25 ? 4.0 * phase
                                : (phase < 0.75 ? 2.0 - 4.0 * phase : 4.0 * phase - 4.0);
        case WaveShape::sawtooth:
            return phase < 0.5 ? 2.0 * phase : 2.0 * phase - 2.0;
        default:
            return std::sin(2.0 * std::numbers::pi * phase);
    }
}

double WaveformGenerator::whiteSample() {
    // The top 24 bits map to −1 up to just below 1; 0x800000 gives exactly 0.
    return static_cast<double>(random_.next() >> 8U) * 0x1p-23 - 1.0;
}

// Paul Kellet's refined filter: six one-pole sections and a direct part, within 0.05 dB of
// −3 dB per octave above 9.2 Hz at 44100 Hz.
double WaveformGenerator::pinkSample() {
    const double white = whiteSample();
    auto& b = pink_;
    b[0] = 0.99886 * b[0] + white * 0.0555179;
    b[1] = 0.99332 * b[1] + white * 0.0750759;
    b[2] = 0.96900 * b[2] + white * 0.1538520;
    b[3] = 0.86650 * b[3] + white * 0.3104856;
    b[4] = 0.55000 * b[4] + white * 0.5329522;
    b[5] = -0.7616 * b[5] - white * 0.0168980;
    // b[6] still holds the previous frame's white value here, so it must be updated after the sum.
    const double pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362;
    b[6] = white * 0.115926;
    return std::clamp(0.11 * pink, -1.0, 1.0);
}

double WaveformGenerator::next() {
    double s = 0.0;
    switch (params_.shape) {
        case WaveShape::whiteNoise:
            s = whiteSample();
            break;
        case WaveShape::pinkNoise:
            s = pinkSample();
            break;
        default: {
            const double cycles = cyclesAt(index_);
            // Subtracting the floor also wraps negative counts: −0.25 cycles becomes phase 0.75.
            const double phase = cycles - std::floor(cycles);
            // Only a negative count of cycles can round up to a whole one.
            s = shapeAt(phase < 1.0 ? phase : 0.0);
            break;
        }
    }
    // Advancing after use gives the first call frame 0.
    ++index_;
    return static_cast<double>(params_.amplitude) * s;
}

int waveSample16(double w) {
    // Full scale is symmetric: 1.0 and −1.0 give 32767 and −32767, and 0.5 rounds from 16383.5 to
    // 16384.
    return static_cast<int>(std::clamp(std::lround(32767.0 * w), -32768L, 32767L));
}

int waveSample8(double w) {
    return static_cast<int>(std::clamp(std::lround(127.0 * w), -128L, 127L));
}

}  // namespace tessarune
