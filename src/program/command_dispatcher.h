// Turns every command number into work: the user's commands, the Window menu's documents,
// the program's own refresh requests and the main window's controls.
#pragma once

#include "platform/commands.h"

namespace tessarune {

// The low 16 bits of word are the command, the high 16 bits a control's notification code.
// A command whose precondition fails does nothing and shows nothing.
void dispatchCommand(CommandWord word);

}  // namespace tessarune
