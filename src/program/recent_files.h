// The files last opened or saved in the window, most recent first, as the File menu lists
// them and the next run finds them again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/commands.h"

namespace tessarune {

inline constexpr std::size_t recentFilesLimit = 10;

const std::vector<std::string>& recentFiles();

// Puts path first, once, as an absolute path; the eleventh drops off. The list is kept and
// the menu shown again.
void noteRecentFile(std::string_view path);
// Removes the entry at index, those of files that no longer exist, or all of them.
void forgetRecentFile(std::size_t index);
void forgetMissingRecentFiles();
void clearRecentFiles();

// Opens the file named in chosenPath as File > Open does; once it is open it goes first in
// the list.
void openAndNoteChosenPath();
// The File menu entry of that command: its file opened, or for a file that no longer exists
// the offer to take it off the list.
void openRecentFile(CommandWord entry);
bool isRecentFileEntry(CommandWord command);

// "&1 /home/me/take.wav", each ampersand of the path doubled; "1&0 ..." for the tenth.
std::string recentFileLabel(std::size_t index, std::string_view path);

// The list as the store holds it; paths that cannot be a file's are left out.
void loadRecentFiles();
// The File menu's entries again, each greyed when its file is missing, and the two commands
// that remove entries greyed when they have nothing to remove.
void showRecentFiles();

void resetRecentFiles();

}  // namespace tessarune
