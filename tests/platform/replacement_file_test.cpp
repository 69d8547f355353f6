// ReplacementFile on real files: what it refuses to replace, how it follows links, and what a
// failed or interrupted save leaves behind.
#include "platform/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "support/file_size_limit.h"
#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::FileSizeLimit;
using testing::readFileBytes;
using testing::TemporaryDirectory;
using testing::writeFileBytes;

// The old and new contents differ in length as well as in value, so comparing bytes cannot mistake
// one for the other, nor a partly written file for either.
const Bytes oldBytes{1, 2, 3};
// At 4096 bytes this is longer than the 1000-byte limit set in the failure test below, so writing
// it has to cross that limit.
const Bytes newBytes(4096, 7);
// chown takes plain numbers and needs no account behind them. The permission cases rely on these
// ids differing from the effective ids of the test process.
constexpr uid_t otherUser = 12345;
constexpr gid_t otherGroup = 12345;

// What stands under one name, enough to see that nothing about it changed.
struct Standing {
    mode_t mode;
    // A file renamed over another brings its own inode, so this tells a replaced file from an
    // untouched one even when mode and bytes are equal.
    ino_t inode;
    uid_t owner;
    // Filled from st_rdev, the device that a special file stands for, not from the file system
    // that holds the entry.
    dev_t device;
    std::string linkTarget;
    Bytes bytes;
    bool operator==(const Standing&) const = default;
};

// Everything in a directory tree, links not followed.
std::map<std::string, Standing> snapshot(const fs::path& directory) {
    std::map<std::string, Standing> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
        // lstat describes a link itself where stat would describe its target. The empty braces
        // make the fields zero instead of indeterminate should lstat fail.
        struct stat status {};
        ::lstat(entry.path().c_str(), &status);
        Standing standing{status.st_mode, status.st_ino, status.st_uid, status.st_rdev, {}, {}};
        // Contents are read for links and regular files alone. Opening a FIFO for reading would
        // wait for a writer and hang the test.
        if (S_ISLNK(status.st_mode)) {
            standing.linkTarget = fs::read_symlink(entry.path()).string();
        } else if (S_ISREG(status.st_mode)) {
            standing.bytes = readFileBytes(entry.path().string());
        }
        // Keys are relative to the directory and sorted by the map, so the order in which the
        // iterator yields entries has no effect on a comparison.
        entries.emplace(entry.path().lexically_relative(directory).string(), standing);
    }
    return entries;
}

bool isTemporary(const fs::path& path) {
    return path.filename().string().starts_with(".tessarune-save-");
}

// Searches subdirectories too, because a temporary file may stand beside a target that is not at
// the top of the tree.
std::vector<std::string> temporariesIn(const fs::path& directory) {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
        if (isTemporary(entry.path())) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// Stops at the first step that fails, so commit is reached only after a complete write. The
// ReplacementFile is destroyed before the caller looks at the result.
bool replace(const std::string& target, const Bytes& bytes) {
    ReplacementFile file;
    return file.open(target.c_str()) && file.write(bytes) && file.commit();
}

std::string putOld(const TemporaryDirectory& directory, const std::string& name) {
    const std::string path = directory.file(name);
    writeFileBytes(path, oldBytes);
    return path;
}

// GoogleTest accepts only letters, digits and underscores in the name of a parameterised case, and
// the names must be unique within a suite. "our file 0644" becomes "our_file_0644".
std::string nameOf(const std::string& text) {
    std::string name = text;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
    return name;
}

bool isRoot() {
    return ::geteuid() == 0;
}

// Who may write is read from the mode bits alone: the owner's bits for the owner, else the
// group's for a member of the file's group, else the others'. Root is held to them too.
struct ModeCase {
    const char* what;
    bool ownedByUs;
    bool inOurGroup;
    mode_t mode;
    bool replaced;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModeCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.what;
}

class WhoMayWrite : public ::testing::TestWithParam<ModeCase> {};

TEST_P(WhoMayWrite, IsDecidedByTheModeBitsThatApplyToUs) {
    const ModeCase& c = GetParam();
    if (!c.ownedByUs && !isRoot()) {
        GTEST_SKIP() << "giving a file to another user needs root";
    }
    TemporaryDirectory directory;
    const std::string target = putOld(directory, "old.wav");
    // When the tests run as root, "us" is root, whom the kernel would let write to a 0444 file.
    // The refusal expected there can therefore come only from reading the mode bits.
    ASSERT_EQ(::chown(target.c_str(), c.ownedByUs ? ::geteuid() : otherUser,
                      c.inOurGroup ? ::getegid() : otherGroup),
              0);
    ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
    // Taken after chown and chmod, so that it holds the exact state a refusal has to leave.
    const auto before = snapshot(directory.path());

    ReplacementFile file;
    const bool opened = file.open(target.c_str());
    EXPECT_EQ(opened, c.replaced);
    if (opened) {
        EXPECT_TRUE(file.write(newBytes) && file.commit());
        EXPECT_EQ(readFileBytes(target), newBytes);
        // The file now under the name is the replacement, so equal permissions mean that the old
        // mode was carried over to it.
        EXPECT_EQ(fs::status(target).permissions(), fs::perms(c.mode));
    } else {
        // Comparing the whole directory also catches a temporary file that a refused open had left
        // behind.
        EXPECT_EQ(snapshot(directory.path()), before);
    }
}

// The first class that applies decides, even when a later one would allow more. Our 0466 file is
// refused on the owner digit 4 although group and others have 6. Their 0646 file is refused to a
// member of its group on the middle 4, but accepted from outside the group on the last 6.
INSTANTIATE_TEST_SUITE_P(
    ModeBits, WhoMayWrite,
    ::testing::Values(ModeCase{"our file 0644", true, true, 0644, true},
                      ModeCase{"our read-only file 0444", true, true, 0444, false},
                      ModeCase{"our file only others may write 0466", true, true, 0466, false},
                      ModeCase{"their file 0644 in our group", false, true, 0644, false},
                      ModeCase{"their file 0664 in our group", false, true, 0664, true},
                      ModeCase{"their file 0646 in our group", false, true, 0646, false},
                      ModeCase{"their file 0646 in their group", false, false, 0646, true},
                      ModeCase{"their file 0664 in their group", false, false, 0664, false}),
    [](const auto& info) { return nameOf(info.param.what); });

// What stands under the target's name is not a regular file, or cannot be reached.
struct RefusedCase {
    const char* what;
    // Prepares the directory and names the target; empty when it cannot here.
    std::function<std::string(const TemporaryDirectory&)> prepare;
};
void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.what;
}

class RefusedTarget : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTarget, IsLeftAsItWasAndNothingIsCreated) {
    TemporaryDirectory directory;
    // An empty name means that the entry could not be made, for lack of privilege for instance,
    // and the case is skipped instead of failing.
    const std::string target = GetParam().prepare(directory);
    if (target.empty()) {
        GTEST_SKIP() << "cannot be made here";
    }
    const auto before = snapshot(directory.path());
    ReplacementFile file;
    EXPECT_FALSE(file.open(target.c_str()));
    EXPECT_EQ(snapshot(directory.path()), before);
}

// Opening a FIFO for writing normally waits for a reader, so a save that opened its target before
// checking the type could hang here.
std::string fifo(const TemporaryDirectory& directory) {
    const std::string path = directory.file("pipe.wav");
    return ::mkfifo(path.c_str(), 0644) == 0 ? path : "";
}

std::string characterDevice(const TemporaryDirectory& directory) {
    // The same device as /dev/null, made here so that a fault cannot replace the real one.
    const std::string path = directory.file("null.wav");
    // mknod for a device needs privilege, so without root the name comes back empty and the case
    // is skipped.
    return isRoot() && ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0 ? path : "";
}

std::string unixSocket(const TemporaryDirectory& directory) {
    const std::string path = directory.file("socket.wav");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero must fit as well, hence >= and not >. With the 108-byte array of Linux
    // the longest usable path has 107 characters.
    if (path.size() >= sizeof address.sun_path) {
        return "";
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // If socket fails, fd is -1 and bind fails too, so this one result covers both calls.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    // bind created the entry in the file system, and closing the descriptor does not remove it.
    // The socket file is still there for the case to use.
    return bound ? path : "";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, RefusedTarget,
    ::testing::Values(RefusedCase{"a FIFO", fifo},
                      RefusedCase{"a directory",
                                  [](const TemporaryDirectory& d) {
                                      fs::create_directory(d.path() / "folder.wav");
                                      return d.file("folder.wav");
                                  }},
                      RefusedCase{"a character device", characterDevice},
                      RefusedCase{"a socket", unixSocket},
                      RefusedCase{"a link to a FIFO",
                                  [](const TemporaryDirectory& d) {
                                      fs::create_symlink("pipe.wav", d.path() / "link.wav");
                                      // The link is made first and dangles until the FIFO exists.
                                      // Without the FIFO it would name a missing file in an
                                      // existing directory, which is a target that can be saved
                                      // to, so the case is skipped then.
                                      return fifo(d).empty() ? "" : d.file("link.wav");
                                  }},
                      RefusedCase{"a loop of links",
                                  [](const TemporaryDirectory& d) {
                                      // Each link names the other, so following them never reaches
                                      // a file.
                                      fs::create_symlink("b.wav", d.path() / "a.wav");
                                      fs::create_symlink("a.wav", d.path() / "b.wav");
                                      return d.file("a.wav");
                                  }},
                      RefusedCase{"a dangling link into a missing directory",
                                  [](const TemporaryDirectory& d) {
                                      // The directory "gone" is never made, so no file could be
                                      // created at the link's target. A dangling link whose
                                      // directory exists is accepted, as the link test below
                                      // shows.
                                      fs::create_symlink("gone/new.wav", d.path() / "link.wav");
                                      return d.file("link.wav");
                                  }},
                      RefusedCase{
                          "a name ending in a slash",
                          [](const TemporaryDirectory& d) { return putOld(d, "old.wav") + "/"; }}),
    [](const auto& info) { return nameOf(info.param.what); });

TEST(ReplacementFileLinks, AreFollowedToTheFileTheyNameAndStayLinks) {
    struct Case {
        const char* what;
        // Makes the links and the files in the directory.
        std::function<void(const TemporaryDirectory&)> prepare;
        const char* opened;
        const char* written;
    };
    const Case cases[] = {
        {"an absolute link",
         [](const TemporaryDirectory& d) {
             putOld(d, "real.wav");
             fs::create_symlink(d.path() / "real.wav", d.path() / "link.wav");
         },
         "link.wav", "real.wav"},
        // Relative to the link's own directory, not to the working directory.
        {"a relative link in another directory",
         [](const TemporaryDirectory& d) {
             fs::create_directory(d.path() / "sub");
             putOld(d, "sub/real.wav");
             fs::create_symlink("real.wav", d.path() / "sub/link.wav");
         },
         "sub/link.wav", "sub/real.wav"},
        {"a link to a link",
         [](const TemporaryDirectory& d) {
             fs::create_directory(d.path() / "sub");
             putOld(d, "sub/real.wav");
             fs::create_symlink("sub/real.wav", d.path() / "second.wav");
             // The first link is absolute and the second relative, so resolving the chain has to
             // handle both kinds in one pass.
             fs::create_symlink(d.path() / "second.wav", d.path() / "first.wav");
         },
         "first.wav", "sub/real.wav"},
        {"a dangling link",
         [](const TemporaryDirectory& d) { fs::create_symlink("new.wav", d.path() / "link.wav"); },
         "link.wav", "new.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDirectory directory;
        c.prepare(directory);
        auto expected = snapshot(directory.path());
        EXPECT_TRUE(replace(directory.file(c.opened), newBytes));

        const auto after = snapshot(directory.path());
        // This has to be an ASSERT: at() below throws when the key is absent, as it would be if a
        // dangling link's target had not been created.
        ASSERT_TRUE(after.contains(c.written));
        EXPECT_EQ(after.at(c.written).bytes, newBytes);
        EXPECT_TRUE(S_ISREG(after.at(c.written).mode));
        // Everything else, the links included, is as it was.
        expected.erase(c.written);
        // The written file is taken out of both maps, since its inode and bytes are meant to
        // change. In the dangling case it is missing from the earlier snapshot, where erasing an
        // absent key does nothing. A leftover temporary file would show up as an extra entry here.
        auto others = after;
        others.erase(c.written);
        EXPECT_EQ(others, expected);
    }
}

TEST(ReplacementFileFailure, KeepsWhatStoodThereAndLeavesNoTemporaryFile) {
    struct Case {
        const char* what;
        // Runs between open and the writing; returns what undoes it.
        std::function<std::function<void()>(const std::string& target)> sabotage;
    };
    const Case cases[] = {
        {"a write past the file-size limit",
         [](const std::string&) -> std::function<void()> {
             // std::function needs a callable that can be copied, so the limit is held by a
             // shared_ptr. It lasts until the undo function resets the pointer, which is why that
             // lambda is mutable.
             auto limit = std::make_shared<FileSizeLimit>(1000);
             return [limit]() mutable { limit.reset(); };
         }},
        {"a rename onto a directory put there meanwhile",
         [](const std::string& target) -> std::function<void()> {
             fs::remove(target);
             // rename cannot put a regular file in the place of a directory, so here the failure
             // comes at commit, after the bytes were written.
             fs::create_directory(target);
             writeFileBytes(target + "/inside.wav", oldBytes);
             return [] {};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDirectory directory;
        const std::string target = putOld(directory, "old.wav");
        ReplacementFile file;
        ASSERT_TRUE(file.open(target.c_str()));
        const std::function<void()> undo = c.sabotage(target);
        // Taken after the sabotage, which may itself change what stands under the target's name.
        // The aim is to see that the failed save adds no change of its own.
        auto before = snapshot(directory.path());
        // Exactly one temporary file must exist while the save is open. Removing it from the
        // snapshot turns that into the state expected after the failure.
        ASSERT_EQ(std::erase_if(before, [](const auto& entry) { return isTemporary(entry.first); }),
                  1u);
        const bool saved = file.write(newBytes) && file.commit();
        undo();
        EXPECT_FALSE(saved);
        // The ReplacementFile is still alive at this point, so the temporary file must already
        // have been removed by the failing call and not by the destructor.
        EXPECT_EQ(snapshot(directory.path()), before);
    }
}

// Whether the signal had its default action when the tests started, before any save put
// the clean-up handler in its place.
const std::vector<int> defaultSignalsAtStart = [] {
    std::vector<int> signals;
    // Numbers that the C library reserves for itself make sigaction fail, and the condition below
    // passes over them.
    for (int signal = 1; signal <= SIGRTMAX; ++signal) {
        struct sigaction current {};
        // With SA_SIGINFO set the handler is held in sa_sigaction, which may share storage with
        // sa_handler, so the comparison with SIG_DFL means something only without that flag.
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
            (current.sa_flags & SA_SIGINFO) == 0) {
            signals.push_back(signal);
        }
    }
    return signals;
}();

bool handledByDefaultAtStart(int signal) {
    return std::find(defaultSignalsAtStart.begin(), defaultSignalsAtStart.end(), signal) !=
           defaultSignalsAtStart.end();
}

// A child process opens a replacement for a file, writes part of it and is ended by the
// signal; the parent looks at what it left.
class InterruptedSave : public ::testing::TestWithParam<int> {};

TEST_P(InterruptedSave, RemovesTheTemporaryFileAndEndsAsTheSignalWould) {
    const int signal = GetParam();
    // The present disposition shows whether the signal is ignored, but no longer whether it began
    // as the default, because an earlier save in this process may have installed a handler. The
    // list made at start answers that.
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    if (current.sa_handler == SIG_IGN) {
        GTEST_SKIP() << "the signal is ignored here, and an ignored signal is left ignored";
    }
    if (!handledByDefaultAtStart(signal)) {
        GTEST_SKIP() << "another handler (a sanitizer's) has the signal here, and it is left alone";
    }
    TemporaryDirectory directory;
    const std::string target = putOld(directory, "old.wav");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The default action of SIGQUIT, SIGSEGV and SIGABRT dumps core. A limit of zero keeps the
        // child from leaving a core file.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ReplacementFile file;
        // The 1 MiB is written but not committed, so the temporary file exists when the signal
        // arrives. If raise returned, _exit would end the child normally without running
        // destructors, and the parent's check for death by signal would fail.
        const bool written = file.open(target.c_str()) && file.write(Bytes(1 << 20, 7));
        ::raise(signal);
        ::_exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_EQ(temporariesIn(directory.path()), std::vector<std::string>{});
    EXPECT_EQ(readFileBytes(target), oldBytes);
}

// Those a user or the system sends, a fault, and a real-time signal.
INSTANTIATE_TEST_SUITE_P(Signals, InterruptedSave,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1,
                                           SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                           SIGSEGV, SIGABRT, SIGRTMIN),
                         [](const auto& info) {
                             // sigabbrev_np returns null for a real-time signal, so SIGRTMIN is
                             // named "RT" followed by its number.
                             const char* name = sigabbrev_np(info.param);
                             return name != nullptr ? std::string(name) : "RT" +
                                                      std::to_string(info.param);
                         });

// volatile sig_atomic_t is the type that a signal handler may portably write and ordinary code
// then read.
volatile std::sig_atomic_t ownHandlerRan = 0;

// Saves with SIGTERM raised part way, its disposition set beforehand as given; 0 when the
// save went on and the disposition was kept.
int saveThroughSigterm(void (*disposition)(int)) {
    // Set before open, so that the save finds this disposition already in place.
    std::signal(SIGTERM, disposition);
    const TemporaryDirectory directory;
    const std::string target = putOld(directory, "old.wav");
    ReplacementFile file;
    const bool opened = file.open(target.c_str()) && file.write(newBytes);
    ::raise(SIGTERM);
    // Reached only if the process survived the signal. The second write goes through the same
    // object, so the finished file holds 2 * 4096 = 8192 bytes.
    const bool saved = opened && file.write(newBytes) && file.commit();
    // For an ignored signal, getting this far is the evidence. For a handler, its flag must show
    // that it ran.
    const bool kept = disposition == SIG_IGN || ownHandlerRan == 1;
    return saved && kept && readFileBytes(target).size() == 2 * newBytes.size() ? 0 : 1;
}

// A fresh process for each, so that nothing before it has installed the clean-up handler.
TEST(InterruptedSaveHandler, LeavesAnIgnoredSignalAndAnotherHandlerAlone) {
    // The threadsafe style starts the test program anew for the statement. A plain fork would
    // inherit the handlers that earlier tests had installed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(saveThroughSigterm(SIG_IGN)), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(saveThroughSigterm([](int) { ownHandlerRan = 1; })),
                ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tessarune
