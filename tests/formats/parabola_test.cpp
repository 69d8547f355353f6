/*
 * Checks fitting a parabola or a line to integer points and evaluating it back to an integer. Each
 * fit has its own origin for the parameter: equal-spaced points lie at 1, 2 and 3, a line runs
 * from 0 to 1, and fitPoints measures from its first x. Evaluation truncates toward zero and
 * saturates, and the edge cases cover the full int range, where integer arithmetic would overflow.
 */
#include "formats/parabola.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace tessarune {
namespace {

TEST(Parabola, EqualSpacedFitPassesThroughItsThreePoints) {
    struct Case {
        const char* name;
        std::int32_t y0, y1, y2;
    };
    // In the last case neighbouring values differ by 2^32 - 1, more than a 32-bit difference can
    // hold. The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not
    // fit an int.
    const Case cases[] = {
        {"flat", 5, 5, 5},
        {"rising", -3, 0, 3},
        {"peak", 0, 100, 0},
        {"full scale", -32768, 32767, -32768},
        {"beyond 16 bits", -2147483647 - 1, 2147483647, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parabola curve;
        curve.fitEqualSpaced(c.y0, c.y1, c.y2);
        EXPECT_EQ(curve.evaluate(1.0), c.y0);
        EXPECT_EQ(curve.evaluate(2.0), c.y1);
        EXPECT_EQ(curve.evaluate(3.0), c.y2);
    }
}

TEST(Parabola, LineRunsFromItsFirstValueAtZeroToItsSecondAtOne) {
    Parabola line;
    line.fitLine(10, -20);
    EXPECT_EQ(line.a, 0.0);
    EXPECT_EQ(line.evaluate(0.0), 10);
    EXPECT_EQ(line.evaluate(1.0), -20);
    EXPECT_EQ(line.evaluate(0.5), -5);
    line.fitLine(0, -3);
    EXPECT_EQ(line.evaluate(0.5), -1);  // -1.5 truncated toward zero
}

TEST(Parabola, FitPointsMeasuresFromTheFirstPoint) {
    struct Case {
        const char* name;
        std::int32_t x0, y0, x1, y1, x2, y2;
        double a, b, c;
    };
    // Coefficients are in t = x - x0. The first case has t = 0, 2, 4 and values 3, 7, 19, which is
    // t^2 + 3.
    const Case cases[] = {
        {"square", 10, 3, 12, 7, 14, 19, 1.0, 0.0, 3.0},
        {"2t^2 + t + 1", 5, 1, 6, 4, 8, 22, 2.0, 1.0, 1.0},
        {"downward", -4, 0, -3, -1, -2, -4, -1.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parabola curve;
        curve.fitPoints(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(curve.a, c.a);
        EXPECT_EQ(curve.b, c.b);
        EXPECT_EQ(curve.c, c.c);
        // The argument is a distance from x0, not an x.
        EXPECT_EQ(curve.evaluate(c.x2 - c.x0), c.y2);
    }
}

// Points 2^31 apart: the products of the fit reach 2^79, far beyond 64 bits.
TEST(Parabola, FitPointsOverTheWholeIntRangeDoesNotOverflow) {
    const double h = 2147483647.0;
    Parabola curve;
    // With t = 0, h and 2h the curve is zero at both ends, which gives b = 2 * 32767 / h and a =
    // -32767 / h^2. The quotients are not exact in double, hence the relative tolerance.
    curve.fitPoints(-2147483647, 0, 0, 32767, 2147483647, 0);
    EXPECT_NEAR(curve.b, 2 * 32767 / h, 1e-15 * (2 * 32767 / h));
    EXPECT_NEAR(curve.a, -32767 / (h * h), 1e-15 * (32767 / (h * h)));
    EXPECT_EQ(curve.c, 0.0);

    // Equal ends: a = -rise / (d1 * d2).
    curve.fitPoints(0, -32768, 2147483647, 32767, -2147483647 - 1, 32767);
    const double a = 65535 / (h * 2147483648.0);
    EXPECT_NEAR(curve.a, a, 1e-15 * a);
    EXPECT_EQ(curve.evaluate(0.0), -32768);
}

TEST(Parabola, EvaluateTruncatesTowardZeroAndSaturates) {
    struct Case {
        const char* name;
        Parabola curve;
        double t;
        int expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A plain cast of a value outside the int range, or of a NaN, is undefined in C++, so evaluate
    // has to settle these cases itself: 1e12 gives the largest int and a NaN gives 0.
    const Case cases[] = {
        {"positive", {0, 0, 2.9}, 0, 2},
        {"negative", {0, 0, -2.9}, 0, -2},
        {"above the int range", {1, 0, 0}, 1e6, 2147483647},
        {"below the int range", {-1, 0, 0}, 1e6, -2147483647 - 1},
        {"not a number", {nan, 0, 0}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.curve.evaluate(c.t), c.expected);
    }
}

// Each operation rounds on its own: a fused multiply-add would make 3 * t - 2 slightly above -1
// and truncate it to 0.
TEST(Parabola, EvaluateRoundsEveryOperation) {
    Parabola line;
    line.fitLine(-2, 1);
    // The argument is the first double above 1/3, and 3 * t is exactly 1 + 2^-53, halfway between
    // two doubles. Rounded on its own it becomes 1, and 1 - 2 is -1; fused, the excess would
    // survive.
    EXPECT_EQ(line.evaluate(std::nextafter(1.0 / 3.0, 1.0)), -1);
}

}  // namespace
}  // namespace tessarune
