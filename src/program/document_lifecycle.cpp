#include "program/document_lifecycle.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "document/chosen_path.h"
#include "document/command_ids.h"
#include "document/document_table.h"
#include "document/messages.h"
#include "document/text_buffer.h"
#include "document/window_entries.h"
#include "editing/undo_journal.h"
#include "formats/format_list.h"
#include "formats/sound_file.h"
#include "program/crash_recovery.h"
#include "program/document_files.h"
#include "program/named_messages.h"
#include "program/recent_files.h"
#include "view/zoom.h"

namespace tessarune {

std::int32_t untitledCounter = 0;

namespace {

// One second of 44100 Hz 16-bit stereo, whatever the format: room to paste into.
constexpr std::int32_t newDocumentCapacity = 176400;

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Takes the next slot and makes it current, its record reset from the template.
void claimSlot() {
    const int slot = documentTable.documentCount++;
    selectDocument(slot);
    *documentTable.currentDocument = documentTemplate();
}

// Undoes claimSlot: the slot holds the templates again and the previous document is current,
// in the title and the view too.
void giveBackSlot(int previousIndex) {
    *documentTable.currentDocument = documentTemplate();
    *documentTable.currentHeader = headerTemplate;
    --documentTable.documentCount;
    selectDocument(previousIndex);
    postCommand(command::refreshAll);
}

std::string_view currentFileName() {
    const char* name = fileNameOfPath(documentTable.currentDocument->path.data());
    return name != nullptr ? name : "";
}

// Moves the last open document into the current slot after a close; the current document
// is then the one moved, or the one before when the last slot itself was closed.
void fillFreedSlot() {
    const int last = documentTable.documentCount;
    const int current = documentTable.currentIndex;
    if (last != current) {
        moveDocumentEntries(last, current);
        documentTable.documents[static_cast<std::size_t>(current)] =
            std::move(documentTable.documents[static_cast<std::size_t>(last)]);
        documentTable.headers[static_cast<std::size_t>(current)] =
            documentTable.headers[static_cast<std::size_t>(last)];
    }
    // The vacated slot belongs to no document until the next New or Open.
    documentTable.documents[static_cast<std::size_t>(last)] = documentTemplate();
    documentTable.headers[static_cast<std::size_t>(last)] = headerTemplate;
    selectDocument(last == current ? current - 1 : current);
    rebuildWindowEntries();
}

// Renames the current document to chosenPath and writes it. A failed write leaves the old
// name, so that Save goes on finding the document's own file.
bool writeUnderChosenPath() {
    AudioDocument& document = *documentTable.currentDocument;
    const PathText previousPath = document.path;
    const SoundFileKind previousKind = document.fileKind;
    removeWindowEntries();
    copyPath(document.path, chosenPath.data());
    chooseFileKindFromPath();
    journalSaveBegins(documentTable.currentIndex, document.path.data());
    const bool written = writeWavFile();
    if (written) {
        document.untitled = false;
        journalDocumentSaved(documentTable.currentIndex);
        noteRecentFile(document.path.data());
    } else {
        journalSaveFailed(documentTable.currentIndex);
        document.path = previousPath;
        document.fileKind = previousKind;
    }
    rebuildWindowEntries();
    return written;
}

// The document's own path, or for a decoded file a WAV file's name beside it, so that the
// chooser does not propose to replace the original: "take.wav" for "take.flac", and for a
// source of finer samples a name that keeps the original's off the chooser whatever type is
// picked in it, "take (16-bit).wav".
std::string proposedSavePath() {
    const AudioDocument& document = *documentTable.currentDocument;
    std::string path = document.path.data();
    if (!document.decodedSource) {
        return path;
    }
    const std::size_t extension = extensionOf(path).size();
    if (extension > 0) {
        path.resize(path.size() - extension - 1);
    }
    if (document.finerSource[0] != '\0') {
        path += formatText(" (%d-bit)", documentTable.currentHeader->bitsPerSample);
    }
    return path + ".wav";
}

// "take.wav holds 24-bit samples; saving writes 16-bit samples over it. Replace it?"
bool confirmCoarsening() {
    const AudioDocument& document = *documentTable.currentDocument;
    const std::string text =
        std::string(currentFileName()) + " holds " + document.finerSource.data() +
        " samples; saving writes " +
        std::string(formatText("%d-bit", documentTable.currentHeader->bitsPerSample)) +
        " samples over it. Replace it?";
    return messageBoxes().confirm(text, messages::saveSoundFileCaption) == Answer::yes;
}

}  // namespace

bool addUntitledDocument(const WavHeader& format, std::string_view name,
                         std::string_view caption) {
    if (documentTable.documentCount == maxDocuments) {
        showWarning(messages::tooManyDocuments, caption);
        return false;
    }
    claimSlot();
    AudioDocument& document = *documentTable.currentDocument;
    copyPath(document.path, name);
    WavHeader& header = *documentTable.currentHeader;
    header = format;
    header.dataSize = 0;
    header.riffSize = 36;
    // A document whose buffer could not be had is still added, consistent with its header;
    // with no data and no buffer, nothing reads through it.
    if (!document.samples.allocate(newDocumentCapacity)) {
        showWarning(messages::outOfMemoryForSamples, messages::memoryError);
    }
    document.formatIndex = static_cast<std::int8_t>(formatIndexOf(header));
    document.blockAlign = header.blockAlign;
    document.untitled = true;
    baselineForBits(document.attributes, header.bitsPerSample);
    appendWindowEntry();
    return true;
}

void newDocument(int formatIndex) {
    WavHeader format = headerTemplate;
    formatFromIndex(format, listedFormatOrDefault(formatIndex));
    if (!addUntitledDocument(format, formatText("Untitled%d", untitledCounter + 1),
                             messages::newCaption)) {
        return;
    }
    ++untitledCounter;
    journalDocumentAdded(documentTable.currentIndex);
    postCommand(command::refreshAll);
}

void openDocument(SampleHolding holding) {
    const int alreadyOpen = openIndexOf(chosenPath.data());
    if (alreadyOpen >= 0) {
        selectDocument(alreadyOpen);
        postCommand(command::refreshAll);
        return;
    }
    if (documentTable.documentCount == maxDocuments) {
        showWarning(messages::tooManyDocuments, messages::openCaption);
        return;
    }

    const int previousIndex = documentTable.currentIndex;
    claimSlot();
    const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(chosenPath.data(), "rb"));
    if (!file) {
        if (errno == ENOENT) {
            showWarning("The file " + fileNameOrPath(chosenPath.data()) + " does not exist.",
                        messages::errorLoadingFile);
        } else {
            showWarning(messages::cannotOpenForReading, messages::errorLoadingFile);
        }
        giveBackSlot(previousIndex);
        return;
    }
    if (!readWavFile(file.get(), holding)) {
        giveBackSlot(previousIndex);
        return;
    }
    fitWhenLonger(*documentTable.currentDocument);
    appendWindowEntry();
    journalDocumentAdded(documentTable.currentIndex);
    postCommand(command::refreshAll);
}

Answer confirmSave() {
    const std::string_view name = currentFileName();
    // The question's own characters, so that a long name is shortened instead of the question.
    constexpr std::size_t fixedBytes = std::string_view("The file \"\" was not saved.  Save now?").size();
    return messageBoxes().ask(formatText("The file \"%.*s\" was not saved.  Save now?",
                                         nameRoom(name, fixedBytes), name.data()),
                              messages::confirmSave);
}

void closeDocument() {
    if (documentTable.documentCount == 0) {
        return;
    }
    if (documentTable.currentDocument->modified) {
        switch (confirmSave()) {
            case Answer::yes:
                // A document whose changes could not be written, or that the user gave no
                // name, stays open.
                if (!saveDocument()) {
                    return;
                }
                break;
            case Answer::no:
                break;
            case Answer::cancel:
                return;
        }
    }

    discardCurrentDocument();
}

void discardCurrentDocument() {
    journalDocumentClosed(documentTable.currentIndex);
    // No entry of the closed document may ever reach the one that takes its slot.
    forgetDocument(documentTable.currentIndex);
    documentTable.currentDocument->samples.release();
    removeWindowEntries();
    --documentTable.documentCount;
    if (documentTable.documentCount == 0) {
        documentTable.documents[0] = documentTemplate();
        documentTable.headers[0] = headerTemplate;
        selectDocument(0);
    } else {
        fillFreedSlot();
    }
    postCommand(command::refreshAll);
}

bool closeAllDocuments(CloseAllMode mode) {
    for (int i = documentTable.documentCount - 1; i >= 0; --i) {
        const int countBefore = documentTable.documentCount;
        selectDocument(i);
        const WarningsNaming naming(documentTable.currentDocument->path.data(), countBefore > 1);
        sendCommand(command::close);
        if (documentTable.documentCount == countBefore && mode == CloseAllMode::stopAtFirstKept) {
            return false;
        }
    }
    return documentTable.documentCount == 0;
}

bool saveDocument() {
    const AudioDocument& document = *documentTable.currentDocument;
    // A new document has only a name, no place: it is never written to the working folder.
    if (document.untitled || document.path[0] == '\0') {
        return saveDocumentAs();
    }
    // The original of a decoded file holds more than the editor does; it is never replaced.
    if (document.decodedSource) {
        return saveDocumentAs();
    }
    journalSaveBegins(documentTable.currentIndex, document.path.data());
    if (!writeWavFile()) {
        journalSaveFailed(documentTable.currentIndex);
        return false;
    }
    journalDocumentSaved(documentTable.currentIndex);
    noteRecentFile(document.path.data());
    return true;
}

bool saveDocumentAs() {
    const std::string proposed = proposedSavePath();
    for (;;) {
        if (!chooseSaveFile(proposed, messages::saveSoundFileCaption, saveSoundFileFilters, "wav",
                            true)) {
            return false;
        }
        // The chooser is shown even with no document open, but then there is nothing to name.
        if (documentTable.documentCount == 0) {
            return false;
        }
        // Replacing the original of finer samples is asked first; No goes back to the chooser.
        if (!wouldCoarsenSource(*documentTable.currentDocument, chosenPath.data()) ||
            confirmCoarsening()) {
            return writeUnderChosenPath();
        }
    }
}

void saveAllDocuments() {
    const int current = documentTable.currentIndex;
    for (int i = 0; i < documentTable.documentCount; ++i) {
        // An unchanged file is left alone, bytes and time stamp.
        const AudioDocument& document = documentTable.documents[static_cast<std::size_t>(i)];
        if (document.modified) {
            selectDocument(i);
            const WarningsNaming naming(document.path.data(), documentTable.documentCount > 1);
            sendCommand(command::save);
        }
    }
    selectDocument(current);
}

void resetDocumentLifecycle() { untitledCounter = 0; }

}  // namespace tessarune
