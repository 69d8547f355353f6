// The path the user last chose in a file chooser, handed to reading and writing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "document/document_table.h"
#include "platform/file_choosers.h"

namespace tessarune {

extern PathText chosenPath;
// Where the first file name starts within chosenPath, as the open chooser reported it.
extern std::uint16_t fileNameOffset;

// Stores a chosen path. A path longer than the platform's limit is refused with a message
// and leaves chosenPath empty; false then.
bool storeChosenPath(std::string_view path);
// The same for a path to save to; a refusal says so under the caption of saving.
bool storeSavePath(std::string_view path);

void clearChosenPath();

inline constexpr std::array<FileFilter, 2> wavFileFilters{
    {{"WAV file (*.wav)", "*.wav"}, {"All Files (*.*)", "*.*"}}};

// What Open reads: WAV through the own reader, the others through libsndfile.
inline constexpr std::array<FileFilter, 3> soundFileFilters{{
    {"Sound files (*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff *.aifc *.caf *.w64 "
     "*.rf64)",
     "*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff *.aifc *.caf *.w64 *.rf64"},
    {"WAV file (*.wav)", "*.wav"},
    {"All Files (*.*)", "*.*"},
}};

// What Save As writes; the first pattern of a filter is the extension it gives a typed name.
inline constexpr std::array<FileFilter, 5> saveSoundFileFilters{{
    {"WAV file (*.wav)", "*.wav"},
    {"FLAC file (*.flac)", "*.flac"},
    {"Ogg Vorbis file (*.ogg)", "*.ogg *.oga"},
    {"AIFF file (*.aiff)", "*.aiff *.aif"},
    {"All Files (*.*)", "*.*"},
}};

// Shows the open chooser for an existing file; true when one was chosen, its path then in
// chosenPath. chosenPath is empty afterwards otherwise.
bool chooseOpenFile(std::string_view title, std::span<const FileFilter> filters,
                    std::string_view defaultExtension);
// The open chooser for several existing files at once; their paths in the order chosen,
// none when cancelled.
std::vector<std::string> chooseOpenFiles(std::string_view title,
                                         std::span<const FileFilter> filters,
                                         std::string_view defaultExtension);

// Shows the save chooser proposing initialPath; true when a name was chosen, then in
// chosenPath, with defaultExtension added when the name has none.
bool chooseSaveFile(std::string_view initialPath, std::string_view title,
                    std::span<const FileFilter> filters, std::string_view defaultExtension,
                    bool overwritePrompt);

}  // namespace tessarune
