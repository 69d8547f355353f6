// tessarune-cli srf: packing WAV files into an SRF container, listing one, extracting one.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/terminal_platform.h"

namespace tessarune {

// Each returns the process exit code: 1 when something could not be done in full.
int runSrfPack(const std::string& container, const std::vector<std::string>& files,
               bool includeHeights, TerminalMessageBoxes& messages);
// One JSON object per entry that lies within the container:
// {"name","offset","size","heightBytes"}.
int runSrfList(const std::string& container, std::ostream& out, TerminalMessageBoxes& messages);
// Into directory, or beside the container when it is empty.
int runSrfExtract(const std::string& container, const std::string& directory,
                  TerminalMessageBoxes& messages);

}  // namespace tessarune
