/*
 * Keeps finished edits in a fixed set of slots so that they can be undone and redone. The sign of
 * an entry's opcode is its state: negative is done, positive is undone, 0 is a free slot. undo and
 * redo take the document's entry of the right state with the greatest serial, exchange what it
 * holds with the document and flip the sign, so one entry serves both directions. bytesHeld has to
 * follow the size of the saved blocks, because journalOperation evicts the oldest entries by it.
 */
#include "editing/undo_journal.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "document/command_ids.h"
#include "document/document_table.h"
#include "document/messages.h"
#include "document/peak_cache.h"
#include "editing/structural_edits.h"
#include "formats/format_list.h"
#include "platform/commands.h"
#include "platform/message_boxes.h"
#include "platform/progress.h"

namespace tessarune {

// A quarter of the memory, up to the ceiling: 4 GiB gives 1 GiB if the ceiling allows that much.
// An unknown size, given as 0 or less, gets the ceiling itself.
std::int64_t journalBudgetFor(std::int64_t physicalBytes) {
    if (physicalBytes <= 0) {
        return journalByteCeiling;
    }
    return std::min(journalByteCeiling, physicalBytes / 4);
}

// Worked out once, on the first call. sysconf gives -1 for a value it cannot tell, which is passed
// on as 0 and so leads to the ceiling.
std::int64_t machineJournalBudget() {
    static const std::int64_t budget = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGE_SIZE);
        return journalBudgetFor(pages > 0 && pageSize > 0 ? std::int64_t{pages} * pageSize : 0);
    }();
    return budget;
}

UndoJournal undoJournal;

namespace {

AudioDocument& documentAt(int doc) { return documentTable.documents[static_cast<std::size_t>(doc)]; }
std::int32_t blockAlignOf(int doc) {
    return documentTable.headers[static_cast<std::size_t>(doc)].blockAlign;
}

EditOperation& slotAt(int index) {
    return undoJournal.journalSlots[static_cast<std::size_t>(index)];
}

bool isOccupied(const EditOperation& entry) { return entry.opcode != 0; }

EditOperation& findFreeSlot() {
    // Goes once round all slots from the remembered one. That start is only a hint, so it need not
    // be corrected when entries are released or moved.
    for (int step = 0; step < journalCapacity; ++step) {
        const int index = (undoJournal.freeSearchStart + step) % journalCapacity;
        if (!isOccupied(slotAt(index))) {
            undoJournal.freeSearchStart = index;
            return slotAt(index);
        }
    }
    // journalOperation evicts first, so a free slot always exists.
    return slotAt(undoJournal.freeSearchStart);
}

// Looks at all slots, since their order says nothing of age; the serial does. With no entry at all
// it gives slot 0, so the caller must know that there is one.
EditOperation& findOldestEntry() {
    int oldest = -1;
    for (int step = 0; step < journalCapacity; ++step) {
        const int index = (undoJournal.oldestSearchStart + step) % journalCapacity;
        if (isOccupied(slotAt(index)) &&
            (oldest < 0 || slotAt(index).serial < slotAt(oldest).serial)) {
            oldest = index;
        }
    }
    undoJournal.oldestSearchStart = oldest < 0 ? 0 : oldest;
    return slotAt(undoJournal.oldestSearchStart);
}

// The entry must be occupied, for entryCount drops with each call. The bytes are taken off while
// the block still has its capacity, and the reset then marks the slot as free.
void releaseEntry(EditOperation& entry) {
    if (entry.ownsSavedData == 1 && entry.savedData.hasBuffer()) {
        undoJournal.bytesHeld -= entry.savedData.capacity();
    }
    entry.savedData.release();
    entry = EditOperation{};
    --undoJournal.entryCount;
}

void evictOldest() { releaseEntry(findOldestEntry()); }

// The document's done (sign -1) or undone (sign +1) entry with the greatest serial.
EditOperation* latestEntry(int doc, int sign) {
    EditOperation* latest = nullptr;
    for (EditOperation& entry : undoJournal.journalSlots) {
        const bool matches = sign < 0 ? entry.opcode < 0 : entry.opcode > 0;
        if (matches && entry.doc == doc && (latest == nullptr || entry.serial > latest->serial)) {
            latest = &entry;
        }
    }
    return latest;
}

// An undo or redo counts as the newest event, which keeps redo in order. With A at serial 1 and B
// at 2, undoing B makes it 3 and undoing A makes it 4; redo then takes A, the greater, before B.
void renewSerial(EditOperation& entry) {
    entry.serial = ++undoJournal.serialCounter;
    entry.ownsSavedData = 1;
}

// A block for bytes saved bytes, none for zero; false when it cannot be had.
bool allocateSaved(SampleBlock& block, std::int64_t bytes) {
    // allocate takes a 32-bit size, so larger ones are refused before the cast.
    return bytes == 0 || (bytes <= std::numeric_limits<std::int32_t>::max() &&
                          block.allocate(static_cast<std::int32_t>(bytes)));
}

void copyFromDocument(SampleBlock& saved, int doc, std::int32_t start, std::int32_t count) {
    // allocateSaved leaves the block without a buffer for zero bytes, so an empty range ends here.
    if (!saved.hasBuffer() || count <= 0) {
        return;
    }
    const std::int32_t ba = blockAlignOf(doc);
    moveBytesShowingWork(saved.data(),
                         documentAt(doc).samples.data() + std::int64_t{start} * ba,
                         static_cast<std::size_t>(count) * static_cast<std::size_t>(ba));
}

// The markers come back exactly as they were before the edit, or after it.
void exchangeMarkers(EditOperation& entry) {
    if (entry.savedMarkers) {
        std::swap(documentAt(entry.doc).markers, *entry.savedMarkers);
    }
}

bool isConversion(const EditOperation& entry) { return entry.savedFormat != nullptr; }

// A conversion's entry holds the whole document of its other side: samples, format, positions
// and markers, exchanged with the document's own. Nothing to allocate, so nothing can fail.
void exchangeDocument(EditOperation& entry) {
    AudioDocument& document = documentAt(entry.doc);
    WavHeader& header = documentTable.headers[static_cast<std::size_t>(entry.doc)];
    DocumentFormat& other = *entry.savedFormat;
    // Taken before the fields below are overwritten, for it becomes the entry's other side.
    const DocumentFormat current{header, document.dataBytes, document.selStart, document.selEnd,
                                 document.selLength, document.viewStart};
    const std::int64_t heldBefore = entry.savedData.capacity();
    std::swap(document.samples, entry.savedData);
    // Counted by capacity, since that is what releaseEntry will take off again.
    undoJournal.bytesHeld += entry.savedData.capacity() - heldBefore;
    header = other.header;
    document.blockAlign = header.blockAlign;
    document.formatIndex = static_cast<std::int8_t>(formatIndexOf(header));
    document.dataBytes = other.dataBytes;
    document.selStart = other.selStart;
    document.selEnd = other.selEnd;
    document.selLength = other.selLength;
    document.viewStart = other.viewStart;
    other = current;
    exchangeMarkers(entry);
    // Needs the new header and dataBytes in place, as it works out the frame count from them.
    refreshAfterResize(entry.doc);
}

// Undo (sign +1) or redo (sign -1) of a conversion; the document's revision says which
// samples it holds, so a peak cache of the other side is dropped when next read.
void exchangeConversion(EditOperation& entry, int sign) {
    exchangeDocument(entry);
    renewSerial(entry);
    entry.opcode = static_cast<std::int8_t>(sign * opConvertFormat);
    returnToRevision(documentAt(entry.doc), sign > 0 ? entry.revisionBefore : entry.revisionAfter);
    postCommand(command::refreshAll);
}

bool isMarkerEdit(const EditOperation& entry) {
    return entry.opcode == opEditMarkers || entry.opcode == -opEditMarkers;
}

bool isTagEdit(const EditOperation& entry) {
    return entry.opcode == opEditTags || entry.opcode == -opEditTags;
}

bool isMetadataEdit(const EditOperation& entry) { return isMarkerEdit(entry) || isTagEdit(entry); }

// Undo (sign +1) or redo (sign -1) of a marker or tag edit: only the markers, or the kept
// chunks that hold the tags, change.
void exchangeMarkerEdit(EditOperation& entry, int sign) {
    exchangeMarkers(entry);
    if (entry.savedChunks) {
        std::swap(documentAt(entry.doc).keptChunks, *entry.savedChunks);
    }
    renewSerial(entry);
    // isTagEdit still reads the old opcode here; it accepts both signs, so the kind of edit
    // survives the flip.
    entry.opcode = static_cast<std::int8_t>(sign * (isTagEdit(entry) ? opEditTags : opEditMarkers));
    AudioDocument& document = documentAt(entry.doc);
    const std::uint64_t revisionLeft = document.revision;
    returnToRevision(document, sign > 0 ? entry.revisionBefore : entry.revisionAfter);
    // No frames replaced by no frames: the revision changes while the samples stay the same.
    noteSamplesReplaced(document, revisionLeft, 0, 0, 0);
    postCommand(command::refreshAll);
}

void refuseForMemory() { showWarning(messages::outOfMemoryForSamples, messages::memoryError); }

}  // namespace

// Adds nothing to bytesHeld, so the entry's saved bytes must be counted before the call. undo and
// redo later renew serial but not firstSerial, which therefore goes on naming the edit and is what
// they return. The slot returned may have been emptied again by the eviction at the end.
EditOperation& journalOperation(EditOperation&& operation) {
    if (undoJournal.entryCount >= journalCapacity) {
        evictOldest();
    }
    EditOperation& entry = findFreeSlot();
    entry = std::move(operation);
    entry.serial = ++undoJournal.serialCounter;
    entry.firstSerial = entry.serial;
    ++undoJournal.entryCount;
    // The new entry is the youngest, so it goes last: an edit whose saved bytes alone pass
    // the budget empties the journal and cannot be undone.
    while (undoJournal.bytesHeld > undoJournal.byteBudget) {
        evictOldest();
    }
    return entry;
}

// The loop asks for no document, so the undone entries of every document go, and with them what
// could be redone.
void dropUndoneEntries() {
    if (undoJournal.entryCount == 0) {
        return;
    }
    for (EditOperation& entry : undoJournal.journalSlots) {
        if (entry.opcode > 0) {
            releaseEntry(entry);
        }
    }
}

void forgetDocument(int doc) {
    if (undoJournal.entryCount == 0) {
        return;
    }
    for (EditOperation& entry : undoJournal.journalSlots) {
        if (isOccupied(entry) && (entry.doc == doc || entry.doc2 == doc)) {
            releaseEntry(entry);
        }
    }
    // The remaining entries move up, in slot order.
    std::size_t next = 0;
    for (EditOperation& entry : undoJournal.journalSlots) {
        if (isOccupied(entry)) {
            // An entry already in its place is left alone, since the reset after the move would
            // wipe it out. Slots A, free, B become A, B, free.
            if (&entry != &undoJournal.journalSlots[next]) {
                undoJournal.journalSlots[next] = std::move(entry);
                entry = EditOperation{};
            }
            ++next;
        }
    }
}

void moveDocumentEntries(int from, int to) {
    for (EditOperation& entry : undoJournal.journalSlots) {
        if (isOccupied(entry) && entry.doc == from) {
            entry.doc = to;
            entry.doc2 = to;
        }
    }
}

void clearJournal() {
    for (EditOperation& entry : undoJournal.journalSlots) {
        if (isOccupied(entry)) {
            releaseEntry(entry);
        }
    }
    undoJournal.entryCount = 0;
}

std::int32_t undo(int doc) {
    if (undoJournal.entryCount == 0) {
        return 0;
    }
    // Moving a long tail takes a while; it cannot stop halfway.
    const LongWork work("Undo", Cancelling::impossible);
    EditOperation* found = latestEntry(doc, -1);
    if (found == nullptr) {
        return 0;
    }
    EditOperation& entry = *found;
    if (isConversion(entry)) {
        exchangeConversion(entry, +1);
        return entry.firstSerial;
    }
    if (isMetadataEdit(entry)) {
        exchangeMarkerEdit(entry, +1);
        return entry.firstSerial;
    }
    const std::int32_t ba = blockAlignOf(doc);
    // count2 frames stand in the document now and count frames come back: undoing a paste of 50
    // frames over 20 saves the 50 and inserts the 20.
    const std::int64_t resultBytes = std::int64_t{ba} * entry.count2;
    const std::int64_t earlierBytes = std::int64_t{ba} * entry.count;
    SampleBlock result;
    // Both blocks are made ready before any frame moves, so a refusal leaves the frames and the
    // entry as they were and the undo can be tried again. It is also why the result of insertBytes
    // can be ignored below.
    if (!allocateSaved(result, resultBytes) ||
        !reserveSamples(doc, documentAt(doc).dataBytes - resultBytes + earlierBytes)) {
        refuseForMemory();
        return 0;
    }

    // The earlier frames have to leave the entry first, because saveSecondRange writes into
    // entry.savedData.
    SampleBlock earlier = std::move(entry.savedData);
    entry.savedData = std::move(result);
    // The helpers for the second range read doc2, start2 and count2, so these are pointed at the
    // place of the edit itself.
    entry.doc2 = entry.doc;
    entry.start2 = entry.start;
    if (resultBytes > 0) {
        saveSecondRange(entry);
        removeSecondRange(entry);
    }
    (void)insertBytes(entry, earlier.data(), entry.count);
    exchangeMarkers(entry);
    // Tells redo whether there are result frames to put back: opReplace has them in savedData,
    // opDelete has none.
    entry.opcode = resultBytes > 0 ? opReplace : opDelete;
    undoJournal.bytesHeld += resultBytes - earlierBytes;
    renewSerial(entry);
    const std::uint64_t revisionUndone = documentAt(doc).revision;
    returnToRevision(documentAt(doc), entry.revisionBefore);
    noteSamplesReplaced(documentAt(doc), revisionUndone, entry.start, entry.count2, entry.count);
    postCommand(command::refreshAll);
    return entry.firstSerial;
}

std::int32_t redo(int doc) {
    if (undoJournal.entryCount == 0) {
        return 0;
    }
    const LongWork work("Redo", Cancelling::impossible);
    EditOperation* found = latestEntry(doc, +1);
    if (found == nullptr) {
        return 0;
    }
    EditOperation& entry = *found;
    if (isConversion(entry)) {
        exchangeConversion(entry, -1);
        return entry.firstSerial;
    }
    if (isMetadataEdit(entry)) {
        exchangeMarkerEdit(entry, -1);
        return entry.firstSerial;
    }
    const std::int32_t ba = blockAlignOf(doc);
    const std::int64_t earlierBytes = std::int64_t{ba} * entry.count;
    // Mirrors undo: count frames stand in the document now, and count2 frames come back if the
    // entry holds them.
    const bool putsResultBack = entry.opcode == opReplace;
    const std::int64_t resultBytes = putsResultBack ? std::int64_t{ba} * entry.count2 : 0;
    SampleBlock earlier;
    if (!allocateSaved(earlier, earlierBytes) ||
        !reserveSamples(doc, documentAt(doc).dataBytes - earlierBytes + resultBytes)) {
        refuseForMemory();
        return 0;
    }

    SampleBlock result = std::move(entry.savedData);
    entry.savedData = std::move(earlier);
    // The frames are copied into the entry before they are removed; the other way round, whatever
    // followed them would be saved instead.
    saveRange(entry);
    removeRange(entry);
    if (putsResultBack) {
        (void)insertBytes(entry, result.data(), entry.count2);
    } else {
        entry.count2 = 0;
    }
    exchangeMarkers(entry);
    undoJournal.bytesHeld += earlierBytes - resultBytes;
    renewSerial(entry);
    // One kind is enough for a redone sample edit, since undo goes by the sign, count and count2
    // from here on.
    entry.opcode = -opReplace;
    const std::uint64_t revisionRedone = documentAt(doc).revision;
    returnToRevision(documentAt(doc), entry.revisionAfter);
    noteSamplesReplaced(documentAt(doc), revisionRedone, entry.start, entry.count, entry.count2);
    postCommand(command::refreshAll);
    return entry.firstSerial;
}

bool canUndo(int doc) { return latestEntry(doc, -1) != nullptr; }

bool canRedo(int doc) { return latestEntry(doc, +1) != nullptr; }

// savedData must already have room for count frames, since nothing is allocated here.
void saveRange(EditOperation& entry) {
    copyFromDocument(entry.savedData, entry.doc, entry.start, entry.count);
}

void saveSecondRange(EditOperation& entry) {
    copyFromDocument(entry.savedData, entry.doc2, entry.start2, entry.count2);
}

// The fresh value also puts the serial counter, the search starts and the byte budget back to
// their defaults.
void resetUndoJournal() {
    clearJournal();
    undoJournal = UndoJournal{};
}

// The caller has already swapped the new markers or chunks in. markChanged stands between the two
// readings of the revision, so that the entry knows the one to return to on either side.
void journalEditWithoutSamples(EditOperation& operation) {
    AudioDocument& document = documentTable.documents[static_cast<std::size_t>(operation.doc)];
    dropUndoneEntries();
    operation.ownsSavedData = 1;
    operation.revisionBefore = document.revision;
    markChanged(document);
    operation.revisionAfter = document.revision;
    noteSamplesReplaced(document, operation.revisionBefore, 0, 0, 0);
    EditOperation& entry = journalOperation(std::move(operation));
    // Negative marks the edit as done, which is what undo looks for. In a slot emptied by eviction
    // 0 stays 0, and the slot stays free.
    entry.opcode = static_cast<std::int8_t>(-entry.opcode);
}

}  // namespace tessarune
