// Searching a list's entries by their first letters, as typing into a drop-down list does.
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace tessarune {

inline bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// The first entry after startAfter that begins with prefix, going on from the top after the
// last one; -1 when none does. entryAt(i) gives entry i as text.
template <typename EntryAt>
int findEntryWithPrefix(int count, int startAfter, std::string_view prefix, EntryAt entryAt) {
    for (int step = 1; step <= count; ++step) {
        const int index = ((startAfter + step) % count + count) % count;
        if (startsWithIgnoringCase(entryAt(index), prefix)) {
            return index;
        }
    }
    return -1;
}

}  // namespace tessarune
