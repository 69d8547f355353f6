#include "document/window_entries.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "document/command_ids.h"
#include "document/document_table.h"
#include "document/text_buffer.h"
#include "platform/main_window.h"

namespace tessarune {

namespace {

// The fixed items "Close All" and a separator come first.
constexpr int firstEntryPosition = 2;

// Whether each entry was made showing its document as modified: a menu item's text cannot
// be read back.
std::array<bool, maxDocuments> entryShowsModified{};

const char* currentFileName() {
    const char* name = fileNameOfPath(documentTable.currentDocument->path.data());
    return name != nullptr ? name : "";
}

std::string_view modifiedMark() {
    return documentTable.currentDocument->modified ? "*" : "";
}

// " (FLAC 24-bit)" for a file that is not a plain WAV file, so that the user sees what Save
// would not write back.
std::string sourceInTitle() {
    const char* source = documentTable.currentDocument->sourceFormat.data();
    return source[0] == '\0' ? std::string() : " (" + std::string(source) + ")";
}

void appendEntry(int number) {
    const std::string_view name = currentFileName();
    const std::string_view mark = modifiedMark();
    entryShowsModified[static_cast<std::size_t>(number - 1)] = !mark.empty();
    // "50 - " at most beside the name and its mark.
    mainWindow().appendWindowMenuItem(
        command::firstDocument + static_cast<CommandWord>(number) - 1,
        formatText("%d - %.*s%s", number, nameRoom(name, 5 + mark.size()), name.data(),
                   mark.data()));
}

bool entriesShowModifiedFlags() {
    for (int i = 0; i < documentTable.documentCount; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        if (entryShowsModified[slot] != documentTable.documents[slot].modified) {
            return false;
        }
    }
    return true;
}

}  // namespace

void appendWindowEntry() {
    appendEntry(documentTable.documentCount);
    mainWindow().redrawMenuBar();
}

void removeWindowEntries() {
    for (int i = 0; i < documentTable.documentCount; ++i) {
        mainWindow().deleteWindowMenuItem(firstEntryPosition);
    }
}

void rebuildWindowEntries() {
    const int current = documentTable.currentIndex;
    for (int i = 0; i < documentTable.documentCount; ++i) {
        selectDocument(i);
        appendEntry(i + 1);
    }
    mainWindow().redrawMenuBar();
    selectDocument(current);
}

void showModifiedInWindowEntries() {
    if (!entriesShowModifiedFlags()) {
        removeWindowEntries();
        rebuildWindowEntries();
    }
}

void updateTitle() {
    const std::string_view name = currentFileName();
    const std::string_view mark = modifiedMark();
    constexpr std::string_view suffix = " - Tessarune";
    const std::string source = sourceInTitle();
    mainWindow().setTitle(
        name.empty() ? std::string_view("Tessarune")
                     : formatText("%.*s%s%s%s",
                                  nameRoom(name, mark.size() + source.size() + suffix.size()),
                                  name.data(), mark.data(), source.data(), suffix.data()));
}

void resetWindowEntries() {
    entryShowsModified.fill(false);
}

}  // namespace tessarune
