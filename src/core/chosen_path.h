// The path the user last chose in a file chooser, handed to reading and writing.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/document_table.h"

namespace tessarune {

extern PathText chosenPath;
// Where the first file name starts within chosenPath, as the open chooser reported it.
extern std::uint16_t fileNameOffset;

// Stores a chosen path. A path longer than the platform's limit is refused with a message
// and leaves chosenPath empty; false then.
bool storeChosenPath(std::string_view path);

void clearChosenPath();

}  // namespace tessarune
