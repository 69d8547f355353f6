/*
 * Scales 16-bit samples in place and builds ramp factors with AVX2, where the build targets
 * x86-64. The scaling routines take eight samples at a time through scaleEight, which splits them
 * into two halves for scaleFour; rampFactors works in groups of four. Each returns how far it got,
 * so the caller finishes the remainder itself: of 19 samples, 16 are scaled and three are left.
 */
#include "effects/wide_scaling.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tessarune {

#if defined(__x86_64__)

bool hasWideScaling() {
    // The processor is asked once, on the first call, and the answer kept.
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

namespace {

// Four samples as doubles, scaled, clamped and rounded down: exactly scaledValue, since every
// step is an exact or correctly rounded IEEE operation on the same operands.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i scaleFour(__m128i values,
                                                                     __m256d factors) {
    const __m256d high = _mm256_set1_pd(32767.0);
    const __m256d low = _mm256_set1_pd(-32768.0);
    const __m256d product = _mm256_mul_pd(_mm256_cvtepi32_pd(values), factors);
    // The operand order matters: the max instruction returns its second operand when either is
    // NaN, so a NaN product becomes -32768.
    const __m256d limited = _mm256_min_pd(_mm256_max_pd(product, low), high);
    // Rounded down first, because the conversion alone truncates toward zero: -2.5 must give -3,
    // not -2.
    return _mm256_cvttpd_epi32(_mm256_round_pd(limited, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}

[[gnu::target("avx2"), gnu::always_inline]] inline void scaleEight(std::uint8_t* p, __m256d first,
                                                                   __m256d second) {
    auto* at = reinterpret_cast<__m128i*>(p);
    // All eight samples are loaded before anything is stored, so writing back to the same bytes is
    // sound.
    const __m256i values = _mm256_cvtepi16_epi32(_mm_loadu_si128(at));
    const __m128i low = scaleFour(_mm256_castsi256_si128(values), first);
    const __m128i high = scaleFour(_mm256_extracti128_si256(values, 1), second);
    // Packing saturates, but the values are already within 16 bits, so it only narrows them; low
    // comes first to keep the sample order.
    _mm_storeu_si128(at, _mm_packs_epi32(low, high));
}

}  // namespace

[[gnu::target("avx2")]] std::int32_t scaleWideSamples(std::uint8_t* p, const double* factors,
                                                      std::int32_t count) {
    std::int32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        scaleEight(p + 2 * k, _mm256_loadu_pd(factors + k), _mm256_loadu_pd(factors + k + 4));
    }
    return k;
}

[[gnu::target("avx2")]] std::int32_t scaleWideSamplesByOne(std::uint8_t* p, double factor,
                                                           std::int32_t count) {
    const __m256d factors = _mm256_set1_pd(factor);
    std::int32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        scaleEight(p + 2 * k, factors, factors);
    }
    return k;
}

[[gnu::target("avx2")]] std::int32_t rampFactors(std::int32_t first, bool rising,
                                                 std::int32_t count, double last, double* factors,
                                                 RampSlots slots) {
    const __m256d divisor = _mm256_set1_pd(last);
    // The numerators of four neighbours, then the step to the next four.
    const __m128i offsets = rising ? _mm_setr_epi32(0, 1, 2, 3) : _mm_setr_epi32(0, -1, -2, -3);
    // With first = 10 and a falling ramp, the numerators are 10, 9, 8, 7, then 6, 5, 4, 3.
    const __m128i step = _mm_set1_epi32(rising ? 4 : -4);
    __m128i numerators = _mm_add_epi32(_mm_set1_epi32(first), offsets);
    std::int32_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m256d quotients = _mm256_div_pd(_mm256_cvtepi32_pd(numerators), divisor);
        if (slots == RampSlots::each) {
            _mm256_storeu_pd(factors + j, quotients);
        } else if (slots == RampSlots::twice) {
            // q0 q0 q1 q1, q2 q2 q3 q3.
            double* at = factors + 2 * j;
            _mm256_storeu_pd(at, _mm256_permute4x64_pd(quotients, _MM_SHUFFLE(1, 1, 0, 0)));
            _mm256_storeu_pd(at + 4, _mm256_permute4x64_pd(quotients, _MM_SHUFFLE(3, 3, 2, 2)));
        } else {
            // Written one by one because a vector store would also overwrite the odd slots, which
            // belong to the other channel.
            alignas(32) double lanes[4];
            _mm256_store_pd(lanes, quotients);
            for (int i = 0; i < 4; ++i) {
                factors[2 * (j + i)] = lanes[i];
            }
        }
        numerators = _mm_add_epi32(numerators, step);
    }
    return j;
}

#else

bool hasWideScaling() { return false; }
// Without AVX2 code, a count of 0 tells the caller that all the work is still its own.
std::int32_t scaleWideSamples(std::uint8_t*, const double*, std::int32_t) { return 0; }
std::int32_t scaleWideSamplesByOne(std::uint8_t*, double, std::int32_t) { return 0; }
std::int32_t rampFactors(std::int32_t, bool, std::int32_t, double, double*, RampSlots) {
    return 0;
}

#endif

}  // namespace tessarune
