// The SRF commands' side of the program, shared by the window and the batch tool: the
// container chooser's filters, Batch Extract, and packing and listing with their messages.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/srf_container.h"
#include "platform/file_choosers.h"

namespace tessarune {

inline constexpr std::array<FileFilter, 2> srfFileFilters{
    {{"SRF file (*.srf)", "*.srf"}, {"All Files (*.*)", "*.*"}}};

// The transfer buffer, through which every file of a container passes.
std::span<std::uint8_t> transferSpace();

// Command 110: asks for a container and whether to extract it beside itself, then does.
void batchExtract();

// Writes the container's files into directory and says what went wrong, if anything; true
// when every entry was extracted.
bool extractSrf(const char* containerPath, const std::string& directory);

// Writes a container of the files and says what could not be stored.
SrfPackResult packSrf(const char* containerPath, std::span<const std::string> files,
                      bool includeHeights);

// The container's header and directory; nothing, after a message, when it cannot be opened
// or is not consistent.
std::optional<SrfDirectory> loadSrfDirectory(const char* containerPath);

struct SrfEntryListing {
    std::vector<SrfEntry> entries;
    bool complete = true;  // false: some entries reach past the container's end
};

// The entries that lie within the container, as extraction finds them; nothing, after a
// message, when it cannot be opened or its directory cannot be read. Entries past its end
// are left out, and a message says so.
std::optional<SrfEntryListing> listSrfEntries(const char* containerPath);

}  // namespace tessarune
