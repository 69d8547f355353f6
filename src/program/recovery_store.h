// The crash-recovery journal of one running editor on disk: an SQLite database in WAL mode
// that names, per document, where its samples begin (a file, a new document, or a snapshot
// beside the database) and every step done to it since; the bytes a step brings from outside
// lie in files beside it. Every write is one transaction, durable when the call returns.
// A failure throws RecoveryStoreError with SQLite's or the system's reason.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editing/edit_operation.h"
#include "formats/mixing.h"
#include "formats/wav_header.h"

struct sqlite3;

namespace tessarune {

struct RecoveryStoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where a document's samples begin.
enum class RecoveryBase : std::int8_t {
    file = 0,      // the file at path, as long as its fingerprint matches
    newDocument = 1,  // New in formatIndex
    snapshot = 2,  // a WAV file of its own beside the database
};

// Size, modification time and a hash of the first and last MiB: enough to tell that a file is
// no longer the one a document was read from.
struct FileFingerprint {
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t hash = 0;

    bool operator==(const FileFingerprint&) const = default;
};

struct RecoveryDocument {
    std::int64_t id = 0;
    std::string path;  // the document's path, or the bare name of a new one
    bool untitled = false;
    RecoveryBase base = RecoveryBase::file;
    FileFingerprint fingerprint;  // base file
    std::int32_t formatIndex = 0;  // base newDocument
    std::string snapshot;          // base snapshot: its file name beside the database
    // For a snapshot: what the document says of its file, which the snapshot cannot say.
    std::int32_t fileKind = 0;
    bool decodedSource = false;
    std::string sourceFormat;
    std::string finerSource;
    bool modified = false;  // after the latest step
    // A save to this path had begun and not yet been kept as the new base.
    std::string savingPath;
};

enum class RecoveryStepKind : std::int8_t { edit = 0, undo = 1, redo = 2 };

struct RecoveryStep {
    std::int64_t sequence = 0;
    RecoveryStepKind kind = RecoveryStepKind::edit;
    EditRequest request;
    MixOptions mix{};
    std::int8_t antiAlias = 0;
    // The clipboard the edit used, for a paste or a mix: its header and its bytes' file.
    WavHeader clipHeader{};
    std::string clipFile;
    // What the document held after the step, to tell that a repeat went astray.
    std::int32_t framesAfter = 0;
    std::uint16_t blockAlignAfter = 0;
};

class RecoveryStore {
  public:
    // Opens (create: makes) the database at path; its byte files live in path + ".d".
    RecoveryStore(const std::string& path, bool create);
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    // A new document; returns its id.
    std::int64_t addDocument(const RecoveryDocument& document);
    // The document starts again from a new base: its steps and their files go.
    void replaceBase(const RecoveryDocument& document);
    void addStep(std::int64_t document, const RecoveryStep& step, bool modifiedAfter);
    // A save to path begins (empty: it failed).
    void markSaving(std::int64_t document, const std::string& path);
    void removeDocument(std::int64_t document);

    std::vector<RecoveryDocument> documents();
    std::vector<RecoveryStep> steps(std::int64_t document);

    // A file beside the database holding bytes, flushed to the disk; returns its name.
    std::string writeBytes(const std::string& name, const std::uint8_t* bytes, std::size_t size);
    // Moves the file at path, already on the disk, beside the database as name; false, with
    // the file left where it was, when it cannot be moved there (another file system).
    bool adoptFile(const std::string& name, const std::string& path);
    // The full path of a file beside the database.
    std::string pathOf(const std::string& name) const;

    // Closes the database and deletes it with everything beside it.
    static void removeAll(const std::string& path);

  private:
    void execute(const char* sql);
    std::vector<std::string> filesOf(std::int64_t document);

    sqlite3* database_ = nullptr;
    std::string path_;
    std::string folder_;
};

// Nothing when the file cannot be read.
std::optional<FileFingerprint> fingerprintOf(const std::string& path);

}  // namespace tessarune
