// The curve a*t^2 + b*t + c through three points (or a line through two), fitted from integer
// sample values; used by the resampler and by the effects that repair a stretch of samples.
#pragma once

#include <cstdint>

namespace tessarune {

struct Parabola {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;

    // Through (x0, y0), (x1, y1), (x2, y2), with t measured from x0. The x values must differ;
    // the integer products are formed exactly whatever their size.
    void fitPoints(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                   std::int32_t x2, std::int32_t y2);

    // Through (1, y0), (2, y1), (3, y2).
    constexpr void fitEqualSpaced(std::int32_t y0, std::int32_t y1, std::int32_t y2) {
        const std::int64_t square = std::int64_t{y0} - 2 * std::int64_t{y1} + y2;
        const std::int64_t linear =
            8 * std::int64_t{y1} - 5 * std::int64_t{y0} - 3 * std::int64_t{y2};
        a = static_cast<double>(square) / 2.0;
        b = static_cast<double>(linear) / 2.0;
        c = static_cast<double>(3 * std::int64_t{y0} - 3 * std::int64_t{y1} + y2);
    }

    // Through (0, y0) and (1, y1).
    constexpr void fitLine(std::int32_t y0, std::int32_t y1) {
        a = 0.0;
        b = static_cast<double>(std::int64_t{y1} - y0);
        c = y0;
    }

    // (a*t + b)*t + c truncated toward zero; beyond the int range it saturates, and NaN gives 0.
    // One operation per statement keeps compilers that contract only within an expression from
    // fusing multiply-adds, which would change results.
    constexpr int evaluate(double t) const {
        double v = a * t;
        v = v + b;
        v = v * t;
        v = v + c;
        return truncateToInt(v);
    }

    static constexpr int truncateToInt(double v) {
        if (v >= 2147483647.0) {
            return 2147483647;
        }
        if (v <= -2147483648.0) {
            return -2147483647 - 1;
        }
        return v == v ? static_cast<int>(v) : 0;
    }
};

}  // namespace tessarune
