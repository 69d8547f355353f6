/*
 * Turns command line text into numbers in two steps: the characters are checked first, then
 * std::from_chars converts them. The first step is needed because from_chars alone accepts more
 * than is wanted here, such as a minus sign or "inf". An empty result means the text was refused.
 */
#include "cli/number_reading.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace tessarune {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isDecimalText(std::string_view text) {
    bool digits = false;
    bool point = false;
    for (const char c : text) {
        if (isDigit(c)) {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // At least one digit is required: "5." and ".5" pass, while "." and empty text do not.
    return digits;
}

}  // namespace

std::optional<std::int32_t> readFrameNumber(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    // Without this check "-5" would be converted to a negative frame number.
    for (const char c : text) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // 2147483648 consists of digits only but does not fit, so it is refused here.
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> readDecimalNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        // The sign comes off first because from_chars takes no leading plus. A second sign, as in
        // "+-5", then fails the digit check.
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!isDecimalText(text)) {
        return std::nullopt;
    }
    // from_chars ignores the locale, which a toolkit may have changed.
    double magnitude = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude,
                                              std::chars_format::fixed);
    if (end != text.data() + text.size() || !std::isfinite(magnitude)) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        // Only a magnitude below the smallest double comes here without being refused above:
        // many digits after the point. It reads as 0, as the edit boxes read it.
        bool tiny = true;
        // A digit other than 0 before the point means the value is at least 1, so the range error
        // cannot come from a tiny number.
        for (const char c : text) {
            if (c == '.') {
                break;
            }
            tiny = tiny && c == '0';
        }
        if (!tiny) {
            return std::nullopt;
        }
        magnitude = 0.0;
    } else if (error != std::errc{}) {
        return std::nullopt;
    }
    return negative ? -magnitude : magnitude;
}

}  // namespace tessarune
