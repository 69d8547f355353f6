/*
 * Runs a table of argument triples through mulDiv, which takes a * b / c over the 64-bit product
 * and rounds to the nearest integer, and compares each result with the one written beside it. The
 * rows go from rounding over products too large for 32 bits to the calls that fail. Failure is
 * reported as -1, which is also a true quotient, as in -2 * 1 / 3, so the value alone does not
 * tell the two apart.
 */
#include "platform/mul_div.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace tessarune {
namespace {

constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();

TEST(MulDiv, RoundsHalvesAwayFromZeroKeepsThe64BitProductAndSignalsFailureWithMinusOne) {
    struct Case {
        const char* name;
        std::int32_t a;
        std::int32_t b;
        std::int32_t c;
        std::int32_t expected;
    };
    // Worked rows: 88 * 1000 / 176400 is 0.499 and gives 0, 92 gives 0.522 and so 1, and 7 * 44100
    // / 1000 is 308.7 and gives 309. 65535 * 65537 is 4294967295, half of which is 2147483647.5:
    // with a minus it rounds to the smallest value and fits, without one it rounds one past the
    // largest and yields -1.
    const Case cases[] = {
        // Rounding to nearest, halves away from zero.
        {"exact quotient", 6, 7, 3, 14},
        {"zero product", 0, 7, 3, 0},
        {"half, all positive", 5, 1, 2, 3},
        {"half, negative a", -5, 1, 2, -3},
        {"half, negative b", 5, -1, 2, -3},
        {"half, negative c", 5, 1, -2, -3},
        {"half, negative a and c", -5, 1, -2, 3},
        {"half, all negative", -5, -1, -2, -3},
        {"below half, positive", 1, 1, 3, 0},
        {"below half, negative", -1, 1, 3, 0},
        {"above half, positive", 2, 1, 3, 1},
        {"above half, negative a", -2, 1, 3, -1},
        {"above half, negative c", 2, 1, -3, -1},
        {"above half, negative a and c", -2, 1, -3, 1},
        {"one second of 44100 Hz 16-bit stereo in ms", 176400, 1000, 176400, 1000},
        {"88 bytes are just under half a ms", 88, 1000, 176400, 0},
        {"92 bytes are just over half a ms", 92, 1000, 176400, 1},
        {"7 ms of 11025 Hz 16-bit stereo in bytes", 7, 44100, 1000, 309},
        // The whole 64-bit product.
        {"product past 32 bits", 1 << 30, 8, 16, 1 << 29},
        {"largest by largest over largest", int32Max, int32Max, int32Max, int32Max},
        {"smallest by smallest over smallest", int32Min, int32Min, int32Min, int32Min},
        {"smallest by largest over smallest", int32Min, int32Max, int32Min, int32Max},
        {"negative product past 32 bits", int32Min, 3, 6, int32Min / 2},
        {"smallest itself fits", int32Min, 1, 1, int32Min},
        {"rounding away from zero onto the smallest", -65535, 65537, 2, int32Min},
        // A zero divisor, or a result beyond 32 bits.
        {"zero divisor", 10, 10, 0, -1},
        {"zero divisor with zero product", 0, 10, 0, -1},
        {"just past the largest", int32Max, 2, 1, -1},
        {"just past the smallest", int32Min, 2, 1, -1},
        {"smallest negated", int32Min, 1, -1, -1},
        {"smallest by smallest over largest", int32Min, int32Min, int32Max, -1},
        {"rounding up past the largest", 65535, 65537, 2, -1},
        {"rounding past the largest, negative divisor", -65535, 65537, -2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mulDiv(c.a, c.b, c.c), c.expected);
    }
}

}  // namespace
}  // namespace tessarune
