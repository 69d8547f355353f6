/*
 * Multiplies in 64 bits, divides, and corrects the truncated quotient by comparing twice the
 * remainder with the divisor.
 */
#include "platform/mul_div.h"

#include <limits>

namespace tessarune {

std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (c == 0) {
        return -1;
    }
    const std::int64_t product = std::int64_t{a} * b;
    // |product| < 2^62 and |c| <= 2^31, so neither the doubling nor the quotient overflows.
    std::int64_t quotient = product / c;
    const std::int64_t remainder = product % c;
    const std::uint64_t twiceRemainder = 2 * static_cast<std::uint64_t>(remainder < 0 ? -remainder : remainder);
    const std::uint64_t divisor = static_cast<std::uint64_t>(c < 0 ? -std::int64_t{c} : std::int64_t{c});
    if (twiceRemainder >= divisor) {
        // -7 * 1 / 2 truncates to -3 with remainder -1; twice that, 2, reaches the divisor, so the
        // result is -4. The operands give the sign, as a quotient of 0 has none.
        quotient += (product < 0) != (c < 0) ? -1 : 1;
    }
    if (quotient > std::numeric_limits<std::int32_t>::max() ||
        quotient < std::numeric_limits<std::int32_t>::min()) {
        return -1;
    }
    return static_cast<std::int32_t>(quotient);
}

}  // namespace tessarune
