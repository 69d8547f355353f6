#include "platform/replacement_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/progress.h"

namespace tessarune {

namespace {

// As many as the kernel follows before it gives up with ELOOP.
constexpr int maxLinkHops = 40;
constexpr int maxNameAttempts = 100;
// Every signal whose default action ends the program, but for SIGKILL and SIGSTOP, which
// cannot be caught, and SIGXFSZ, which is ignored instead (see installRemovalHandler). The
// real-time signals, which end it too, are added where the set is made.
constexpr std::array endingSignals{SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,
                                   SIGBUS,  SIGFPE,    SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,
                                   SIGALRM, SIGTERM,   SIGSTKFLT, SIGXCPU, SIGVTALRM,
                                   SIGPROF, SIGIO,     SIGPWR,  SIGSYS};

constexpr char temporaryPrefix[] = ".tessarune-save-";
constexpr std::size_t prefixLength = sizeof(temporaryPrefix) - 1;
constexpr std::size_t suffixLength = 6;
using TemporaryName = std::array<char, prefixLength + suffixLength + 1>;

// Computes the name alone, so that the signal handler may call it.
TemporaryName temporaryName(std::uint64_t suffix) {
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::uint64_t letters = sizeof(alphabet) - 1;
    TemporaryName name{};
    std::copy_n(temporaryPrefix, prefixLength, name.begin());
    for (std::size_t i = 0; i < suffixLength; ++i) {
        name[prefixLength + i] = alphabet[suffix % letters];
        suffix /= letters;
    }
    return name;
}

std::uint64_t randomSuffix() {
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == sizeof value) {
        return value;
    }
    // Without the kernel's randomness the clock still differs from one attempt to the next.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15u ^
           static_cast<std::uint64_t>(now.tv_sec) ^ (static_cast<std::uint64_t>(::getpid()) << 32);
}

// The temporary files being written, for the signal handler to remove. A slot holds a
// directory and the random part of a name in lock-free atomics, so that the handler needs no
// lock and no memory.
struct LiveTemporary {
    std::atomic<bool> taken{false};
    std::atomic<int> directoryFd{-1};
    std::atomic<std::uint64_t> suffix{0};
};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<std::uint64_t>::is_always_lock_free);

// More than any caller keeps open at once; a file beyond them is written all the same, only
// without the clean-up on a signal.
std::array<LiveTemporary, 16> liveTemporaries;

int registerTemporary(int directoryFd, std::uint64_t suffix) {
    for (std::size_t slot = 0; slot < liveTemporaries.size(); ++slot) {
        LiveTemporary& live = liveTemporaries[slot];
        if (!live.taken.exchange(true)) {
            live.suffix.store(suffix);
            live.directoryFd.store(directoryFd);
            return static_cast<int>(slot);
        }
    }
    return -1;
}

void unregisterTemporary(int slot) {
    LiveTemporary& live = liveTemporaries[static_cast<std::size_t>(slot)];
    live.directoryFd.store(-1);
    live.taken.store(false);
}

void removeLiveTemporaries(int signal) {
    const int savedErrno = errno;
    for (const LiveTemporary& live : liveTemporaries) {
        const int directoryFd = live.directoryFd.load();
        if (directoryFd >= 0) {
            ::unlinkat(directoryFd, temporaryName(live.suffix.load()).data(), 0);
        }
    }
    // End as the signal would have: it is blocked while this runs and arrives, with its
    // default action, as soon as the handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = savedErrno;
}

sigset_t endingSignalSet() {
    sigset_t set;
    ::sigemptyset(&set);
    for (const int signal : endingSignals) {
        ::sigaddset(&set, signal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        ::sigaddset(&set, signal);
    }
    return set;
}

bool hasDefaultAction(int signal) {
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
           current.sa_handler == SIG_DFL;
}

// Only where the signal would end the program anyway: an ignored one (as under nohup) and
// another part's handler are left as they are. A write past the file-size limit then fails
// as on a full disk and is reported, where SIGXFSZ would end the program mid-save.
bool installRemovalHandler() {
    struct sigaction removal {};
    removal.sa_handler = removeLiveTemporaries;
    removal.sa_mask = endingSignalSet();
    removal.sa_flags = SA_RESTART;
    for (int signal = 1; signal <= SIGRTMAX; ++signal) {
        if (::sigismember(&removal.sa_mask, signal) == 1 && hasDefaultAction(signal)) {
            ::sigaction(signal, &removal, nullptr);
        }
    }
    if (hasDefaultAction(SIGXFSZ)) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, nullptr);
    }
    return true;
}

void installRemovalOnSignalsOnce() {
    [[maybe_unused]] static const bool installed = installRemovalHandler();
}

// Holds the ending signals back while a temporary file is created and registered, so that
// none arrives between the two.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        const sigset_t ending = endingSignalSet();
        ::pthread_sigmask(SIG_BLOCK, &ending, &previous_);
    }
    ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t previous_{};
};

std::string directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> linkTarget(const std::string& link) {
    std::array<char, 4096> target{};
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
        return std::nullopt;
    }
    return std::string(target.data(), static_cast<std::size_t>(length));
}

// The path after every symbolic link: the file to replace, or a name that is not taken yet
// (where a dangling link points). A relative link counts from the link's own directory.
std::optional<std::string> followLinks(std::string path) {
    for (int hop = 0; hop <= maxLinkHops; ++hop) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return path;
        }
        const std::optional<std::string> target = linkTarget(path);
        if (!target) {
            return std::nullopt;
        }
        path = target->front() == '/' ? *target : directoryOf(path) + "/" + *target;
    }
    return std::nullopt;
}

bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool isOneOfOurGroups(gid_t group) {
    if (group == ::getegid()) {
        return true;
    }
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) {
        return false;
    }
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 &&
           std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// From the mode bits, not access(2), so that root too leaves a write-protected file alone.
bool modeLetsUsWrite(const struct stat& file) {
    if (file.st_uid == ::geteuid()) {
        return (file.st_mode & S_IWUSR) != 0;
    }
    if (isOneOfOurGroups(file.st_gid)) {
        return (file.st_mode & S_IWGRP) != 0;
    }
    return (file.st_mode & S_IWOTH) != 0;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The mode of the new version: the old file's, or what the umask allows for a new one.
// Nothing when the name holds what must not be replaced: a link, a device, a pipe, a socket,
// a directory, or a file this user may not write.
std::optional<mode_t> modeForReplacing(int directoryFd, const std::string& name) {
    struct stat existing {};
    if (::fstatat(directoryFd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? std::optional(newFileMode()) : std::nullopt;
    }
    if (!S_ISREG(existing.st_mode) || !modeLetsUsWrite(existing)) {
        return std::nullopt;
    }
    return existing.st_mode & 07777;
}

// A directory fsync that the file system cannot do is no failure of the save.
bool syncDirectory(int directoryFd) {
    return ::fsync(directoryFd) == 0 || errno == EINVAL || errno == ENOTSUP;
}

}  // namespace

ReplacementFile::~ReplacementFile() { discard(); }

bool ReplacementFile::open(const char* targetPath) {
    discard();
    const std::optional<std::string> target = followLinks(targetPath);
    if (!target) {
        return false;
    }
    const int directoryFd =
        ::open(directoryOf(*target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return directoryFd >= 0 && create(directoryFd, nameOf(*target));
}

bool ReplacementFile::open(int directoryFd, const char* name) {
    discard();
    const int ownDirectoryFd = ::fcntl(directoryFd, F_DUPFD_CLOEXEC, 0);
    return ownDirectoryFd >= 0 && create(ownDirectoryFd, name);
}

bool ReplacementFile::create(int directoryFd, std::string name) {
    directoryFd_ = directoryFd;
    name_ = std::move(name);
    const std::optional<mode_t> mode =
        isPlainName(name_) ? modeForReplacing(directoryFd_, name_) : std::nullopt;
    if (!mode) {
        discard();
        return false;
    }
    installRemovalOnSignalsOnce();
    {
        const EndingSignalsHeld held;
        for (int attempt = 0; attempt < maxNameAttempts && fd_ < 0; ++attempt) {
            const std::uint64_t suffix = randomSuffix();
            fd_ = ::openat(directoryFd_, temporaryName(suffix).data(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd_ >= 0) {
                suffix_ = suffix;
                slot_ = registerTemporary(directoryFd_, suffix);
            } else if (errno != EEXIST) {
                break;
            }
        }
    }
    if (fd_ < 0 || ::fchmod(fd_, *mode) != 0) {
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
    WorkMeter meter(static_cast<std::int64_t>(bytes.size()), piece);
    while (!bytes.empty()) {
        const std::size_t chunk = std::min(bytes.size(), piece);
        const ssize_t written = ::write(fd_, bytes.data(), chunk);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0 || !meter.advance(written)) {
            discard();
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
    const int fd = std::exchange(fd_, -1);
    // The bytes reach the disk before the new name does, so that after a power cut the name
    // holds the old file or the whole new one, never an empty or torn one.
    const bool synced = ::fsync(fd) == 0;
    // close() is where a full disk or a lost network share may first be reported.
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed ||
        ::renameat(directoryFd_, temporaryName(*suffix_).data(), directoryFd_, name_.c_str()) !=
            0) {
        discard();
        return false;
    }
    forgetTemporary();
    const bool renameSynced = syncDirectory(directoryFd_);
    discard();
    return renameSynced;
}

void ReplacementFile::forgetTemporary() {
    if (slot_ >= 0) {
        unregisterTemporary(slot_);
        slot_ = -1;
    }
    suffix_.reset();
}

void ReplacementFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (suffix_) {
        ::unlinkat(directoryFd_, temporaryName(*suffix_).data(), 0);
        forgetTemporary();
    }
    if (directoryFd_ >= 0) {
        ::close(directoryFd_);
        directoryFd_ = -1;
    }
}

}  // namespace tessarune
