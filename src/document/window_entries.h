// The Window menu's document entries and the main window's title, kept in step with the
// document table.
#pragma once

namespace tessarune {

// Appends the entry of the current document, which is the one in the last slot.
void appendWindowEntry();
// Deletes every document entry; called before documentCount changes.
void removeWindowEntries();
// Appends the entries of all documents again, in slot order.
void rebuildWindowEntries();
// Makes the entries again when a document became modified or unmodified since its entry was
// made; a modified document's entry shows "*" after its name.
void showModifiedInWindowEntries();

// "name - Tessarune", "name* - Tessarune" while the document is modified, or "Tessarune"
// for a document without a name; "take.flac (FLAC 24-bit) - Tessarune" for a file that is
// not a plain WAV file.
void updateTitle();

void resetWindowEntries();

}  // namespace tessarune
