#include "program/crash_recovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "document/chosen_path.h"
#include "document/document_table.h"
#include "document/messages.h"
#include "document/window_entries.h"
#include "editing/clipboard.h"
#include "editing/undo_journal.h"
#include "effects/vibrate.h"
#include "formats/resampling.h"
#include "formats/wav_writer.h"
#include "platform/message_boxes.h"
#include "platform/user_folders.h"
#include "program/document_files.h"
#include "program/document_lifecycle.h"

namespace tessarune {

namespace {

namespace fs = std::filesystem;

// A lock file held for the editor's life: a journal whose lock can be taken belongs to no
// running editor.
class HeldLock {
  public:
    HeldLock() = default;
    explicit HeldLock(const std::string& path, bool create) {
        descriptor_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
        if (descriptor_ >= 0 && ::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
            ::close(descriptor_);
            descriptor_ = -1;
        }
    }
    ~HeldLock() { release(); }
    HeldLock(HeldLock&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    HeldLock& operator=(HeldLock&& other) noexcept {
        release();
        descriptor_ = std::exchange(other.descriptor_, -1);
        return *this;
    }

    bool held() const { return descriptor_ >= 0; }
    void release() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
            descriptor_ = -1;
        }
    }

  private:
    int descriptor_ = -1;
};

// What the journal knows of a kept document beyond its rows.
struct KeptDocument {
    std::int64_t nextSequence = 1;
    // The undo journal's serial counter when the document's base was set: an entry journaled
    // since then can be undone again from the base; an older one cannot.
    std::int32_t baseSerial = 0;
};

struct Session {
    std::string databasePath;
    std::string lockPath;
    HeldLock lock;
    std::unique_ptr<RecoveryStore> store;
    std::map<std::int64_t, KeptDocument> kept;
    std::int64_t nextTake = 1;  // numbers the takes kept as bases
};

std::optional<Session> session;

AudioDocument& documentAt(int doc) { return documentTable.documents[static_cast<std::size_t>(doc)]; }
WavHeader& headerAt(int doc) { return documentTable.headers[static_cast<std::size_t>(doc)]; }

std::string nameOf(const std::string& path) { return fileNameOrPath(path.c_str()); }

}  // namespace

void endRecoveryJournal() {
    if (!session) {
        return;
    }
    const std::string databasePath = session->databasePath;
    const std::string lockPath = session->lockPath;
    session.reset();
    RecoveryStore::removeAll(databasePath);
    ::unlink(lockPath.c_str());
}

namespace {

// A failure of the running journal: said once, and recovery ends for the session, since a
// journal that missed a step would recover something the user never had.
void turnOff(const std::exception& error) {
    if (!session) {
        return;
    }
    endRecoveryJournal();
    for (AudioDocument& document : documentTable.documents) {
        document.recoveryId = 0;
    }
    showWarning(std::string(messages::recoveryOff) + error.what(), messages::recoverCaption);
}

template <typename Write>
void guarded(Write write) {
    try {
        write();
    } catch (const std::exception& error) {
        turnOff(error);
    }
}

// The document as its file would hold it: what the window knows of the file it came from.
RecoveryDocument describe(int doc) {
    const AudioDocument& document = documentAt(doc);
    RecoveryDocument described;
    described.id = document.recoveryId;
    described.path = document.path.data();
    described.untitled = document.untitled;
    described.formatIndex = document.formatIndex;
    described.fileKind = static_cast<std::int32_t>(document.fileKind);
    described.decodedSource = document.decodedSource;
    described.sourceFormat = document.sourceFormat.data();
    described.finerSource = document.finerSource.data();
    described.modified = document.modified;
    return described;
}

// The document's samples, header, chunks and markers as a WAV file beside the journal.
std::string writeSnapshot(int doc, std::int64_t id, std::int64_t sequence) {
    const AudioDocument& document = documentAt(doc);
    const std::string name = std::to_string(id) + "-" + std::to_string(sequence) + ".wav";
    const std::span<const std::uint8_t> samples(document.samples.data(),
                                                static_cast<std::size_t>(document.dataBytes));
    if (!writeWav(session->store->pathOf(name).c_str(),
                  headerForSaving(headerAt(doc), document.dataBytes), samples,
                  attributesForSaving(document), document.keptChunks, document.markers)) {
        throw RecoveryStoreError("the snapshot of " + nameOf(document.path.data()) +
                                 " could not be written");
    }
    return name;
}

// The document begins again from what it holds now, written beside the journal.
void keepSnapshot(int doc) {
    AudioDocument& document = documentAt(doc);
    KeptDocument& kept = session->kept[document.recoveryId];
    RecoveryDocument base = describe(doc);
    base.base = RecoveryBase::snapshot;
    base.snapshot = writeSnapshot(doc, document.recoveryId, kept.nextSequence++);
    session->store->replaceBase(base);
    kept.baseSerial = undoJournal.serialCounter;
}

// A document whose samples begin in its file, untouched since it was read or written.
RecoveryDocument fileBase(int doc) {
    RecoveryDocument base = describe(doc);
    base.base = RecoveryBase::file;
    const std::optional<FileFingerprint> fingerprint = fingerprintOf(base.path);
    if (!fingerprint) {
        throw RecoveryStoreError(nameOf(base.path) + " could not be read back");
    }
    base.fingerprint = *fingerprint;
    return base;
}

void addStep(int doc, RecoveryStep step) {
    const AudioDocument& document = documentAt(doc);
    KeptDocument& kept = session->kept[document.recoveryId];
    step.sequence = kept.nextSequence++;
    step.framesAfter = document.frameCount;
    step.blockAlignAfter = headerAt(doc).blockAlign;
    session->store->addStep(document.recoveryId, step, document.modified);
}

bool isKept(int doc) {
    return session && doc >= 0 && doc < documentTable.documentCount &&
           documentAt(doc).recoveryId != 0;
}

}  // namespace

std::string recoveryFolder() { return programFolder("XDG_STATE_HOME", ".local/state"); }

void startRecoveryJournal() {
    if (session) {
        return;
    }
    try {
        const std::string folder = recoveryFolder();
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) {
            throw RecoveryStoreError(folder + ": " + error.message());
        }
        fs::permissions(folder, fs::perms::owner_all, error);
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const std::string stem =
            folder + "/session-" + std::to_string(::getpid()) + "-" +
            std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
        Session started;
        started.lockPath = stem + ".lock";
        started.databasePath = stem + ".db";
        started.lock = HeldLock(started.lockPath, true);
        if (!started.lock.held()) {
            throw RecoveryStoreError(started.lockPath + ": " + std::strerror(errno));
        }
        started.store = std::make_unique<RecoveryStore>(started.databasePath, true);
        session = std::move(started);
    } catch (const std::exception& error) {
        showWarning(std::string(messages::recoveryOff) + error.what(), messages::recoverCaption);
    }
}

bool recoveryJournalRunning() { return session.has_value(); }

void resetCrashRecovery() { endRecoveryJournal(); }

void journalDocumentAdded(int doc) {
    AudioDocument& document = documentAt(doc);
    // A document still loading begins in its file as well: its base is that file.
    if (!session || (isPartlyLoaded(document) && !isLoading(document))) {
        return;
    }
    guarded([&] {
        RecoveryDocument base = document.untitled ? describe(doc) : fileBase(doc);
        base.base = document.untitled ? RecoveryBase::newDocument : RecoveryBase::file;
        document.recoveryId = session->store->addDocument(base);
        session->kept[document.recoveryId] = {1, undoJournal.serialCounter};
    });
}

void journalTakeAdded(int doc, const std::string& takePath) {
    AudioDocument& document = documentAt(doc);
    if (!session || isPartlyLoaded(document)) {
        return;
    }
    guarded([&] {
        RecoveryDocument base = describe(doc);
        const std::string take = std::to_string(session->nextTake++) + "-take.wav";
        // The take's file holds exactly the document: it becomes the base as it is, without
        // writing its bytes again; one on another file system is written anew.
        const bool adopted = session->store->adoptFile(take, takePath);
        if (adopted) {
            base.base = RecoveryBase::snapshot;
            base.snapshot = take;
        } else {
            base.base = RecoveryBase::newDocument;
        }
        document.recoveryId = session->store->addDocument(base);
        session->kept[document.recoveryId] = {1, undoJournal.serialCounter};
        if (!adopted) {
            keepSnapshot(doc);
        }
    });
}

void journalEditDone() {
    const EditRequest& request = lastDoneEdit();
    if (!isKept(request.doc)) {
        return;
    }
    guarded([&] {
        // Vibrate from another document and an inserted document read samples this journal
        // does not hold: the document begins again from what it holds now.
        if ((request.opcode == opVibrate &&
             vibrateParamsFrom(request.params).sourceDocument != request.doc) ||
            request.opcode == opInsertDocument) {
            keepSnapshot(request.doc);
            return;
        }
        RecoveryStep step;
        step.kind = RecoveryStepKind::edit;
        step.request = request;
        step.mix = mixOptions;
        step.antiAlias = antiAliasMode;
        // A paste or a mix brings the clipboard's bytes, as the edit used them.
        if (request.opcode == opPaste || request.opcode == opPasteMix) {
            const AudioDocument& document = documentAt(request.doc);
            step.clipHeader = clipboard.clipHeader;
            step.clipFile = session->store->writeBytes(
                std::to_string(document.recoveryId) + "-" +
                    std::to_string(session->kept[document.recoveryId].nextSequence) + ".clip",
                clipboard.clipData.data(), static_cast<std::size_t>(clipboard.clipLength));
        }
        addStep(request.doc, step);
    });
}

void journalUndoStep(int doc, std::int32_t firstSerial, RecoveryStepKind kind) {
    if (firstSerial == 0 || !isKept(doc)) {
        return;
    }
    guarded([&] {
        // An entry from before the base cannot be undone again from it: the document then
        // begins again from what it holds.
        if (firstSerial <= session->kept[documentAt(doc).recoveryId].baseSerial) {
            keepSnapshot(doc);
            return;
        }
        RecoveryStep step;
        step.kind = kind;
        addStep(doc, step);
    });
}

void journalSaveBegins(int doc, const char* path) {
    if (isKept(doc)) {
        guarded([&] { session->store->markSaving(documentAt(doc).recoveryId, path); });
    }
}

void journalSaveFailed(int doc) { journalSaveBegins(doc, ""); }

void journalDocumentSaved(int doc) {
    if (!isKept(doc)) {
        return;
    }
    guarded([&] {
        // A WAV file holds exactly what the document does; another kind may hold less.
        if (documentAt(doc).fileKind != SoundFileKind::wav) {
            keepSnapshot(doc);
            return;
        }
        RecoveryDocument base = fileBase(doc);
        session->store->replaceBase(base);
        session->kept[base.id] = {1, undoJournal.serialCounter};
    });
}

void journalDocumentClosed(int doc) {
    if (!isKept(doc)) {
        return;
    }
    const std::int64_t id = documentAt(doc).recoveryId;
    documentAt(doc).recoveryId = 0;
    guarded([&] {
        session->store->removeDocument(id);
        session->kept.erase(id);
    });
}

// ---- Recovery --------------------------------------------------------------------------

namespace {

// A journal left by an editor that did not end cleanly, locked while it is recovered.
struct LeftJournal {
    std::string databasePath;
    std::string lockPath;
    HeldLock lock;
    std::unique_ptr<RecoveryStore> store;
    std::vector<RecoveryDocument> unsaved;
};

// A journal is given up: its files go, then its lock.
void removeLeftJournal(LeftJournal& left) {
    left.store.reset();
    RecoveryStore::removeAll(left.databasePath);
    ::unlink(left.lockPath.c_str());
    left.lock.release();
}

// A save over the document's own file had begun: once that file is no longer its base, the
// save went through (its file is replaced whole or not at all), and nothing was left unsaved.
bool savedBeforeTheEnd(const RecoveryDocument& document) {
    return document.base == RecoveryBase::file && !document.savingPath.empty() &&
           document.savingPath == document.path &&
           fingerprintOf(document.path) != std::optional(document.fingerprint);
}

std::vector<LeftJournal> findLeftJournals() {
    std::vector<LeftJournal> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(recoveryFolder(), error)) {
        const fs::path path = entry.path();
        if (path.extension() != ".lock" || (session && path.string() == session->lockPath)) {
            continue;
        }
        LeftJournal left;
        left.lockPath = path.string();
        left.databasePath = (path.parent_path() / path.stem()).string() + ".db";
        left.lock = HeldLock(left.lockPath, false);
        if (!left.lock.held()) {
            continue;  // its editor runs
        }
        if (!fs::exists(left.databasePath)) {
            removeLeftJournal(left);
            continue;
        }
        try {
            left.store = std::make_unique<RecoveryStore>(left.databasePath, false);
            for (RecoveryDocument& document : left.store->documents()) {
                if (document.modified && !savedBeforeTheEnd(document)) {
                    left.unsaved.push_back(std::move(document));
                }
            }
        } catch (const std::exception&) {
            showWarning(messages::recoveryDamaged, messages::recoverCaption);
            removeLeftJournal(left);
            continue;
        }
        if (left.unsaved.empty()) {
            removeLeftJournal(left);
            continue;
        }
        found.push_back(std::move(left));
    }
    return found;
}

enum class Choice { recover, discard };

Choice askWhatToDo(const std::vector<LeftJournal>& journals) {
    std::size_t count = 0;
    std::string names;
    for (const LeftJournal& left : journals) {
        for (const RecoveryDocument& document : left.unsaved) {
            ++count;
            names += "\n" + nameOf(document.path);
        }
    }
    const std::string sounds = count == 1 ? "1 sound" : std::to_string(count) + " sounds";
    if (messageBoxes().confirm("Tessarune did not close properly. Recover the unsaved changes of " +
                                   sounds + "?\n" + names,
                               messages::recoverCaption) == Answer::yes) {
        return Choice::recover;
    }
    // Asked once more, since nothing brings them back afterwards; No keeps them.
    return messageBoxes().confirm("Discard the unsaved changes of " + sounds +
                                      "? They cannot be recovered later.",
                                  messages::recoverCaption) == Answer::yes
               ? Choice::discard
               : Choice::recover;
}

struct RecoveryFailure {
    std::string_view reason;
};

// The clipboard and the settings an edit reads, as they were before the recovery.
class KeptSettings {
  public:
    KeptSettings()
        : clipboard_(std::move(clipboard)), mix_(mixOptions), antiAlias_(antiAliasMode) {
        clipboard = ClipboardBuffer{};
    }
    ~KeptSettings() {
        clipboard = std::move(clipboard_);
        mixOptions = mix_;
        antiAliasMode = antiAlias_;
    }
    KeptSettings(const KeptSettings&) = delete;
    KeptSettings& operator=(const KeptSettings&) = delete;

  private:
    ClipboardBuffer clipboard_;
    MixOptions mix_;
    std::int8_t antiAlias_;
};

// Opens the file at path into a new current slot; false when it did not come.
bool openFileAt(const std::string& path) {
    const int count = documentTable.documentCount;
    copyPath(chosenPath, path);
    openDocument();
    return documentTable.documentCount == count + 1;
}

// The document's base in a new slot, made current and kept in this editor's journal.
void openBase(const LeftJournal& left, const RecoveryDocument& recovered) {
    if (openIndexOf(recovered.path.c_str()) >= 0) {
        throw RecoveryFailure{messages::cannotRecoverAlreadyOpen};
    }
    switch (recovered.base) {
        case RecoveryBase::file: {
            const std::optional<FileFingerprint> now = fingerprintOf(recovered.path);
            if (!now) {
                throw RecoveryFailure{messages::cannotRecoverMissingFile};
            }
            if (*now != recovered.fingerprint) {
                throw RecoveryFailure{messages::cannotRecoverChangedFile};
            }
            if (!openFileAt(recovered.path)) {
                throw RecoveryFailure{messages::cannotRecoverChangedFile};
            }
            return;
        }
        case RecoveryBase::newDocument: {
            newDocument(recovered.formatIndex);
            AudioDocument& document = *documentTable.currentDocument;
            copyPath(document.path, recovered.path);
            rebuildWindowEntries();
            // New's names go on after the recovered one's.
            int number = 0;
            if (std::sscanf(recovered.path.c_str(), "Untitled%d", &number) == 1) {
                untitledCounter = std::max(untitledCounter, number);
            }
            journalDocumentClosed(documentTable.currentIndex);
            journalDocumentAdded(documentTable.currentIndex);
            return;
        }
        case RecoveryBase::snapshot: {
            const std::string snapshot = left.store->pathOf(recovered.snapshot);
            if (recovered.snapshot.empty() || !fs::exists(snapshot) || !openFileAt(snapshot)) {
                throw RecoveryFailure{messages::cannotRecoverDamaged};
            }
            const int doc = documentTable.currentIndex;
            journalDocumentClosed(doc);
            AudioDocument& document = documentAt(doc);
            copyPath(document.path, recovered.path);
            document.untitled = recovered.untitled;
            document.fileKind = static_cast<SoundFileKind>(recovered.fileKind);
            document.decodedSource = recovered.decodedSource;
            copySourceText(document.sourceFormat, recovered.sourceFormat);
            copySourceText(document.finerSource, recovered.finerSource);
            // What it holds is unsaved work: kept as such, it is offered again after another
            // crash even if no step follows.
            markChanged(document);
            rebuildWindowEntries();
            if (session) {
                guarded([&] {
                    document.recoveryId = session->store->addDocument(describe(doc));
                    session->kept[document.recoveryId] = {1, undoJournal.serialCounter};
                    keepSnapshot(doc);
                });
            }
            return;
        }
    }
    throw RecoveryFailure{messages::cannotRecoverDamaged};
}

// The clipboard as the step's edit found it.
void loadClipboard(const LeftJournal& left, const RecoveryStep& step) {
    std::ifstream file(left.store->pathOf(step.clipFile), std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    const std::uint16_t blockAlign = step.clipHeader.blockAlign;
    if (size < 0 || size > clipboardLimit || blockAlign == 0 ||
        blockAlign != step.clipHeader.channels * step.clipHeader.bitsPerSample / 8 ||
        size % blockAlign != 0) {
        throw RecoveryFailure{messages::cannotRecoverDamaged};
    }
    clipboard.clipLength = 0;
    if (size > 0 && !clipboard.clipData.allocate(static_cast<std::int32_t>(size))) {
        throw RecoveryFailure{messages::cannotRecoverDamaged};
    }
    file.seekg(0);
    if (size > 0 && !file.read(reinterpret_cast<char*>(clipboard.clipData.data()), size)) {
        throw RecoveryFailure{messages::cannotRecoverDamaged};
    }
    clipboard.clipHeader = step.clipHeader;
    clipboard.clipLength = static_cast<std::int32_t>(size);
}

void repeatStep(const LeftJournal& left, int doc, const RecoveryStep& step) {
    switch (step.kind) {
        case RecoveryStepKind::edit: {
            mixOptions = step.mix;
            antiAliasMode = step.antiAlias;
            if (!step.clipFile.empty()) {
                loadClipboard(left, step);
            }
            if (repeatEdit(doc, step.request) != EditOutcome::done) {
                throw RecoveryFailure{messages::cannotRecoverDamaged};
            }
            journalEditDone();
            break;
        }
        case RecoveryStepKind::undo:
        case RecoveryStepKind::redo: {
            const std::int32_t serial =
                step.kind == RecoveryStepKind::undo ? undo(doc) : redo(doc);
            if (serial == 0) {
                throw RecoveryFailure{messages::cannotRecoverDamaged};
            }
            journalUndoStep(doc, serial, step.kind);
            break;
        }
        default:
            throw RecoveryFailure{messages::cannotRecoverDamaged};
    }
    if (documentAt(doc).frameCount != step.framesAfter ||
        headerAt(doc).blockAlign != step.blockAlignAfter) {
        throw RecoveryFailure{messages::cannotRecoverDamaged};
    }
}

// A document that could not be recovered goes again, unasked.
void dropCurrentDocument() {
    documentTable.currentDocument->modified = false;
    closeDocument();
}

void recoverDocument(const LeftJournal& left, const RecoveryDocument& recovered) {
    const int countBefore = documentTable.documentCount;
    try {
        const std::vector<RecoveryStep> steps = left.store->steps(recovered.id);
        openBase(left, recovered);
        const int doc = documentTable.currentIndex;
        for (const RecoveryStep& step : steps) {
            repeatStep(left, doc, step);
        }
        AudioDocument& document = documentAt(doc);
        if (!document.modified) {
            markChanged(document);
        }
        rebuildWindowEntries();
    } catch (const RecoveryFailure& failure) {
        if (documentTable.documentCount > countBefore) {
            dropCurrentDocument();
        }
        showWarning(nameOf(recovered.path) + " " + std::string(failure.reason),
                    messages::recoverCaption);
    } catch (const std::exception&) {
        if (documentTable.documentCount > countBefore) {
            dropCurrentDocument();
        }
        showWarning(nameOf(recovered.path) + " " + std::string(messages::cannotRecoverDamaged),
                    messages::recoverCaption);
    }
}

}  // namespace

void offerRecovery() {
    std::vector<LeftJournal> journals = findLeftJournals();
    if (journals.empty()) {
        return;
    }
    if (askWhatToDo(journals) == Choice::recover) {
        const KeptSettings kept;
        for (const LeftJournal& left : journals) {
            for (const RecoveryDocument& recovered : left.unsaved) {
                if (documentTable.documentCount == maxDocuments) {
                    showWarning(messages::tooManyDocuments, messages::recoverCaption);
                    break;
                }
                recoverDocument(left, recovered);
            }
        }
    }
    for (LeftJournal& left : journals) {
        removeLeftJournal(left);
    }
}

}  // namespace tessarune
