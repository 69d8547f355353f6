/*
 * Builds a folder path from the environment without creating or checking the folder; an unset,
 * empty or relative variable selects the HOME fallback.
 */
#include "platform/user_folders.h"

#include <cstdlib>

namespace tessarune {

std::string programFolder(const char* variable, const char* fallback) {
    if (const char* folder = std::getenv(variable); folder != nullptr && folder[0] == '/') {
        return std::string(folder) + "/tessarune";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/" + fallback + "/tessarune";
}

}  // namespace tessarune
