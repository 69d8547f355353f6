/*
 * Tests the searchable list of menu commands, its filter and its agreement with the manual. The
 * index tests read commandIndex() directly and compare whole entries, neighbouring names or
 * filtered results in order. The manual test parses the manual's tables into a set of name and key
 * pairs and looks up each entry there. The last test turns help keys into commands, runs them
 * through the app fixture and counts what the platform was asked to show.
 */
#include "ui/command_index.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "document/command_ids.h"
#include "support/app_test.h"
#include "ui/accelerators.h"

namespace tessarune {
namespace {

// Keeps order and duplicates, so comparing the result with an expected list also checks the
// sorting and repeated names such as the two "Close All" entries.
std::vector<std::string> namesOf(std::span<const CommandIndexEntry> entries) {
    std::vector<std::string> names;
    for (const CommandIndexEntry& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

bool isListed(const CommandIndexEntry& wanted) {
    // The iterator and end() come from two separate calls, so commandIndex() must give access to
    // the same storage each time.
    return std::ranges::find(commandIndex(), wanted) != commandIndex().end();
}

TEST(CommandIndex, ListsEachMenuCommandWithTheKeysAndTheMenuItShows) {
    // Several key combinations are joined by ", ", a command without keys has an empty string, and
    // a submenu is written as a path with " > ". "Close All" appears twice because File and Window
    // have separate commands of that name.
    const CommandIndexEntry cases[] = {
        {command::undo, "Undo", "Ctrl+Z", "Edit"},
        {command::redo, "Redo", "Ctrl+Y, Ctrl+Shift+Z, Ctrl+R", "Edit"},
        {command::echo, "Echo...", "E", "Effects"},
        {command::mute, "Mute", "", "Effects > Quick Effects"},
        {command::closeAll, "Close All", "", "File"},
        {command::windowCloseAll, "Close All", "", "Window"},
        {command::deleteSelection, "Delete", "Del", "Edit"},
        {command::playOrStop, "Play/Stop", "Space", "Play/Record"},
        {command::helpContents, "Contents", "F1", "Help"},
        {command::helpIndex, "Index", "Shift+F1", "Help"},
        {command::convertTo44100Hz16Bit, "Convert to 44100 Hz, 16-bit (CD)", "", "Format"},
    };
    for (const CommandIndexEntry& wanted : cases) {
        SCOPED_TRACE(wanted.name + " in " + wanted.menu);
        EXPECT_TRUE(isListed(wanted));
    }
}

TEST(CommandIndex, IsInTheOrderOfTheNamesWithoutSeparatorsOrSubmenus) {
    const std::vector<std::string> names = namesOf(commandIndex());
    // Without this check the loops below would pass on an empty index.
    ASSERT_FALSE(names.empty());
    for (std::size_t i = 1; i < names.size(); ++i) {
        // Equal neighbours are allowed, as the two "Close All" entries need.
        EXPECT_LE(strcasecmp(names[i - 1].c_str(), names[i].c_str()), 0) << names[i];
    }
    for (const CommandIndexEntry& entry : commandIndex()) {
        EXPECT_FALSE(entry.name.empty());
        // A tab in a name would mean that the key text had been left attached to it.
        EXPECT_EQ(entry.name.find('\t'), std::string::npos) << entry.name;
        EXPECT_NE(entry.name, "Quick Effects");
        EXPECT_NE(entry.command, 0u) << entry.name;
    }
}

TEST(CommandIndex, KeepsTheEntriesMatchingEveryWordTypedNameStartsFirst) {
    struct Case {
        const char* typed;
        std::vector<std::string> names;
    };
    // Words may match the name, the keys or the menu, each on its own: "effects swap" finds one
    // word in the menu and one in the name. "stop" puts "Stop" before "Play/Stop" against
    // alphabetical order, because a name that starts with the word goes first.
    const Case cases[] = {
        {"echo", {"Echo..."}},
        {"ECHO", {"Echo..."}},
        {"  zoom   fit ", {"Zoom to Fit"}},
        {"mix", {"Mix Options...", "Mix Waveform", "Paste Mix"}},
        {"stop", {"Stop", "Play/Stop"}},
        {"ctrl+z", {"Undo"}},
        {"f1", {"Contents", "Index"}},
        {"quick fade", {"Quick Fade In", "Quick Fade Out"}},
        {"effects swap", {"Swap Channels"}},
        {"help", {"About Tessarune", "Contents", "Index"}},
        {"close", {"Close", "Close All", "Close All"}},
        {"xyz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(namesOf(filterCommandIndex(commandIndex(), c.typed)), c.names);
    }
    // Empty text filters nothing out and leaves the order as it was.
    EXPECT_EQ(filterCommandIndex(commandIndex(), ""),
              std::vector(commandIndex().begin(), commandIndex().end()));
    // Names cannot tell the two "Close All" entries apart, so the menu shows that the Window one
    // comes last.
    EXPECT_EQ(filterCommandIndex(commandIndex(), "close")[2].menu, "Window");
}

// The rows of the manual's tables: the first two cells of every line that begins with '|'.
std::set<std::pair<std::string, std::string>> manualRows() {
    std::ifstream file(TESSARUNE_MANUAL);
    EXPECT_TRUE(file) << TESSARUNE_MANUAL;
    const auto trim = [](std::string text) {
        const std::size_t first = text.find_first_not_of(' ');
        const std::size_t last = text.find_last_not_of(' ');
        // Text made only of spaces has no first character to keep and becomes empty; "  Undo " has
        // first 2 and last 5, giving four characters.
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    };
    std::set<std::pair<std::string, std::string>> rows;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.starts_with('|')) {
            continue;
        }
        // Dropping the leading bar makes the first read return the first cell instead of an empty
        // one: "| Undo | Ctrl+Z |" yields " Undo " and " Ctrl+Z ".
        std::istringstream cells(line.substr(1));
        std::string name;
        std::string keys;
        std::getline(cells, name, '|');
        std::getline(cells, keys, '|');
        rows.emplace(trim(name), trim(keys));
    }
    return rows;
}

TEST(Manual, DescribesEveryMenuCommandWithItsKeys) {
    const std::set<std::pair<std::string, std::string>> rows = manualRows();
    for (const CommandIndexEntry& entry : commandIndex()) {
        // The check runs one way only: extra rows, such as table headings, do no harm, and one row
        // serves entries with the same name and keys.
        EXPECT_TRUE(rows.contains({entry.name, entry.keys}))
            << "no row \"| " << entry.name << " | " << entry.keys << " |\" in the manual";
    }
}

class HelpKeys : public testing::AppTest {};

// F1 and Shift+F1 open the manual and the index, as their menu items do; no message.
TEST_F(HelpKeys, F1OpensTheManualAndShiftF1TheCommandIndex) {
    const std::optional<CommandWord> contents = acceleratorCommand({keyOf(Key::f1)});
    const std::optional<CommandWord> index = acceleratorCommand({keyOf(Key::f1), true});
    // Both lookups must succeed before the optionals are dereferenced below.
    ASSERT_TRUE(contents && index);
    run(*contents);
    EXPECT_EQ(platform.help.manualShown, 1);
    run(*index);
    EXPECT_EQ(platform.help.commandIndexShown, 1);
    EXPECT_TRUE(platform.messages.empty());
}

}  // namespace
}  // namespace tessarune
