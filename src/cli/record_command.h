// tessarune-cli record: a take of a given length from the capture device into a WAV file,
// through the same take file the window records into.
#pragma once

#include <string>

#include "cli/terminal_platform.h"

namespace tessarune {

// Records seconds of formatIndex's format from device (empty: the default input) into out.
// The take grows as OUT.part, synced every second, and takes out's name once it is whole; an
// interrupt (Ctrl+C) ends it early and keeps what came. Sound lost to a full queue, a failed
// device or a write error is reported and exits 1, keeping what was recorded.
int runRecord(const std::string& out, double seconds, int formatIndex, const std::string& device,
              TerminalMessageBoxes& messages);

}  // namespace tessarune
