// Writes a new version of a file beside it and puts it in place only when every byte was
// written and is on the disk: a failed save never leaves a half-written file where the old
// one was, and a save ended by a signal (any that can be caught) leaves no temporary file
// behind; a write past the file-size limit is a failed write.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tessarune {

class ReplacementFile {
public:
    ReplacementFile() = default;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    // Removes the temporary file unless commit() succeeded.
    ~ReplacementFile();

    // Creates the temporary file in the target's directory. Symbolic links are followed, so
    // that the file they name is replaced and the links stay. Refused when the target exists
    // and is not a regular file, or when its mode bits do not let this user write it.
    [[nodiscard]] bool open(const char* targetPath);
    // The same for the file called name in an open directory, except that a symbolic link
    // of that name is refused, never followed. The directory may be closed after the call.
    [[nodiscard]] bool open(int directoryFd, const char* name);
    // A failed write removes the temporary file; what follows it fails too. So does a write
    // whose running work was cancelled.
    [[nodiscard]] bool write(std::span<const std::uint8_t> bytes);
    // The temporary file, open for writing, for a writer that needs to seek in it (-1 when
    // none is open); it stays this object's to commit or remove.
    int descriptor() const { return fd_; }
    // Puts the temporary file on the disk, renames it over the target, then puts the
    // directory on the disk.
    [[nodiscard]] bool commit();

private:
    [[nodiscard]] bool create(int directoryFd, std::string name);
    void forgetTemporary();
    void discard();

    int directoryFd_ = -1;
    int fd_ = -1;
    std::string name_;
    // The random part of the temporary file's name, while that file exists.
    std::optional<std::uint64_t> suffix_;
    // Where the signal handler finds the temporary file; -1 when it is not registered.
    int slot_ = -1;
};

}  // namespace tessarune
