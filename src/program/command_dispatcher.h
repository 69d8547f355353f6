// Turns every command number into work: the user's commands, the Window menu's documents,
// the program's own refresh requests and the main window's controls.
#pragma once

#include <cstdint>
#include <span>

#include "document/dialog_windows.h"
#include "platform/commands.h"

namespace tessarune {

// A menu command that starts an effect: a quick one runs at once on the selection, the others
// show the dialog that asks for their settings, whose OK runs it.
struct EffectCommand {
    CommandWord command;
    std::int8_t opcode;
    DialogId dialog;  // 0: a quick effect
};

std::span<const EffectCommand> effectCommands();
const EffectCommand* effectCommandOf(CommandWord command);
const EffectCommand* effectCommandOfOpcode(std::int8_t opcode);

// The low 16 bits of word are the command, the high 16 bits a control's notification code.
// A command whose precondition fails does nothing and shows nothing.
void dispatchCommand(CommandWord word);

}  // namespace tessarune
