// Command numbers the program posts to itself.
#pragma once

#include "platform/commands.h"

namespace tessarune::command {

// Repaint the whole view and update the scrollbar, magnification and position boxes.
inline constexpr CommandWord refreshAll = 490;

}  // namespace tessarune::command
