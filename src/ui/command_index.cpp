/*
 * Flattens the nested menu table into one sorted list and filters such a list by typed text.
 * commandIndex builds the list on its first call through buildIndex, which hands each menu to
 * addEntries. filterCommandIndex keeps no state: it works on the entries passed to it and returns
 * copies of the matches in two groups, each in the incoming order.
 */
#include "ui/command_index.h"

#include <algorithm>
#include <cctype>

#include "ui/menu_table.h"

namespace tessarune {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, and a plain char above 127 can be negative.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

void addEntries(std::span<const MenuItem> items, const std::string& menu,
                std::vector<CommandIndexEntry>& entries) {
    for (const MenuItem& item : items) {
        switch (item.kind) {
            // The recent files change as files are opened; they are no commands to look up.
            case MenuItem::Kind::separator:
            case MenuItem::Kind::recentFiles:
                break;
            case MenuItem::Kind::submenu:
                // Recurses with the path so far, so deeper nesting adds one more " > " part for
                // each level.
                addEntries(item.submenu, menu + " > " + std::string(item.text), entries);
                break;
            case MenuItem::Kind::command: {
                // A tab parts the name from the keys: "Undo\tCtrl+Z" gives "Undo" and "Ctrl+Z".
                // Without one, tab is npos and substr(0, npos) is the whole text; the keys need
                // their own case, since npos + 1 wraps to 0 and would repeat the name.
                const std::size_t tab = item.text.find('\t');
                const std::string_view name = item.text.substr(0, tab);
                const std::string_view keys =
                    tab == std::string_view::npos ? std::string_view{} : item.text.substr(tab + 1);
                entries.push_back({item.command, std::string(name), std::string(keys), menu});
                break;
            }
        }
    }
}

std::vector<CommandIndexEntry> buildIndex() {
    std::vector<CommandIndexEntry> entries;
    for (const Menu& menu : menuBar()) {
        addEntries(menu.items, std::string(menu.title), entries);
    }
    // Stable: the same name in two menus keeps the menus' order.
    std::ranges::stable_sort(entries, {}, [](const CommandIndexEntry& entry) {
        return lowerCase(entry.name);
    });
    return entries;
}

std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) {
                words.push_back(lowerCase(word));
                word.clear();
            }
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        words.push_back(lowerCase(word));
    }
    return words;
}

bool matchesEveryWord(const CommandIndexEntry& entry, std::span<const std::string> words) {
    // The line breaks stop a match from running across two fields, as a word from wordsOf holds no
    // whitespace. With no words all_of is true, so the entry stays.
    const std::string searched = lowerCase(entry.name + '\n' + entry.keys + '\n' + entry.menu);
    return std::ranges::all_of(
        words, [&searched](const std::string& word) { return searched.find(word) != std::string::npos; });
}

std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::span<const CommandIndexEntry> commandIndex() {
    // Built once; the returned span views this vector, which lives until the program exits.
    static const std::vector<CommandIndexEntry> index = buildIndex();
    return index;
}

std::vector<CommandIndexEntry> filterCommandIndex(std::span<const CommandIndexEntry> entries,
                                                  std::string_view typed) {
    const std::vector<std::string> words = wordsOf(typed);
    // Unlike words, start keeps its inner spaces: "save as" puts "Save As..." in the first group,
    // while "as save" still matches it but leaves it in the second. An empty start begins every
    // name, so blank input keeps the given order.
    const std::string start = lowerCase(trimmed(typed));
    std::vector<CommandIndexEntry> nameStarts;
    std::vector<CommandIndexEntry> others;
    for (const CommandIndexEntry& entry : entries) {
        if (!matchesEveryWord(entry, words)) {
            continue;
        }
        (lowerCase(entry.name).starts_with(start) ? nameStarts : others).push_back(entry);
    }
    nameStarts.insert(nameStarts.end(), others.begin(), others.end());
    return nameStarts;
}

}  // namespace tessarune
