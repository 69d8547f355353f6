// The executed edits of all open documents with the bytes each one replaced, so that a
// document's latest edits can be undone and redone. One shared table: 25 entries and
// 1,048,576 saved bytes; past either limit the oldest entries go.
#pragma once

#include <array>
#include <cstdint>

#include "editing/edit_operation.h"

namespace tessarune {

inline constexpr int journalCapacity = 25;
inline constexpr std::int32_t journalByteBudget = 1'048'576;

struct UndoJournal {
    std::array<EditOperation, journalCapacity> journalSlots;  // opcode 0: empty
    std::int32_t entryCount = 0;
    std::int32_t bytesHeld = 0;  // saved bytes of all entries
    std::int32_t serialCounter = 0;
    std::int32_t freeSearchStart = 0;
    std::int32_t oldestSearchStart = 0;
};

extern UndoJournal undoJournal;

// Takes over the executed operation (and its saved bytes) and returns its slot, which the
// limits may already have emptied again.
EditOperation& journalOperation(EditOperation&& operation);

void dropUndoneEntries();
// Every entry of document doc goes, done or undone.
void forgetDocument(int doc);
// The document in slot from moved to slot to: its entries follow it.
void moveDocumentEntries(int from, int to);
void clearJournal();

// Take back the document's latest done edit, or repeat its latest undone one. Nothing to
// do, or no memory to do it with (reported), changes nothing.
void undo(int doc);
void redo(int doc);

// Copy range 1 (or range 2) of the document into the entry's saved bytes.
void saveRange(EditOperation& entry);
void saveSecondRange(EditOperation& entry);

void resetUndoJournal();

}  // namespace tessarune
