// Help > Index: every command of the menu bar with its key and its menu, and the entries
// that match what the user types into the index's filter box.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/commands.h"

namespace tessarune {

struct CommandIndexEntry {
    CommandWord command;
    std::string name;  // as the menu shows it, without its key: "Echo..."
    std::string keys;  // as the menu shows them: "Ctrl+Y, Ctrl+Shift+Z, Ctrl+R"; empty for none
    std::string menu;  // "Edit", or "Effects > Quick Effects" for a submenu's item

    bool operator==(const CommandIndexEntry&) const = default;
};

// Every command item of the menu bar (the Window menu's documents are not in the table),
// ordered by name, then by the menu's place in the bar.
std::span<const CommandIndexEntry> commandIndex();

// The entries of which every word typed is part of the name, the keys or the menu, ignoring
// case; those whose name begins with the whole text typed come first. Nothing typed keeps
// every entry.
std::vector<CommandIndexEntry> filterCommandIndex(std::span<const CommandIndexEntry> entries,
                                                  std::string_view typed);

}  // namespace tessarune
