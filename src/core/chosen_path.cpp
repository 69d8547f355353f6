/*
 * Keeps the chosen path and the offset of its file name in two globals that change together.
 */
#include "core/chosen_path.h"

#include "core/messages.h"
#include "platform/message_boxes.h"

namespace tessarune {

PathText chosenPath{};
std::uint16_t fileNameOffset = 0;

bool storeChosenPath(std::string_view path) {
    // Cleared before the checks, so a refused path leaves no earlier choice behind for
    // openDocument to read.
    clearChosenPath();
    // A NUL inside would name another file than the one chosen.
    if (path.size() > maxPathBytes || path.find('\0') != std::string_view::npos) {
        showWarning(messages::pathTooLong, messages::errorLoadingFile);
        return false;
    }
    copyPath(chosenPath, path);
    const char* name = fileNameOfPath(chosenPath.data());
    // A null name gives offset 0.
    fileNameOffset = static_cast<std::uint16_t>(name != nullptr ? name - chosenPath.data() : 0);
    return true;
}

void clearChosenPath() {
    chosenPath[0] = '\0';
    fileNameOffset = 0;
}

}  // namespace tessarune
