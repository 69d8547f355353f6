/*
 * Checks how text typed by a user becomes a whole number, a count or a real number. The readers
 * take the number at the start of the text, ignore what follows it, and give 0 where there is
 * none. That 0 looks like a typed zero, so beginsWithWholeNumber and beginsWithRealNumber exist to
 * tell the two apart, and they must agree with the readers on what counts as a number.
 */
#include "document/typed_numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>

namespace tessarune {
namespace {

// Values outside int32 stop at its limits instead of wrapping. In the last case the first fifteen
// characters are thirteen zeros and "12", so the "345" behind them is not read.
TEST(TypedNumbers, WholeNumbersAreReadFromTheLeadingDigits) {
    struct Case {
        const char* name;
        std::string_view text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"digits then letters", "12abc", 12},
        {"negative", "-5", -5},
        {"plus sign", "+7", 7},
        {"leading blanks", " \t 42", 42},
        {"empty", "", 0},
        {"no number", "abc", 0},
        {"sign alone", "-", 0},
        {"decimal point ends it", "3.9", 3},
        {"hex is not read", "0x10", 0},
        {"beyond int32", "99999999999", std::numeric_limits<std::int32_t>::max()},
        {"below int32", "-99999999999", std::numeric_limits<std::int32_t>::min()},
        {"only fifteen characters", "000000000000012345", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(typedWholeNumber(c.text), c.value);
    }
}

// Only the negative side differs from typedWholeNumber: -5 becomes 0, while a number too large
// still stops at the int32 maximum.
TEST(TypedNumbers, CountsAreTheWholeNumberWithNegativesAsZero) {
    EXPECT_EQ(typedCount("-5"), 0);
    EXPECT_EQ(typedCount("12ms"), 12);
    EXPECT_EQ(typedCount(""), 0);
    EXPECT_EQ(typedCount("99999999999"), std::numeric_limits<std::int32_t>::max());
}

// An exponent without digits is dropped and the number before it stays, so "1e" is 1. Results
// remain finite: too large a number becomes the largest double with its sign, too small a one 0.
// The last case has sixteen digits, of which the first fifteen make 1e14.
TEST(TypedNumbers, RealNumbersAreReadFromTheLeadingDecimalText) {
    struct Case {
        const char* name;
        std::string_view text;
        double value;
    };
    const Case cases[] = {
        {"plain", "2.5", 2.5},
        {"negative", "-2", -2.0},
        {"leading point", ".5", 0.5},
        {"trailing point", "5.", 5.0},
        {"exponent", "1e2", 100.0},
        {"negative exponent", "25E-1", 2.5},
        {"exponent without digits", "1e", 1.0},
        {"exponent sign without digits", "3e+x", 3.0},
        {"comma ends it whatever the locale", "3,5", 3.0},
        {"leading blanks and plus", "  +4", 4.0},
        {"empty", "", 0.0},
        {"point alone", ".", 0.0},
        {"no number", "x1", 0.0},
        {"infinity is not a number", "inf", 0.0},
        {"nan is not a number", "nan", 0.0},
        {"hex is not read", "0x1p3", 0.0},
        {"too large", "1e999", std::numeric_limits<double>::max()},
        {"too large negative", "-1e999", -std::numeric_limits<double>::max()},
        {"too small", "1e-999", 0.0},
        {"only fifteen characters", "1000000000000009", 1e14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact comparison works here because the expected values are exact as doubles.
        EXPECT_EQ(typedRealNumber(c.text), c.value);
    }
}

// A text that does not begin with a number is one the readers take as 0 without a digit.
TEST(TypedNumbers, ATextBeginsWithANumberOnlyWithADigitWhereTheReadersLook) {
    struct Case {
        const char* name;
        std::string_view text;
        bool whole;
        bool real;
    };
    const Case cases[] = {
        {"empty", "", false, false},
        {"letters", "abc", false, false},
        {"sign alone", "-", false, false},
        {"point alone", ".", false, false},
        {"blanks alone", "   ", false, false},
        {"exponent without a number", "e5", false, false},
        {"infinity", "inf", false, false},
        {"zero", "0", true, true},
        {"digits then letters", "0.5x", true, true},
        {"blanks and a sign first", " \t-2", true, true},
        {"a point first", ".5", false, true},
        {"a sign and a point first", "-.5", false, true},
        {"a digit past fifteen characters", "               5", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(beginsWithWholeNumber(c.text), c.whole);
        EXPECT_EQ(beginsWithRealNumber(c.text), c.real);
    }
}

}  // namespace
}  // namespace tessarune
