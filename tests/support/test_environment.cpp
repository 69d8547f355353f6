// Linked into every test program: before main, the XDG config, state and cache folders point
// into a folder of the process's own, removed at its end, so that no test reads or writes the
// user's settings and journals, and no two tests running at once see each other's.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct OwnXdgFolders {
    std::string root;
    pid_t owner = 0;

    OwnXdgFolders() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tessarune-xdg-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root = pattern;
        owner = ::getpid();
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
            ::setenv(name, (root + "/" + name).c_str(), 1);
        }
    }
    ~OwnXdgFolders() {
        // A forked child leaves the folder to its parent.
        if (::getpid() == owner) {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    }
};

const OwnXdgFolders ownXdgFolders;

}  // namespace
