// The program's state as at start-up, so that tests and the batch tool begin clean.
#pragma once

namespace tessarune {

void resetProgramState();

}  // namespace tessarune
