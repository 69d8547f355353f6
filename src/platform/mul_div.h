// a * b / c with a 64-bit product, rounded to the nearest integer, halves away from zero.
// -1 when c is 0 or the result does not fit 32 bits, as callers of the rounded
// multiply-divide expect.
#pragma once

#include <cstdint>

namespace tessarune {

std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

}  // namespace tessarune
