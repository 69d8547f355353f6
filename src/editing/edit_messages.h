// Texts and captions of the messages the editing engine shows.
#pragma once

#include <string_view>

#include "document/messages.h"

namespace tessarune::messages {

inline constexpr std::string_view clipboardCaption = "Clipboard";
inline constexpr std::string_view documentTooLargeToEdit =
    "This document is too large to edit in memory.";

}  // namespace tessarune::messages
