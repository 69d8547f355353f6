/*
 * Stores what is needed to rebuild open documents after a crash: an SQLite database with one row
 * per document and one per edit step, and beside it a folder, the database's path with ".d" added,
 * for the sound those rows name. Files are written and synced before a row can name them, and rows
 * are changed before old files are deleted, so a stop at any point leaves at worst a file without
 * a row. Changes to several rows run in one transaction. Failures of the database or of writing a
 * file are thrown as RecoveryStoreError, while fingerprintOf, adoptFile and removeAll have quieter
 * ways to fail.
 */
#include "program/recovery_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tessarune {

namespace {

constexpr const char* schema = R"sql(
CREATE TABLE IF NOT EXISTS documents(
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL,
  untitled INTEGER NOT NULL,
  base INTEGER NOT NULL,
  file_size INTEGER NOT NULL,
  file_modified_ns INTEGER NOT NULL,
  file_hash INTEGER NOT NULL,
  format_index INTEGER NOT NULL,
  snapshot TEXT NOT NULL,
  file_kind INTEGER NOT NULL,
  decoded_source INTEGER NOT NULL,
  source_format TEXT NOT NULL,
  finer_source TEXT NOT NULL,
  modified INTEGER NOT NULL,
  saving_path TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS steps(
  document INTEGER NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  sequence INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  opcode INTEGER NOT NULL,
  start INTEGER NOT NULL,
  count INTEGER NOT NULL,
  start2 INTEGER NOT NULL,
  count2 INTEGER NOT NULL,
  params BLOB NOT NULL,
  params2 BLOB NOT NULL,
  subtracts_clipboard INTEGER NOT NULL,
  mix_options BLOB NOT NULL,
  anti_alias INTEGER NOT NULL,
  clip_header BLOB NOT NULL,
  clip_file TEXT NOT NULL,
  frames_after INTEGER NOT NULL,
  block_align_after INTEGER NOT NULL,
  label TEXT NOT NULL DEFAULT '',
  PRIMARY KEY(document, sequence));
)sql";

// One prepared statement, finalized on every path out.
class Statement {
  public:
    // When preparing fails SQLite leaves statement_ null, so there is nothing to finalize although
    // the destructor does not run after this throw.
    Statement(sqlite3* database, const char* sql) : database_(database) {
        if (sqlite3_prepare_v2(database, sql, -1, &statement_, nullptr) != SQLITE_OK) {
            throw RecoveryStoreError(sqlite3_errmsg(database));
        }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Placeholders count from 1, while the columns read by integer, text and blob count from 0.
    // Each bind returns the statement so that calls can be chained.
    Statement& bind(int index, std::int64_t value) {
        check(sqlite3_bind_int64(statement_, index, value));
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the string may be a temporary that is
    // gone before step() runs.
    Statement& bind(int index, const std::string& text) {
        check(sqlite3_bind_text(statement_, index, text.c_str(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int index, const void* bytes, std::size_t size) {
        check(sqlite3_bind_blob(statement_, index, bytes, static_cast<int>(size),
                                SQLITE_TRANSIENT));
        return *this;
    }

    // True while a row is there to read.
    bool step() {
        // An INSERT, UPDATE or DELETE does its work in this call and gives false; errors such as a
        // broken constraint surface here too, not when the statement is prepared.
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW) {
            return true;
        }
        if (result != SQLITE_DONE) {
            throw RecoveryStoreError(sqlite3_errmsg(database_));
        }
        return false;
    }

    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    // A NULL column reads as an empty string, and text ends at its first zero byte.
    std::string text(int column) const {
        const auto* chars = sqlite3_column_text(statement_, column);
        return chars != nullptr ? std::string(reinterpret_cast<const char*>(chars)) : std::string();
    }
    // A blob of exactly size bytes into out; a blob of any other size is a damaged row.
    void blob(int column, void* out, std::size_t size) const {
        // The size is checked before anything is copied, since out is a fixed piece of memory.
        // Structures are stored as their raw bytes, so a row written with another layout size is
        // refused here instead of being read askew.
        if (static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)) != size) {
            throw RecoveryStoreError("a row of the wrong size");
        }
        // SQLite gives a null pointer for an empty blob, which memcpy must not be handed.
        if (size != 0) {
            std::memcpy(out, sqlite3_column_blob(statement_, column), size);
        }
    }

  private:
    void check(int result) const {
        if (result != SQLITE_OK) {
            throw RecoveryStoreError(sqlite3_errmsg(database_));
        }
    }

    sqlite3* database_;
    sqlite3_stmt* statement_ = nullptr;
};

[[noreturn]] void throwSystemError(const std::string& what) {
    throw RecoveryStoreError(what + ": " + std::strerror(errno));
}

// The folder's entry of a new file reaches the disk too.
void syncFolder(const std::string& folder) {
    // Syncing a file does not by itself make its name in the folder last; the folder has to be
    // opened and synced for that.
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        throwSystemError(folder);
    }
    const int result = ::fsync(descriptor);
    ::close(descriptor);
    if (result != 0) {
        throwSystemError(folder);
    }
}

// Takes the hash so far and returns it carried on, so hashing two pieces in turn gives the same
// value as hashing them joined.
std::uint64_t fnv1a(std::uint64_t hash, const std::uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
    }
    return hash;
}

// steps() reads these by position, sequence being column 0 and label column 16; a change of order
// here needs the same change there.
constexpr const char* stepColumns =
    "sequence, kind, opcode, start, count, start2, count2, params, params2, "
    "subtracts_clipboard, mix_options, anti_alias, clip_header, clip_file, frames_after, "
    "block_align_after, label";

}  // namespace

// Identifies a file by size, modification time and a hash of its two ends, so that a long file
// need not be read whole. A change in the middle that keeps both size and time goes unnoticed.
// Gives nothing when the file cannot be opened, examined or read in full.
std::optional<FileFingerprint> fingerprintOf(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        ::close(descriptor);
        return std::nullopt;
    }
    FileFingerprint fingerprint;
    fingerprint.size = status.st_size;
    fingerprint.modifiedNs =
        std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
    constexpr std::int64_t piece = std::int64_t{1} << 20;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(piece));
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    bool readWell = true;
    // The first MiB, then the last one where the file holds more.
    for (const std::int64_t offset :
         {std::int64_t{0}, std::max<std::int64_t>(piece, fingerprint.size - piece)}) {
        // The second piece never starts before 1 MiB, so no byte is hashed twice. A file of half a
        // MiB gets a negative length here and skips the second piece; one of 1.5 MiB reads its
        // last half MiB; one of 10 MiB reads from 9 MiB on.
        const std::int64_t want = std::min(piece, fingerprint.size - offset);
        if (want <= 0) {
            continue;
        }
        const ssize_t got = ::pread(descriptor, bytes.data(), static_cast<std::size_t>(want), offset);
        // A short read counts as failure: the file may have shrunk since fstat, and the hash would
        // not fit the size.
        if (got != want) {
            readWell = false;
            break;
        }
        hash = fnv1a(hash, bytes.data(), static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    if (!readWell) {
        return std::nullopt;
    }
    fingerprint.hash = hash;
    return fingerprint;
}

// With create the database, tables and folder are made where they are lacking. Without it the
// database must exist already and pass the checks below, and the folder is not looked at.
RecoveryStore::RecoveryStore(const std::string& path, bool create)
    : path_(path), folder_(path + ".d") {
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &database_, flags, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails. The message belongs to that
        // handle, so it is copied before the handle is closed.
        const std::string reason =
            database_ != nullptr ? sqlite3_errmsg(database_) : "no memory for the database";
        sqlite3_close(database_);
        throw RecoveryStoreError(reason);
    }
    try {
        // Each commit is on the disk when it returns: an edit counts once its step is.
        execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
        if (create) {
            execute(schema);
            std::error_code error;
            std::filesystem::create_directories(folder_, error);
            if (error) {
                throw RecoveryStoreError(folder_ + ": " + error.message());
            }
        } else {
            // A sound database answers with the single row "ok"; otherwise the rows describe what
            // is wrong.
            Statement check(database_, "PRAGMA quick_check");
            if (!check.step() || check.text(0) != "ok") {
                throw RecoveryStoreError("the database is damaged");
            }
            // The tables must be there, with their columns.
            Statement documents(database_, "SELECT id, saving_path FROM documents LIMIT 0");
            // Preparing is enough, as it throws when a table or a named column is absent; neither
            // statement is ever stepped.
            Statement steps(database_, "SELECT document, label FROM steps LIMIT 0");
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the handle is
        // closed here. The statements above are already finalized by then, which sqlite3_close
        // needs in order to succeed.
        sqlite3_close(database_);
        throw;
    }
}

RecoveryStore::~RecoveryStore() { sqlite3_close(database_); }

// Runs one or more statements without parameters or results. An error stops at the failing
// statement, and those before it stay done unless a transaction holds them.
void RecoveryStore::execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(database_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is SQLite's own memory: it is copied first, then freed, and freeing null
        // does nothing.
        const std::string reason = error != nullptr ? error : sqlite3_errmsg(database_);
        sqlite3_free(error);
        throw RecoveryStoreError(reason);
    }
}

namespace {

// Fills placeholders 1 to 14, which the INSERT of addDocument and the UPDATE of replaceBase number
// alike; the latter adds the id as 15. The unsigned hash is stored as a signed integer with the
// same bits, and documents() casts it back.
void bindDocument(Statement& statement, const RecoveryDocument& document) {
    statement.bind(1, document.path)
        .bind(2, std::int64_t{document.untitled})
        .bind(3, std::int64_t{static_cast<std::int8_t>(document.base)})
        .bind(4, document.fingerprint.size)
        .bind(5, document.fingerprint.modifiedNs)
        .bind(6, static_cast<std::int64_t>(document.fingerprint.hash))
        .bind(7, std::int64_t{document.formatIndex})
        .bind(8, document.snapshot)
        .bind(9, std::int64_t{document.fileKind})
        .bind(10, std::int64_t{document.decodedSource})
        .bind(11, document.sourceFormat)
        .bind(12, document.finerSource)
        .bind(13, std::int64_t{document.modified})
        .bind(14, document.savingPath);
}

}  // namespace

// The id inside document is ignored: SQLite picks one, and the caller gets it back for use with
// the other methods.
std::int64_t RecoveryStore::addDocument(const RecoveryDocument& document) {
    Statement insert(database_,
                     "INSERT INTO documents(path, untitled, base, file_size, file_modified_ns, "
                     "file_hash, format_index, snapshot, file_kind, decoded_source, "
                     "source_format, finer_source, modified, saving_path) "
                     "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
    bindDocument(insert, document);
    insert.step();
    // This is the connection's latest insert, so no other insert may come between step() and here.
    return sqlite3_last_insert_rowid(database_);
}

// Gives a document a new starting point and drops its steps, in one transaction: a crash leaves
// either the old base with all its steps or the new base with none.
void RecoveryStore::replaceBase(const RecoveryDocument& document) {
    // The old steps' files go only once the new base is on the disk.
    std::vector<std::string> oldFiles = filesOf(document.id);
    // A snapshot that the new base still names must survive the deletion at the end.
    std::erase(oldFiles, document.snapshot);
    // IMMEDIATE takes the write lock now, so a lock held elsewhere fails here and not halfway
    // through the changes.
    execute("BEGIN IMMEDIATE");
    try {
        Statement update(database_,
                         "UPDATE documents SET path = ?1, untitled = ?2, base = ?3, file_size = ?4, "
                         "file_modified_ns = ?5, file_hash = ?6, format_index = ?7, snapshot = ?8, "
                         "file_kind = ?9, decoded_source = ?10, source_format = ?11, "
                         "finer_source = ?12, modified = ?13, saving_path = ?14 WHERE id = ?15");
        bindDocument(update, document);
        update.bind(15, document.id);
        update.step();
        Statement remove(database_, "DELETE FROM steps WHERE document = ?1");
        remove.bind(1, document.id);
        remove.step();
        execute("COMMIT");
    } catch (...) {
        // Calls SQLite directly because execute could throw and hide the first error. The
        // statements went out of scope before this block, so none is left running.
        sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    for (const std::string& name : oldFiles) {
        ::unlink(pathOf(name).c_str());
    }
}

// One statement outside a transaction commits by itself. An id that no row has changes nothing and
// raises no error.
void RecoveryStore::markSaving(std::int64_t document, const std::string& path) {
    Statement update(database_, "UPDATE documents SET saving_path = ?1 WHERE id = ?2");
    update.bind(1, path).bind(2, document);
    update.step();
}

// The step and the document's modified flag are stored together, so neither is found without the
// other. A repeated sequence or an unknown document breaks a constraint, which undoes both and
// throws. A clip file the step names has to be in the folder before this call.
void RecoveryStore::addStep(std::int64_t document, const RecoveryStep& step, bool modifiedAfter) {
    execute("BEGIN IMMEDIATE");
    try {
        Statement insert(database_,
                         "INSERT INTO steps(document, sequence, kind, opcode, start, count, start2, "
                         "count2, params, params2, subtracts_clipboard, mix_options, anti_alias, "
                         "clip_header, clip_file, frames_after, block_align_after, label) "
                         "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
                         "?16, ?17, ?18)");
        // Placeholder 1 is the document, so each column sits two higher here than in stepColumns:
        // sequence is bound as 2 and read as 0, label is bound as 18 and read as 16.
        const EditRequest& request = step.request;
        insert.bind(1, document)
            .bind(2, step.sequence)
            .bind(3, std::int64_t{static_cast<std::int8_t>(step.kind)})
            .bind(4, std::int64_t{request.opcode})
            .bind(5, std::int64_t{request.start})
            .bind(6, std::int64_t{request.count})
            .bind(7, std::int64_t{request.start2})
            .bind(8, std::int64_t{request.count2})
            .bind(9, request.params.data(), request.params.size())
            .bind(10, request.params2.data(), request.params2.size())
            .bind(11, std::int64_t{request.subtractsClipboard})
            .bind(12, &step.mix, sizeof step.mix)
            .bind(13, std::int64_t{step.antiAlias})
            .bind(14, &step.clipHeader, sizeof step.clipHeader)
            .bind(15, step.clipFile)
            .bind(16, std::int64_t{step.framesAfter})
            .bind(17, std::int64_t{step.blockAlignAfter})
            .bind(18, request.label);
        insert.step();
        Statement update(database_, "UPDATE documents SET modified = ?1 WHERE id = ?2");
        update.bind(1, std::int64_t{modifiedAfter}).bind(2, document);
        update.step();
        execute("COMMIT");
    } catch (...) {
        sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Gives names within the folder, not full paths. It reads them from the rows, so it has to be
// called before those rows are changed or deleted.
std::vector<std::string> RecoveryStore::filesOf(std::int64_t document) {
    Statement files(database_,
                    "SELECT clip_file FROM steps WHERE document = ?1 AND clip_file != '' "
                    "UNION ALL SELECT snapshot FROM documents WHERE id = ?1 AND snapshot != ''");
    files.bind(1, document);
    std::vector<std::string> names;
    while (files.step()) {
        names.push_back(files.text(0));
    }
    return names;
}

void RecoveryStore::removeDocument(std::int64_t document) {
    // The row goes first: a crash between leaves files that no row names, which go with the
    // database, never a row whose files are missing.
    const std::vector<std::string> names = filesOf(document);
    // The steps go with this row through the cascade, which is why their file names were gathered
    // above.
    Statement remove(database_, "DELETE FROM documents WHERE id = ?1");
    remove.bind(1, document);
    remove.step();
    for (const std::string& name : names) {
        ::unlink(pathOf(name).c_str());
    }
}

std::vector<RecoveryDocument> RecoveryStore::documents() {
    Statement select(database_,
                     "SELECT id, path, untitled, base, file_size, file_modified_ns, file_hash, "
                     "format_index, snapshot, file_kind, decoded_source, source_format, "
                     "finer_source, modified, saving_path FROM documents ORDER BY id");
    std::vector<RecoveryDocument> documents;
    while (select.step()) {
        // The id is column 0, so from path on each column has the same number as its placeholder
        // in bindDocument.
        RecoveryDocument document;
        document.id = select.integer(0);
        document.path = select.text(1);
        document.untitled = select.integer(2) != 0;
        document.base = static_cast<RecoveryBase>(select.integer(3));
        document.fingerprint = {select.integer(4), select.integer(5),
                                static_cast<std::uint64_t>(select.integer(6))};
        document.formatIndex = static_cast<std::int32_t>(select.integer(7));
        document.snapshot = select.text(8);
        document.fileKind = static_cast<std::int32_t>(select.integer(9));
        document.decodedSource = select.integer(10) != 0;
        document.sourceFormat = select.text(11);
        document.finerSource = select.text(12);
        document.modified = select.integer(13) != 0;
        document.savingPath = select.text(14);
        documents.push_back(std::move(document));
    }
    return documents;
}

// Gives the steps in the order in which they are to be done again. One blob of the wrong size
// throws, and then no steps are returned at all, not even those before it.
std::vector<RecoveryStep> RecoveryStore::steps(std::int64_t document) {
    const std::string sql = std::string("SELECT ") + stepColumns +
                            " FROM steps WHERE document = ?1 ORDER BY sequence";
    Statement select(database_, sql.c_str());
    select.bind(1, document);
    std::vector<RecoveryStep> steps;
    while (select.step()) {
        RecoveryStep step;
        step.sequence = select.integer(0);
        step.kind = static_cast<RecoveryStepKind>(select.integer(1));
        EditRequest& request = step.request;
        request.opcode = static_cast<std::int8_t>(select.integer(2));
        request.start = static_cast<std::int32_t>(select.integer(3));
        request.count = static_cast<std::int32_t>(select.integer(4));
        request.start2 = static_cast<std::int32_t>(select.integer(5));
        request.count2 = static_cast<std::int32_t>(select.integer(6));
        select.blob(7, request.params.data(), request.params.size());
        select.blob(8, request.params2.data(), request.params2.size());
        request.subtractsClipboard = select.integer(9) != 0;
        select.blob(10, &step.mix, sizeof step.mix);
        step.antiAlias = static_cast<std::int8_t>(select.integer(11));
        select.blob(12, &step.clipHeader, sizeof step.clipHeader);
        step.clipFile = select.text(13);
        step.framesAfter = static_cast<std::int32_t>(select.integer(14));
        step.blockAlignAfter = static_cast<std::uint16_t>(select.integer(15));
        request.label = select.text(16);
        steps.push_back(std::move(step));
    }
    return steps;
}

std::string RecoveryStore::pathOf(const std::string& name) const { return folder_ + "/" + name; }

// Returns once the bytes and the file's name are both on the disk, so a row written afterwards can
// name the file. An existing file of that name is overwritten. If writing or syncing the file
// itself fails, the partial file is deleted.
std::string RecoveryStore::writeBytes(const std::string& name, const std::uint8_t* bytes,
                                      std::size_t size) {
    const std::string path = pathOf(name);
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        throwSystemError(path);
    }
    std::size_t written = 0;
    while (written < size) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. A
        // signal before any byte was written is no failure, and the same piece is tried again.
        const ssize_t result = ::write(descriptor, bytes + written, size - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            // close and unlink can change errno, so the cause of the failure is put aside for the
            // message.
            const int error = errno;
            ::close(descriptor);
            ::unlink(path.c_str());
            errno = error;
            throwSystemError(path);
        }
        written += static_cast<std::size_t>(result);
    }
    if (::fsync(descriptor) != 0) {
        ::close(descriptor);
        ::unlink(path.c_str());
        throwSystemError(path);
    }
    ::close(descriptor);
    syncFolder(folder_);
    return name;
}

// Moves a finished file into the folder without copying it, replacing one of that name. A rename
// cannot cross file systems; then, as on other failures, the result is false and the file stays
// where it was. The name is synced here, but the contents are not, so they must be on the disk
// already.
bool RecoveryStore::adoptFile(const std::string& name, const std::string& path) {
    if (::rename(path.c_str(), pathOf(name).c_str()) != 0) {
        return false;
    }
    syncFolder(folder_);
    return true;
}

// For "x" this deletes the folder "x.d", then "x-wal", "x-shm" and last "x" itself. Files that are
// absent or cannot be deleted are passed over without a word. The database must be closed first,
// since SQLite still uses the side files while it is open.
void RecoveryStore::removeAll(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path + ".d", ignored);
    for (const char* suffix : {"-wal", "-shm", ""}) {
        std::filesystem::remove(path + suffix, ignored);
    }
}

}  // namespace tessarune
