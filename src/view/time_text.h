// Times as the "Time (h:mm:ss.mmm)" unit shows and reads them: hours, minutes, seconds and
// milliseconds, the hours as many digits as they need.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessarune {

// "h:mm:ss.mmm"; a negative time gets a leading minus.
std::string timeText(std::int64_t milliseconds);

// The time typed as h:mm:ss.mmm or a shorter form (m:ss.mmm, ss.mmm, ss, with or without
// the fraction of one to three digits), blanks allowed around it. Minutes and seconds after
// a colon are two digits below 60; the first field may be of any size ("90" is 1:30).
// Nothing when the text is not such a time.
std::optional<std::int64_t> typedTime(std::string_view text);

}  // namespace tessarune
