// 16-bit samples scaled eight at a time with AVX2, where the processor has it: the same
// products, clamps and rounding down as scaledValue, four doubles to an instruction.
#pragma once

#include <cstdint>

namespace tessarune {

// Whether this processor runs the routines below; they must not be called otherwise.
bool hasWideScaling();

// The first samples of count 16-bit samples at p, sample k scaled by factors[k], in whole
// groups of eight; returns how many were scaled.
std::int32_t scaleWideSamples(std::uint8_t* p, const double* factors, std::int32_t count);
// The same with one factor for every sample.
std::int32_t scaleWideSamplesByOne(std::uint8_t* p, double factor, std::int32_t count);

// Where a ramp's factor j goes among interleaved factors: factors[j] (each sample its own),
// factors[2j] (one channel of two) or both factors[2j] and factors[2j + 1] (a frame's two
// channels sharing it).
enum class RampSlots { each, everyOther, twice };

// The factors numerator(j) / last for j from 0 to count - 1, numerator(j) being first + j for a
// rising ramp and first - j for a falling one; in whole groups of four, returning how many were
// made.
std::int32_t rampFactors(std::int32_t first, bool rising, std::int32_t count, double last,
                         double* factors, RampSlots slots);

}  // namespace tessarune
