// tessarune-cli info: what the editor finds in each WAV file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/terminal_platform.h"

namespace tessarune {

// Reads each file as the Open command does and prints one JSON object per file. A WAV file
// is read where it lies, never copied into a document; another format is decoded as Open
// decodes it. With statistics, each object also holds the levels and loudness measured in the
// same pass over the samples. Returns the process exit code: 1 when any file could not be
// opened.
int runInfo(const std::vector<std::string>& paths, bool withStatistics, std::ostream& out,
            TerminalMessageBoxes& messages);

}  // namespace tessarune
