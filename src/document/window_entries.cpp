#include "document/window_entries.h"

#include "document/command_ids.h"
#include "document/document_table.h"
#include "document/text_buffer.h"
#include "platform/main_window.h"

namespace tessarune {

namespace {

// The fixed items "Close All" and a separator come first.
constexpr int firstEntryPosition = 2;

const char* currentFileName() {
    const char* name = fileNameOfPath(documentTable.currentDocument->path.data());
    return name != nullptr ? name : "";
}

void appendEntry(int number) {
    const std::string_view name = currentFileName();
    // "50 - " at most beside the name.
    mainWindow().appendWindowMenuItem(
        command::firstDocument + static_cast<CommandWord>(number) - 1,
        formatText("%d - %.*s", number, nameRoom(name, 5), name.data()));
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

void updateTitle() {
    const std::string_view name = currentFileName();
    constexpr std::string_view suffix = " - Tessarune";
    mainWindow().setTitle(
        name.empty() ? std::string_view("Tessarune")
                     : formatText("%.*s%s", nameRoom(name, suffix.size()), name.data(),
                                  suffix.data()));
}

}  // namespace tessarune
