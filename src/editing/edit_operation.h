// The executor of edits. Front ends build the pending record from the document's selection
// (in frames) and execute it; execution saves what the edit replaces, performs it, journals
// it for undo and marks the document modified.
#pragma once

#include <cstdint>
#include <string>

#include "document/edit_record.h"

namespace tessarune {

// Where front ends build; overwritten by the next one.
extern EditOperation pendingOperation;

void initOperation(std::int8_t opcode, std::int32_t doc, std::int32_t start, std::int32_t count,
                   std::int32_t doc2, std::int32_t start2, std::int32_t count2);

// What came of an edit. A refused one changed nothing, journal included; the caller tells
// the user why.
enum class EditOutcome {
    done,
    nothingToDo,   // no selection, an empty clipboard, an opcode that edits nothing
    partlyLoaded,  // the document is only partly in memory
    outOfMemory,   // no memory for the saved bytes, the growth or the clipboard's conversion
    tooLargeToUndo,  // its saved bytes alone pass the journal's budget; not done unless allowed
    resultTooLarge,  // the document would pass 2 GB of samples
    cancelled,     // the user cancelled it while it ran; the document is as it was
};

// Whether an edit that could not be undone may be done all the same.
enum class BeyondUndo { refuse, allow };

// Front ends, on document doc's selection. Each does nothing when there is nothing to do.
EditOutcome deleteSelection(int doc);
EditOutcome cropToSelection(int doc);
EditOutcome runQuickEffect(int doc, std::int8_t opcode);
EditOutcome runEffect(int doc, std::int8_t opcode, const ParameterBlock& first,
                      const ParameterBlock& second);
EditOutcome insertSilenceAtSelection(int doc, const ParameterBlock& silenceParams);
EditOutcome pasteClipboard(int doc);
// Inserts all of document source at document doc's cursor, as Paste does with no selection;
// the two must share their layout and rate.
EditOutcome insertDocumentAtCursor(int doc, int source);
EditOutcome pasteMixClipboard(int doc);
// Paste Mix of the clipboard upside down; the clipboard is turned back afterwards, in whatever
// layout the mix left it.
EditOutcome pasteSubtractClipboard(int doc);

// Executes pendingOperation. An edit that cannot be done in full (no memory for its saved
// bytes or its growth, or a document only partly in memory) is refused and changes nothing;
// so is one too large to undo, unless allowed, and then pendingOperation can be executed again.
// It runs as long work named after its effect: a cancelled one is put back from its saved
// bytes and leaves the document, its journal and its modified state as they were.
EditOutcome executeOperation(BeyondUndo beyondUndo = BeyondUndo::refuse);
// Executes pendingOperation, refused before as too large to undo, without its undo. A Paste
// Subtract's clipboard is turned upside down around it again, as for the first try.
EditOutcome executeBeyondUndo();

// An edit as it was asked, before it was done: the same request on the same document, with
// the same clipboard and mix options, gives the same bytes again.
struct EditRequest {
    std::int32_t doc = 0;  // where it was done; repeatEdit names its own
    std::int8_t opcode = 0;
    std::int32_t start = 0;
    std::int32_t count = 0;
    std::int32_t start2 = 0;
    std::int32_t count2 = 0;
    ParameterBlock params{};
    ParameterBlock params2{};
    bool subtractsClipboard = false;
    std::string label;  // the label a marker edit gives, the tags a tag edit gives
};

// The request of the latest edit executeOperation did.
const EditRequest& lastDoneEdit();

// Does request again on document doc, beyond undo if it has to be, as it was first done:
// either within the journal's budget or after the user allowed it beyond.
EditOutcome repeatEdit(int doc, const EditRequest& request);

void resetPendingOperation();

}  // namespace tessarune
