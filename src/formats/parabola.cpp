#include "formats/parabola.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

namespace tessarune {

namespace {

// An integer of up to 128 bits as sign and magnitude: the products of fitPoints are products of
// up to three differences of 32-bit values, so they need up to 96 bits.
struct ExactInteger {
    bool negative = false;
    std::uint64_t high = 0;
    std::uint64_t low = 0;
};

std::uint64_t magnitudeOf(std::int64_t v) {
    return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// `factor` is a difference of two 32-bit values, so its magnitude is below 2^32.
ExactInteger times(ExactInteger e, std::int64_t factor) {
    const std::uint64_t m = magnitudeOf(factor);
    const std::uint64_t lowPart = (e.low & 0xFFFFFFFFu) * m;
    const std::uint64_t highPart = (e.low >> 32) * m;
    const std::uint64_t low = lowPart + (highPart << 32);
    const std::uint64_t carry = low < lowPart ? 1 : 0;
    return {e.negative != (factor < 0), e.high * m + (highPart >> 32) + carry, low};
}

ExactInteger product(std::int64_t a, std::int64_t b, std::int64_t c = 1) {
    return times(times(times(ExactInteger{false, 0, 1}, a), b), c);
}

bool magnitudeBelow(const ExactInteger& x, const ExactInteger& y) {
    return x.high != y.high ? x.high < y.high : x.low < y.low;
}

ExactInteger difference(ExactInteger x, ExactInteger y) {
    y.negative = !y.negative;
    if (x.negative == y.negative) {
        const std::uint64_t low = x.low + y.low;
        return {x.negative, x.high + y.high + (low < x.low ? 1 : 0), low};
    }
    if (magnitudeBelow(x, y)) {
        std::swap(x, y);
    }
    const std::uint64_t borrow = x.low < y.low ? 1 : 0;
    return {x.negative, x.high - y.high - borrow, x.low - y.low};
}

// Rounded once to the nearest double: the top 64 bits keep a sticky bit for whatever lies below
// them, which is all that correct rounding to 53 bits needs.
double toDouble(const ExactInteger& x) {
    double magnitude = 0.0;
    if (x.high == 0) {
        magnitude = static_cast<double>(x.low);
    } else {
        const int shift = std::bit_width(x.high);
        std::uint64_t top = x.high;
        std::uint64_t lost = x.low;
        if (shift < 64) {
            top = (x.high << (64 - shift)) | (x.low >> shift);
            lost = x.low & ((std::uint64_t{1} << shift) - 1);
        }
        magnitude = std::ldexp(static_cast<double>(top | (lost != 0 ? 1 : 0)), shift);
    }
    return x.negative ? -magnitude : magnitude;
}

}  // namespace

void Parabola::fitPoints(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                         std::int32_t x2, std::int32_t y2) {
    const std::int64_t d1 = std::int64_t{x1} - x0;
    const std::int64_t d2 = std::int64_t{x2} - x0;
    const std::int64_t rise1 = std::int64_t{y1} - y0;
    const std::int64_t rise2 = std::int64_t{y2} - y0;
    const ExactInteger numerator = difference(product(rise2, d1, d1), product(rise1, d2, d2));
    const std::int64_t spread = std::int64_t{x1} - x2;  // d1 - d2
    b = toDouble(numerator) / toDouble(product(spread, d1, d2));
    const double first = static_cast<double>(rise1) / toDouble(product(d1, d1));
    a = first - b / static_cast<double>(d1);
    c = y0;
}

}  // namespace tessarune
