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

// "name - Tessarune", or "Tessarune" for a document without a name.
void updateTitle();

}  // namespace tessarune
