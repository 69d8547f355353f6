// Texts and captions of the messages the document code shows.
#pragma once

#include <string_view>

namespace tessarune::messages {

// Captions, given to showWarning as its second argument; the texts below are the first.
inline constexpr std::string_view errorLoadingFile = "Error Loading File";
inline constexpr std::string_view memoryError = "Memory Error";

// Also shown for a path that contains a NUL, whatever its length.
inline constexpr std::string_view pathTooLong = "The path is too long.";
// Shown whenever fopen fails on the chosen path, so a file that does not exist gets this text too.
inline constexpr std::string_view cannotOpenForReading =
    "Please check for file sharing violations and other access issues.";
inline constexpr std::string_view notValidWav = "This file is not a valid WAV file.";
inline constexpr std::string_view unsupportedWav =
    "Only PCM WAV files with 8 or 16 bits and one or two channels can be opened.";
inline constexpr std::string_view truncatedWav =
    "The file is shorter than its header says; only the part that exists was loaded.";
inline constexpr std::string_view outOfMemoryForSamples = "Out of memory for samples!";
inline constexpr std::string_view cannotWrite =
    "Could not open file.  Please check for disk space and write-protect issues.";
inline constexpr std::string_view partlyLoadedNotSaved =
    "Only the beginning of this file fitted in memory, so it cannot be saved.";

}  // namespace tessarune::messages
