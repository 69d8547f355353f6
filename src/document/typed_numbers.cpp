#include "document/typed_numbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <optional>
#include <system_error>
#include <tuple>

namespace tessarune {

namespace {

// A typed number is read from what the edit box hands over, after any leading blanks, as the
// C library's text-to-number functions do.
struct TypedText {
    std::string_view text;
    std::size_t at = 0;

    explicit TypedText(std::string_view typed) : text(typed.substr(0, typedTextLimit)) {
        while (at < text.size() && isBlank(text[at])) {
            ++at;
        }
    }
    static bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    bool nextIs(char c) const { return at < text.size() && text[at] == c; }
    bool digitAt(std::size_t position) const {
        return position < text.size() && isDigit(text[position]);
    }
    // Skips a sign and tells whether it was a minus.
    bool takeSign() {
        const bool negative = nextIs('-');
        if (negative || nextIs('+')) {
            ++at;
        }
        return negative;
    }
    std::size_t skipDigits() {
        const std::size_t from = at;
        while (digitAt(at)) {
            ++at;
        }
        return at - from;
    }
};

// The whole number at the start of the text; nothing when it does not begin with one.
std::optional<std::int32_t> leadingWholeNumber(std::string_view text) {
    TypedText typed(text);
    const bool negative = typed.takeSign();
    if (!typed.digitAt(typed.at)) {
        return std::nullopt;
    }
    // Fifteen digits cannot overflow 64 bits.
    std::int64_t magnitude = 0;
    while (typed.digitAt(typed.at)) {
        magnitude = magnitude * 10 + (typed.text[typed.at] - '0');
        ++typed.at;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    constexpr std::int64_t largest = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t smallest = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value > largest    ? largest
                                     : value < smallest ? smallest
                                                        : value);
}

// The decimal number at the start of the text; nothing when it does not begin with one.
std::optional<double> leadingRealNumber(std::string_view text) {
    TypedText typed(text);
    const bool negative = typed.takeSign();
    const std::size_t from = typed.at;
    std::size_t digits = typed.skipDigits();
    if (typed.nextIs('.')) {
        ++typed.at;
        digits += typed.skipDigits();
    }
    if (digits == 0) {
        return std::nullopt;
    }
    // An exponent counts only with a digit; "1e" reads as 1, as the C library reads it.
    bool tinyIfOutOfRange = false;
    if (typed.nextIs('e') || typed.nextIs('E')) {
        const std::size_t mark = typed.at;
        ++typed.at;
        tinyIfOutOfRange = typed.nextIs('-');
        typed.takeSign();
        if (typed.skipDigits() == 0) {
            typed.at = mark;
            tinyIfOutOfRange = false;
        }
    }
    // from_chars ignores the locale, which a window toolkit may have changed.
    const char* begin = typed.text.data() + from;
    const char* end = typed.text.data() + typed.at;
    double magnitude = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, magnitude);
    std::ignore = stop;
    if (error == std::errc::result_out_of_range) {
        // Within fifteen characters only the exponent can leave the range, so its sign tells
        // an overflow from an underflow.
        magnitude = tinyIfOutOfRange ? 0.0 : std::numeric_limits<double>::max();
    }
    return negative ? -magnitude : magnitude;
}

}  // namespace

std::int32_t typedWholeNumber(std::string_view text) {
    return leadingWholeNumber(text).value_or(0);
}

std::int32_t typedCount(std::string_view text) {
    const std::int32_t value = typedWholeNumber(text);
    return value < 0 ? 0 : value;
}

std::int32_t wholeCount(double value) {
    constexpr double largest = std::numeric_limits<std::int32_t>::max();
    if (!(value > 0.0)) {
        return 0;
    }
    return value >= largest ? std::numeric_limits<std::int32_t>::max()
                            : static_cast<std::int32_t>(value);
}

double typedRealNumber(std::string_view text) {
    return leadingRealNumber(text).value_or(0.0);
}

bool beginsWithWholeNumber(std::string_view text) {
    return leadingWholeNumber(text).has_value();
}

bool beginsWithRealNumber(std::string_view text) {
    return leadingRealNumber(text).has_value();
}

bool isBlankText(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace tessarune
