/*
 * Carries a change of tags through the same steps as other edits. editTags joins the texts into
 * the label of pendingOperation and calls executeOperation; performTagEdit splits that label
 * again, builds the new chunk list beside the old one and swaps the two. As the list is built
 * first, running out of memory there leaves the document as it was.
 */
#include "editing/tag_edits.h"

#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "document/document_table.h"
#include "editing/undo_journal.h"

namespace tessarune {

EditOutcome editTags(int doc, const InfoTags& tags) {
    initOperation(opEditTags, doc, 0, 0, doc, 0, 0);
    try {
        pendingOperation.markerLabel = joinInfoTags(tags);
    } catch (const std::bad_alloc&) {
        return EditOutcome::outOfMemory;
    }
    return executeOperation();
}

EditOutcome performTagEdit(EditOperation& operation) {
    AudioDocument& document = documentTable.documents[static_cast<std::size_t>(operation.doc)];
    try {
        const std::optional<InfoTags> tags = splitInfoTags(operation.markerLabel);
        if (!tags) {
            return EditOutcome::nothingToDo;
        }
        std::optional<std::vector<KeptChunk>> after = chunksWithTags(document.keptChunks, *tags);
        if (!after) {
            return EditOutcome::nothingToDo;
        }
        operation.savedChunks = std::make_unique<std::vector<KeptChunk>>(std::move(*after));
    } catch (const std::bad_alloc&) {
        return EditOutcome::outOfMemory;
    }
    // The entry keeps the chunks of the other side: before the edit, once it is done.
    std::swap(document.keptChunks, *operation.savedChunks);
    // Comes last, since it moves operation into the journal, savedChunks with it.
    journalEditWithoutSamples(operation);
    return EditOutcome::done;
}

}  // namespace tessarune
