// Numbers given on the command line are read whole and strictly: text that is not exactly a
// number of the expected kind is bad usage, never taken for the number it begins with.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessarune {

// A whole decimal number from 0 to 2,147,483,647, the frames a document can have: digits only.
std::optional<std::int32_t> readFrameNumber(std::string_view text);

// A finite decimal number: an optional sign, then digits with at most one point among or
// after them. No blanks, exponent, "inf" or "nan"; a number too large for a double is refused.
std::optional<double> readDecimalNumber(std::string_view text);

}  // namespace tessarune
