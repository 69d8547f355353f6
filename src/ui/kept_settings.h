// The settings kept between runs of the window: every effect dialog's last settings, the mix
// and conversion options, and the unit the window starts in. Each record is kept field by
// field under a name; what is read back must lie where the dialog could have put it, else the
// field keeps its start-up value, so that a damaged or hand-edited file changes nothing else.
#pragma once

#include <span>
#include <string_view>

namespace tessarune {

// The names under which the fields are kept, in the order they are read.
std::span<const std::string_view> keptSettingNames();

// Reads the installed store into the records, which hold their start-up values, and shows
// the unit kept for start-up in the main window. Nothing happens without a store.
void loadKeptSettings();
// Writes the records to the installed store.
void saveKeptSettings();

}  // namespace tessarune
