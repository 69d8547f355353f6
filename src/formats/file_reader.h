// Reads of a file's fields at given positions, through its stdio stream, so that a file in
// memory (fmemopen) reads as one on disk.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tessarune {

class FileReader {
public:
    explicit FileReader(std::FILE* file) : file_(file) {}

    bool size(std::int64_t& bytes) {
        if (::fseeko(file_, 0, SEEK_END) != 0) {
            failed_ = true;
            return false;
        }
        bytes = ::ftello(file_);
        return bytes >= 0;
    }

    // False with failed() clear when the file simply holds fewer bytes.
    bool readAt(std::int64_t position, std::uint8_t* bytes, std::size_t count) {
        if (::fseeko(file_, position, SEEK_SET) != 0) {
            failed_ = true;
            return false;
        }
        if (std::fread(bytes, 1, count, file_) != count) {
            failed_ = std::ferror(file_) != 0;
            return false;
        }
        return true;
    }

    bool failed() const { return failed_; }

private:
    std::FILE* file_;
    bool failed_ = false;
};

}  // namespace tessarune
