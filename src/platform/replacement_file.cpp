#include "platform/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tessarune {

namespace {

std::string resolvedTarget(const char* path) {
    struct stat link {};
    if (::lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(path, nullptr), &std::free);
        if (real) {
            return real.get();
        }
    }
    return path;
}

std::string directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A replaced file keeps its permissions; a new one gets what the umask allows.
mode_t modeForTarget(const std::string& target) {
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        return existing.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

ReplacementFile::~ReplacementFile() { discard(); }

bool ReplacementFile::open(const char* targetPath) {
    discard();
    target_ = resolvedTarget(targetPath);
    // mkstemp replaces the six trailing X.
    std::string pattern = directoryOf(target_) + "/.tessarune-save-" + std::string(6, 'X');
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) {
        return false;
    }
    temporary_ = pattern;
    if (::fchmod(fd_, modeForTarget(target_)) != 0) {
        discard();
        return false;
    }
    return true;
}

bool ReplacementFile::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) {
        return false;
    }
    // Pieces of 1 MiB: the kernel copies each while it is still in the cache, which makes a
    // large file's write several times faster than one call.
    constexpr std::size_t piece = 1 << 20;
    while (!bytes.empty()) {
        const std::size_t chunk = std::min(bytes.size(), piece);
        const ssize_t written = ::write(fd_, bytes.data(), chunk);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

bool ReplacementFile::commit() {
    if (fd_ < 0) {
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    // close() is where a full disk or a lost network share may first be reported.
    if (::close(fd) != 0 || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void ReplacementFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace tessarune
