/*
 * Converts between a count of milliseconds and clock text, in both directions. timeText splits the
 * count into fields; typedTime walks once along the text with a position that digitsAt and
 * fractionAt move forward, and gives nothing as soon as a part does not fit. A leading minus is
 * written but not read back.
 */
#include "view/time_text.h"

#include <array>
#include <cstdio>

namespace tessarune {

namespace {

constexpr std::int64_t msPerSecond = 1000;
constexpr std::int64_t msPerMinute = 60 * msPerSecond;
constexpr std::int64_t msPerHour = 60 * msPerMinute;
// A field of more digits could overflow the sum; no position comes near it.
constexpr std::size_t longestField = 12;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Reads the digits at `at`; nothing when there are none or too many.
std::optional<std::int64_t> digitsAt(std::string_view text, std::size_t& at,
                                     std::size_t* count = nullptr) {
    const std::size_t from = at;
    std::int64_t value = 0;
    while (at < text.size() && isDigit(text[at])) {
        value = value * 10 + (text[at] - '0');
        ++at;
        // The thirteenth digit ends the read. Twelve digits taken as hours come to about 3.6e18
        // ms, still below the int64 limit of about 9.2e18.
        if (at - from > longestField) {
            return std::nullopt;
        }
    }
    if (at == from) {
        return std::nullopt;
    }
    if (count != nullptr) {
        *count = at - from;
    }
    return value;
}

// ".5" is 500 ms, ".05" 50 and ".005" 5.
std::optional<std::int64_t> fractionAt(std::string_view text, std::size_t& at) {
    std::size_t digits = 0;
    std::optional<std::int64_t> value = digitsAt(text, at, &digits);
    // A fourth digit is refused rather than rounded away.
    if (!value || digits > 3) {
        return std::nullopt;
    }
    // One digit takes two passes: 5 becomes 50, then 500.
    for (std::size_t i = digits; i < 3; ++i) {
        *value *= 10;
    }
    return value;
}

}  // namespace

std::string timeText(std::int64_t milliseconds) {
    const bool negative = milliseconds < 0;
    // The magnitude of the smallest int64 does not fit; no position is near it.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(milliseconds) : static_cast<std::uint64_t>(milliseconds);
    std::array<char, 40> text{};
    // The hours are not wrapped at a day: 90,061,001 ms gives "25:01:01.001".
    std::snprintf(text.data(), text.size(), "%s%llu:%02llu:%02llu.%03llu", negative ? "-" : "",
                  static_cast<unsigned long long>(magnitude / msPerHour),
                  static_cast<unsigned long long>(magnitude / msPerMinute % 60),
                  static_cast<unsigned long long>(magnitude / msPerSecond % 60),
                  static_cast<unsigned long long>(magnitude % msPerSecond));
    return text.data();
}

std::optional<std::int64_t> typedTime(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    std::optional<std::int64_t> total = digitsAt(text, at);
    if (!total) {
        return std::nullopt;
    }
    // Each colon takes the fields before it up one place: hours, minutes, seconds.
    int colons = 0;
    // "1:02:03.5" runs 1, 62, 3723 seconds, then 3,723,000 ms, and the fraction makes it
    // 3,723,500.
    while (at < text.size() && text[at] == ':') {
        if (++colons > 2) {
            return std::nullopt;
        }
        ++at;
        std::size_t digits = 0;
        const std::optional<std::int64_t> field = digitsAt(text, at, &digits);
        // The digits are counted as well as the value, since "1:5" would pass on its value alone.
        if (!field || digits != 2 || *field >= 60) {
            return std::nullopt;
        }
        *total = *total * 60 + *field;
    }
    *total *= msPerSecond;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const std::optional<std::int64_t> fraction = fractionAt(text, at);
        if (!fraction) {
            return std::nullopt;
        }
        *total += *fraction;
    }
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    // Whatever is left over, such as a letter or a second point, makes the whole text invalid.
    if (at != text.size()) {
        return std::nullopt;
    }
    return total;
}

}  // namespace tessarune
