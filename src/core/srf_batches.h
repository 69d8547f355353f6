// The SRF commands' side of the program: the container chooser's filters and Batch Extract,
// which writes a container's files back out beside it.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "platform/file_choosers.h"

namespace tessarune {

inline constexpr std::array<FileFilter, 2> srfFileFilters{
    {{"SRF file (*.srf)", "*.srf"}, {"All Files (*.*)", "*.*"}}};

// The transfer buffer, through which every file of a container passes.
std::span<std::uint8_t> transferSpace();

// Command 110: asks for a container and whether to extract it beside itself, then does.
void batchExtract();

// Writes the container's files into its own directory and says what went wrong, if anything.
void extractSrf(const char* containerPath);

}  // namespace tessarune
