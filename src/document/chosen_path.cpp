#include "document/chosen_path.h"

#include "document/messages.h"
#include "platform/message_boxes.h"

namespace tessarune {

PathText chosenPath{};
std::uint16_t fileNameOffset = 0;

bool storeChosenPath(std::string_view path) {
    clearChosenPath();
    // A NUL inside would name another file than the one chosen.
    if (path.size() > maxPathBytes || path.find('\0') != std::string_view::npos) {
        showWarning(messages::pathTooLong, messages::errorLoadingFile);
        return false;
    }
    copyPath(chosenPath, path);
    const char* name = fileNameOfPath(chosenPath.data());
    fileNameOffset = static_cast<std::uint16_t>(name != nullptr ? name - chosenPath.data() : 0);
    return true;
}

bool chooseOpenFile(std::string_view title, std::span<const FileFilter> filters,
                    std::string_view defaultExtension) {
    clearChosenPath();
    FileChooserRequest request;
    request.title = title;
    request.filters = filters;
    request.defaultExtension = defaultExtension;
    const std::vector<std::string> chosen = fileChoosers().chooseOpen(request);
    return !chosen.empty() && storeChosenPath(chosen.front());
}

bool chooseSaveFile(std::string_view initialPath, std::string_view title,
                    std::span<const FileFilter> filters, std::string_view defaultExtension,
                    bool overwritePrompt) {
    copyPath(chosenPath, initialPath);
    FileChooserRequest request;
    request.title = title;
    request.filters = filters;
    request.defaultExtension = defaultExtension;
    request.initialPath = chosenPath.data();
    request.overwritePrompt = overwritePrompt;
    const std::optional<std::string> chosen = fileChoosers().chooseSave(request);
    return chosen && storeChosenPath(*chosen);
}

void clearChosenPath() {
    chosenPath[0] = '\0';
    fileNameOffset = 0;
}

}  // namespace tessarune
