// Texts and captions of the messages the editing engine shows.
#pragma once

#include <string_view>

#include "document/messages.h"

namespace tessarune::messages {

inline constexpr std::string_view clipboardCaption = "Clipboard";
inline constexpr std::string_view undoCaption = "Undo";
inline constexpr std::string_view tooLargeToUndo =
    "This change is too large to be undone. Make it anyway?";
inline constexpr std::string_view documentTooLargeToEdit =
    "This document is too large to edit in memory.";

}  // namespace tessarune::messages
