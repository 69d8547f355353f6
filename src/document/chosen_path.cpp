/*
 * Runs the file choosers and keeps the resulting path in chosenPath, with the offset of its file
 * name beside it. Every path that is accepted passes through the two-argument storeChosenPath,
 * which checks its length and content. Opening and saving differ in the caption a refusal is shown
 * under.
 */
#include "document/chosen_path.h"

#include <string>

#include "document/messages.h"
#include "formats/sound_file.h"
#include "platform/message_boxes.h"

namespace tessarune {

PathText chosenPath{};
std::uint16_t fileNameOffset = 0;

namespace {

// The public functions supply the caption. Because the old path is cleared first, a refusal leaves
// chosenPath empty.
bool storeChosenPath(std::string_view path, std::string_view errorCaption) {
    clearChosenPath();
    // A NUL inside would name another file than the one chosen.
    if (path.size() > maxPathBytes || path.find('\0') != std::string_view::npos) {
        showWarning(messages::pathTooLong, errorCaption);
        return false;
    }
    copyPath(chosenPath, path);
    const char* name = fileNameOfPath(chosenPath.data());
    fileNameOffset = static_cast<std::uint16_t>(name != nullptr ? name - chosenPath.data() : 0);
    return true;
}

// Not every platform chooser adds the default extension to a name typed without one.
std::string withExtension(std::string path, std::string_view extension) {
    // With "wav" as the extension, "take" becomes "take.wav" and "take.flac" stays as it is. The
    // extension is given without its point, and an empty one adds nothing.
    if (!extension.empty() && extensionOf(path).empty()) {
        path.append(".").append(extension);
    }
    return path;
}

std::vector<std::string> chooseExisting(std::string_view title,
                                        std::span<const FileFilter> filters,
                                        std::string_view defaultExtension, bool several) {
    // Emptied before the chooser appears, so that a cancelled one leaves no earlier path behind.
    clearChosenPath();
    FileChooserRequest request;
    request.title = title;
    request.filters = filters;
    request.defaultExtension = defaultExtension;
    request.multiSelect = several;
    return fileChoosers().chooseOpen(request);
}

}  // namespace

bool storeSavePath(std::string_view path) {
    return storeChosenPath(path, messages::errorSavingFile);
}

bool storeChosenPath(std::string_view path) {
    return storeChosenPath(path, messages::errorLoadingFile);
}

bool chooseOpenFile(std::string_view title, std::span<const FileFilter> filters,
                    std::string_view defaultExtension) {
    const std::vector<std::string> chosen =
        chooseExisting(title, filters, defaultExtension, false);
    // An empty list means nothing was chosen, so front is reached only when there is a path. The
    // result is also false when the chosen path is refused.
    return !chosen.empty() && storeChosenPath(chosen.front());
}

std::vector<std::string> chooseOpenFiles(std::string_view title,
                                         std::span<const FileFilter> filters,
                                         std::string_view defaultExtension) {
    // Nothing is stored here: chosenPath stays empty and the caller works from the returned list.
    return chooseExisting(title, filters, defaultExtension, true);
}

bool chooseSaveFile(std::string_view initialPath, std::string_view title,
                    std::span<const FileFilter> filters, std::string_view defaultExtension,
                    bool overwritePrompt) {
    // The proposal is placed in chosenPath itself and stays there when the chooser is cancelled,
    // so callers must go by the return value and not by whether chosenPath is empty.
    copyPath(chosenPath, initialPath);
    FileChooserRequest request;
    request.title = title;
    request.filters = filters;
    request.defaultExtension = defaultExtension;
    request.initialPath = chosenPath.data();
    request.overwritePrompt = overwritePrompt;
    const std::optional<std::string> chosen = fileChoosers().chooseSave(request);
    // The extension is added before the length check, so the check covers the name that will
    // really be written.
    return chosen &&
           storeChosenPath(withExtension(*chosen, defaultExtension), messages::errorSavingFile);
}

void clearChosenPath() {
    chosenPath[0] = '\0';
    fileNameOffset = 0;
}

}  // namespace tessarune
