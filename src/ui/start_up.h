// The program's start: its state and buffers, the main window with its controls, the
// dialogs and their lists, then the files it was given.
#pragma once

#include <span>
#include <string>

namespace tessarune {

// Runs the start-up steps in order on the installed platform. A failing step shows its
// message and false is returned: the program then ends with exit code 1.
bool startProgram(std::span<const std::string> files);

}  // namespace tessarune
