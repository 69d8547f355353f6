#include "formats/interpolation_batch.h"

#include <cstring>

#include "formats/vector_clones.h"

namespace tessarune {

namespace {

// The helpers below pass vectors by value only among themselves, all inlined: the warning about
// how such values would cross a call between objects does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

// Eight lanes; under AVX2 two registers of doubles and one of ints, under SSE2 twice as many.
constexpr int lanes = 8;
using Doubles = double __attribute__((vector_size(8 * lanes)));
using Ints = std::int32_t __attribute__((vector_size(4 * lanes)));

template <typename Vector, typename Element>
[[gnu::always_inline]] inline Vector load(const Element* at) {
    Vector v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

[[gnu::always_inline]] inline Doubles toDoubles(Ints v) {
    return __builtin_convertvector(v, Doubles);
}

// Parabola::evaluate lane by lane: (a t + b) t + c, one rounding per operation, then
// truncated toward zero. The values stay far inside the int range.
[[gnu::always_inline]] inline Ints evaluate(Doubles a, Doubles b, Doubles c, Doubles t) {
    Doubles v = a * t;
    v = v + b;
    v = v * t;
    v = v + c;
    return __builtin_convertvector(v, Ints);
}

// Parabola::fitEqualSpaced: its integer sums are exact in 32 bits for such samples, and their
// conversions and halvings the same doubles.
[[gnu::always_inline]] inline Ints parabolaAt(Ints y0, Ints y1, Ints y2, Doubles t) {
    const Ints square = y0 - 2 * y1 + y2;
    const Ints linear = 8 * y1 - 5 * y0 - 3 * y2;
    const Ints constant = 3 * y0 - 3 * y1 + y2;
    const Doubles two = Doubles{} + 2.0;
    return evaluate(toDoubles(square) / two, toDoubles(linear) / two, toDoubles(constant), t);
}

[[gnu::always_inline]] inline void linesOf(InterpolationBatch& batch, int count) {
    const Doubles zero = Doubles{};
    for (int u = 0; u < count; u += lanes) {
        const Ints s1 = load<Ints>(&batch.s1[u]);
        const Ints s2 = load<Ints>(&batch.s2[u]);
        const Ints v = evaluate(zero, toDoubles(s2 - s1), toDoubles(s1),
                                load<Doubles>(&batch.fraction[u]));
        std::memcpy(&batch.value[u], &v, sizeof v);
    }
}

[[gnu::always_inline]] inline void parabolasOf(InterpolationBatch& batch, int count) {
    const Doubles one = Doubles{} + 1.0;
    const Doubles two = Doubles{} + 2.0;
    for (int u = 0; u < count; u += lanes) {
        const Ints s0 = load<Ints>(&batch.s0[u]);
        const Ints s1 = load<Ints>(&batch.s1[u]);
        const Ints s2 = load<Ints>(&batch.s2[u]);
        const Ints s3 = load<Ints>(&batch.s3[u]);
        const Doubles fraction = load<Doubles>(&batch.fraction[u]);
        const Ints early = parabolaAt(s0, s1, s2, fraction + two);
        const Ints late = parabolaAt(s1, s2, s3, fraction + one);
        // The mean truncated toward zero, as the scalar sum's division.
        const Ints v = (early + late) / 2;
        std::memcpy(&batch.value[u], &v, sizeof v);
    }
}

}  // namespace

TESSARUNE_VECTOR_CLONES void interpolateLines(InterpolationBatch& batch, int count) {
    linesOf(batch, count);
}

TESSARUNE_VECTOR_CLONES void interpolateParabolas(InterpolationBatch& batch, int count) {
    parabolasOf(batch, count);
}

}  // namespace tessarune
