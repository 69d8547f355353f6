// The executed edits of all open documents with the bytes each one replaced, so that a
// document's latest edits can be undone and redone. One shared table of journalCapacity
// entries and a budget of saved bytes; past either limit the oldest entries go.
#pragma once

#include <array>
#include <cstdint>

#include "editing/edit_operation.h"

namespace tessarune {

inline constexpr int journalCapacity = 100;
// The saved bytes may take the smaller of this and a quarter of the machine's memory.
inline constexpr std::int64_t journalByteCeiling = 1'073'741'824;

// The budget of saved bytes on a machine of physicalBytes of memory; 0 or less: not known,
// and then the ceiling.
std::int64_t journalBudgetFor(std::int64_t physicalBytes);
// The budget of saved bytes on this machine, read once.
std::int64_t machineJournalBudget();

struct UndoJournal {
    std::array<EditOperation, journalCapacity> journalSlots;  // opcode 0: empty
    std::int32_t entryCount = 0;
    std::int64_t bytesHeld = 0;  // saved bytes of all entries
    std::int64_t byteBudget = machineJournalBudget();
    std::int32_t serialCounter = 0;
    std::int32_t freeSearchStart = 0;
    std::int32_t oldestSearchStart = 0;
};

extern UndoJournal undoJournal;

// Takes over the executed operation (and its saved bytes) and returns its slot, which the
// limits may already have emptied again.
EditOperation& journalOperation(EditOperation&& operation);

void dropUndoneEntries();

// Journals an edit that changed no sample, whose other side operation already holds, swapped
// out of the document: it ends every redo, gives the document a new revision whose peaks stay
// good, and is kept for undo like any edit.
void journalEditWithoutSamples(EditOperation& operation);
// Every entry of document doc goes, done or undone.
void forgetDocument(int doc);
// The document in slot from moved to slot to: its entries follow it.
void moveDocumentEntries(int from, int to);
void clearJournal();

// Take back the document's latest done edit, or repeat its latest undone one, and return the
// entry's firstSerial. Nothing to do, or no memory to do it with (reported), changes nothing
// and returns 0.
std::int32_t undo(int doc);
std::int32_t redo(int doc);
// Whether the document has an edit to take back, or one to repeat.
bool canUndo(int doc);
bool canRedo(int doc);

// Copy range 1 (or range 2) of the document into the entry's saved bytes.
void saveRange(EditOperation& entry);
void saveSecondRange(EditOperation& entry);

void resetUndoJournal();

}  // namespace tessarune
