// Numbers as the program reads them from what the user typed into an edit box: the number at
// the start of the text, as the C library's text-to-number functions read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessarune {

// An edit box hands over at most this many characters.
inline constexpr std::size_t typedTextLimit = 15;

// The whole number at the start of the text (blanks, a sign, digits), saturated to the int32
// range; 0 when the text does not begin with one.
std::int32_t typedWholeNumber(std::string_view text);

// A count, a length or a level as the dialogs take it: the typed whole number, a negative one
// becoming 0.
std::int32_t typedCount(std::string_view text);

// The count that typing value in full would give: its whole part, a negative one becoming 0,
// saturated to the int32 range. For numbers read without the edit box's limit.
std::int32_t wholeCount(double value);

// The decimal number at the start of the text (blanks, a sign, digits with a point, an
// exponent); 0 when the text does not begin with one. Never infinite or NaN: an exponent too
// large for a double gives the largest double, one too small gives 0.
double typedRealNumber(std::string_view text);

// Whether the text begins with a number as typedWholeNumber, or typedRealNumber, reads it:
// false for "", "abc", "-" or ".", which those read as 0 without a digit to go on.
bool beginsWithWholeNumber(std::string_view text);
bool beginsWithRealNumber(std::string_view text);

// Whether the text holds nothing but blanks: a box left empty.
bool isBlankText(std::string_view text);

}  // namespace tessarune
