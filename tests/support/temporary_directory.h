// A fresh directory for one test, removed with everything in it afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessarune::testing {

class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    // Not copyable, because the destructor deletes the directory: a copy going out of scope would
    // take the files away from the object still in use.
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Only joins the names; the file itself is not created or checked.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Points the XDG config, state and cache folders into the directory, so that settings and
// journals of the program under test never touch the user's own.
void useXdgFoldersIn(const TemporaryDirectory& directory);

// The names of what a folder holds, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

std::vector<std::uint8_t> readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace tessarune::testing
