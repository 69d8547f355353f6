// The line and the two parabolas of a rising rate, for a batch of samples at a time: four
// doubles to an operation, with AVX2 where the processor has it and SSE2 otherwise. Each lane
// does the scalar fit and evaluation's double operations in their order, so the values are
// those of one sample at a time.
#pragma once

#include <array>
#include <cstdint>

namespace tessarune {

// Samples of one batch: a few frames' worth of every channel.
inline constexpr int interpolationBatchSamples = 64;

// Sample u interpolates at fraction[u] between s1[u] and s2[u], s0[u] and s3[u] being the
// values before and after them; value[u] receives the result before any clamping.
struct InterpolationBatch {
    alignas(32) std::array<std::int32_t, interpolationBatchSamples> s0{};
    alignas(32) std::array<std::int32_t, interpolationBatchSamples> s1{};
    alignas(32) std::array<std::int32_t, interpolationBatchSamples> s2{};
    alignas(32) std::array<std::int32_t, interpolationBatchSamples> s3{};
    alignas(32) std::array<double, interpolationBatchSamples> fraction{};
    alignas(32) std::array<std::int32_t, interpolationBatchSamples> value{};
};

// The first `count` samples of the batch through the line from s1 to s2, or through the mean of
// the parabola through s0, s1, s2 and the one through s1, s2, s3. The samples hold 8- or 16-bit
// values and the fractions lie in [0, 1), so that no evaluation leaves the int range.
void interpolateLines(InterpolationBatch& batch, int count);
void interpolateParabolas(InterpolationBatch& batch, int count);

}  // namespace tessarune
