// The program's folders under the user's XDG base folders.
#pragma once

#include <string>

namespace tessarune {

// $variable/tessarune when the variable names an absolute folder, else ~/fallback/tessarune
// (fallback such as ".cache" or ".local/state").
std::string programFolder(const char* variable, const char* fallback);

}  // namespace tessarune
