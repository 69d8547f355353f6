// Writes a new version of a file beside it and puts it in place only when every byte was
// written: a failed save never leaves a half-written file where the old one was.
#pragma once

#include <cstdint>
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

    // Creates the temporary file in the target's directory. A symbolic link as target is
    // followed, so that the file it names is replaced and the link stays.
    [[nodiscard]] bool open(const char* targetPath);
    [[nodiscard]] bool write(std::span<const std::uint8_t> bytes);
    // Flushes and closes the temporary file, then renames it over the target.
    [[nodiscard]] bool commit();

private:
    void discard();

    int fd_ = -1;
    std::string target_;
    std::string temporary_;
};

}  // namespace tessarune
