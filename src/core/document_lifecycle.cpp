/*
 * Opens the file named in chosenPath as a document. A path already in the table is only selected;
 * otherwise a slot is claimed before the file is read, and given back if opening or reading fails.
 * Success and reselection both end by posting refreshAll.
 */
#include "core/document_lifecycle.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/chosen_path.h"
#include "core/command_ids.h"
#include "core/document_files.h"
#include "core/document_table.h"
#include "core/messages.h"
#include "platform/message_boxes.h"

namespace tessarune {

namespace {

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Compares the paths byte for byte, so two spellings of the same file count as different
// documents.
int openIndexOf(const char* path) {
    for (int i = 0; i < documentTable.documentCount; ++i) {
        if (std::strcmp(documentTable.documents[static_cast<std::size_t>(i)].path.data(), path) ==
            0) {
            return i;
        }
    }
    return -1;
}

// Takes the next slot, reset for a document about to be read.
void claimSlot() {
    // The old count is the new index: with three documents open, slot 3 is taken. The caller must
    // have checked that the table is not full.
    const int slot = documentTable.documentCount++;
    selectDocument(slot);
    *documentTable.currentDocument = documentTemplate();
}

// Undoes claimSlot: the slot holds the templates again and the previous document is current.
void giveBackSlot(int previousIndex) {
    *documentTable.currentDocument = documentTemplate();
    *documentTable.currentHeader = headerTemplate;
    --documentTable.documentCount;
    selectDocument(previousIndex);
}

}  // namespace

void openDocument() {
    const int alreadyOpen = openIndexOf(chosenPath.data());
    if (alreadyOpen >= 0) {
        selectDocument(alreadyOpen);
        postCommand(command::refreshAll);
        return;
    }
    if (documentTable.documentCount == maxDocuments) {
        return;
    }

    // Remembered before claimSlot, which makes the new slot current.
    const int previousIndex = documentTable.currentIndex;
    claimSlot();
    // The file is closed on every return below. unique_ptr does not call its deleter on null, so
    // fclose never receives a failed open.
    const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(chosenPath.data(), "rb"));
    if (!file) {
        showWarning(messages::cannotOpenForReading, messages::errorLoadingFile);
        giveBackSlot(previousIndex);
        return;
    }
    if (!readWavFile(file.get())) {
        giveBackSlot(previousIndex);
        return;
    }
    postCommand(command::refreshAll);
}

}  // namespace tessarune
