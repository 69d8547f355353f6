/*
 * Keeps a growing WAV file consistent on the disk and recovers one that was left unfinished.
 * createTakeFile fills a TakeFile whose open descriptor holds the lock; appendToTake writes after
 * the data counted in dataBytes, and syncTake alone then brings the header up to that count.
 * finishTake does a last sync and gives up the descriptor. takeIsRecording and repairTakeFile work
 * from a path instead, on files this process need not have made.
 */
#include "formats/take_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <span>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarune {

namespace {

// Writes at explicit offsets, so the descriptor's file position plays no part. A short write goes
// on from where it stopped, and an interrupted one is repeated; after a failure, part of the bytes
// may already be in the file.
bool writeAll(int descriptor, const std::uint8_t* bytes, std::size_t count, std::int64_t offset) {
    while (count > 0) {
        const ssize_t written = pwrite(descriptor, bytes, count, offset);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
        offset += written;
    }
    return true;
}

bool writeHeader(int descriptor, WavHeader header, std::int64_t dataBytes) {
    header.dataSize = static_cast<std::uint32_t>(dataBytes);
    // The RIFF size leaves out its own first 8 bytes but counts the other 36 of the header: 1000
    // data bytes give 1036.
    header.riffSize = static_cast<std::uint32_t>(dataBytes + 36);
    std::array<std::uint8_t, wavHeaderBytes> bytes{};
    encodeWavHeader(header, bytes);
    return writeAll(descriptor, bytes.data(), bytes.size(), 0);
}

// The folder's entry for a new file is on the disk too, so the take survives a power cut.
void syncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The slash is kept so that a file in the root gives "/" and not an empty name; a bare file
    // name gives the current folder.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        (void)fsync(descriptor);
        close(descriptor);
    }
}

bool isTakeFormat(const WavHeader& header) {
    // The blockAlign test also rules out zero, which repairTakeFile relies on when it divides by
    // it.
    return header.formatTag == 1 && (header.channels == 1 || header.channels == 2) &&
           (header.bitsPerSample == 8 || header.bitsPerSample == 16) &&
           header.blockAlign == header.channels * (header.bitsPerSample / 8) &&
           header.sampleRate > 0 && header.fmtSize == 16;
}

}  // namespace

std::int64_t takeLimitBytes(std::uint16_t blockAlign) {
    const std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    // At 4 bytes a frame, 2,147,483,647 rounds down to 2,147,483,644. A zero frame size gives 0
    // instead of a division by zero.
    return blockAlign == 0 ? 0 : limit / blockAlign * blockAlign;
}

// take is filled only after every step that can fail, so on false it is as the caller left it.
bool createTakeFile(TakeFile& take, const std::string& path, const WavHeader& format,
                    TakeAccess access) {
    // Never over a file that exists: a take left behind is the user's until they answer.
    struct stat existing {};
    // lstat does not follow links, so even a symbolic link that leads nowhere counts as existing.
    if (lstat(path.c_str(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    // Made under another name and locked before it takes its own, so that no scan for takes
    // left behind ever sees it unlocked.
    const std::string fresh = path + ".new";
    const mode_t mode = access == TakeAccess::userOnly ? 0600 : 0666;
    OpenFile file(open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!file.isOpen()) {
        return false;
    }
    // The lock belongs to the open file and not to its name, so it holds across the rename. The
    // header is flushed first, so the final name never stands for a file without one.
    if (flock(file.descriptor(), LOCK_EX | LOCK_NB) != 0 ||
        !writeHeader(file.descriptor(), format, 0) || fdatasync(file.descriptor()) != 0 ||
        rename(fresh.c_str(), path.c_str()) != 0) {
        // unlink may set errno itself, and the caller is to see the first error.
        const int error = errno;
        unlink(fresh.c_str());
        errno = error;
        return false;
    }
    syncFolderOf(path);
    take.file = std::move(file);
    take.path = path;
    take.header = format;
    take.dataBytes = 0;
    take.syncedBytes = 0;
    return true;
}

bool appendToTake(TakeFile& take, const std::uint8_t* bytes, std::size_t count) {
    if (!writeAll(take.file.descriptor(), bytes, count,
                  static_cast<std::int64_t>(wavHeaderBytes) + take.dataBytes)) {
        return false;
    }
    // Counted only once all bytes are written, so after a failure the next append starts at the
    // same offset and overwrites the incomplete piece.
    take.dataBytes += static_cast<std::int64_t>(count);
    return true;
}

bool syncTake(TakeFile& take) {
    // The data first: a header that names bytes not yet on the disk would name garbage.
    if (fdatasync(take.file.descriptor()) != 0 ||
        !writeHeader(take.file.descriptor(), take.header, take.dataBytes) ||
        fdatasync(take.file.descriptor()) != 0) {
        return false;
    }
    // Reached only when all three steps succeeded; after a failure the figure of the last good
    // sync stands.
    take.syncedBytes = take.dataBytes;
    return true;
}

// The file is closed even when the sync fails, so a failed finish cannot be tried again: a second
// call finds no open file and returns false.
bool finishTake(TakeFile& take) {
    const bool synced = take.file.isOpen() && syncTake(take);
    take.file = OpenFile();
    return synced;
}

bool takeIsRecording(const std::string& path) {
    const OpenFile file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen()) {
        return false;
    }
    // A shared lock is refused while a take holds its exclusive one, yet two callers asking at
    // once do not mistake each other for a recording. Only EWOULDBLOCK means locked; other errors
    // count as not recording.
    if (flock(file.descriptor(), LOCK_SH | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK;
    }
    flock(file.descriptor(), LOCK_UN);
    return false;
}

std::optional<std::int64_t> repairTakeFile(const std::string& path) {
    const OpenFile file(open(path.c_str(), O_RDWR | O_CLOEXEC));
    struct stat status {};
    if (!file.isOpen() || fstat(file.descriptor(), &status) != 0) {
        return std::nullopt;
    }
    std::array<std::uint8_t, wavHeaderBytes> bytes{};
    if (readAt(file.descriptor(), bytes, 0) != static_cast<std::int64_t>(bytes.size())) {
        return std::nullopt;
    }
    const WavHeader header = decodeWavHeader(bytes);
    if (header.riffId != fourCC("RIFF") || header.waveId != fourCC("WAVE") ||
        header.fmtId != fourCC("fmt ") || header.dataId != fourCC("data") ||
        !isTakeFormat(header)) {
        return std::nullopt;
    }
    // Not negative, since a whole header was just read. The length comes from the file and not
    // from the header's dataSize, which may be older than the last bytes appended.
    const std::int64_t held = status.st_size - static_cast<std::int64_t>(wavHeaderBytes);
    // With 4-byte frames, 1003 held bytes are 250 whole frames, so 1000 are kept.
    const std::int64_t data =
        std::min(held / header.blockAlign * header.blockAlign, takeLimitBytes(header.blockAlign));
    // A torn last frame is cut, so that the file is a WAV file every reader takes.
    if (ftruncate(file.descriptor(), static_cast<off_t>(wavHeaderBytes) + data) != 0 ||
        !writeHeader(file.descriptor(), header, data) || fsync(file.descriptor()) != 0) {
        return std::nullopt;
    }
    return data;
}

}  // namespace tessarune
