// The open and save file choosers, owned by the main window.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessarune {

struct FileFilter {
    std::string_view name;     // "WAV file (*.wav)"
    std::string_view pattern;  // "*.wav"
};

struct FileChooserRequest {
    std::string_view title;
    std::span<const FileFilter> filters;
    std::string_view defaultExtension;  // added to a typed name without one
    std::string_view initialPath;       // the name the chooser proposes
    bool multiSelect = false;           // open: several files may be chosen
    bool overwritePrompt = false;       // save: ask before replacing a file
};

class FileChoosers {
public:
    virtual ~FileChoosers() = default;
    // Existing files only; empty when the user cancelled.
    virtual std::vector<std::string> chooseOpen(const FileChooserRequest& request) = 0;
    // A file in an existing folder; nothing when the user cancelled.
    virtual std::optional<std::string> chooseSave(const FileChooserRequest& request) = 0;
    // An existing folder, the chooser starting in initialFolder; nothing when cancelled.
    virtual std::optional<std::string> chooseFolder(std::string_view title,
                                                    std::string_view initialFolder) = 0;
};

void installFileChoosers(FileChoosers* choosers);
FileChoosers& fileChoosers();

}  // namespace tessarune
