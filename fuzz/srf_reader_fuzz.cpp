// Any bytes read as an SRF container: the directory is refused or read within bounds, and
// extraction writes only plain names into its own directory, each file of its entry's size.
// The same bytes packed as a list file give a container that describes them.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "formats/srf_container.h"

namespace {

using namespace tessarune;
namespace fs = std::filesystem;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Made once and removed at exit; never destroyed before that.
const fs::path& workDirectory() {
    static const fs::path* path = [] {
        std::string pattern = (fs::temp_directory_path() / "srf-fuzz-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr);
        auto* made = new fs::path(pattern);
        std::atexit([] { fs::remove_all(workDirectory()); });
        return made;
    }();
    return *path;
}

int fileHolding(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("container", MFD_CLOEXEC);
    check(fd >= 0);
    check(::write(fd, data, size) == static_cast<ssize_t>(size));
    return fd;
}

void checkExtraction(int container, const SrfDirectory& directory, std::vector<std::uint8_t>& scratch) {
    const fs::path out = workDirectory() / "out";
    fs::remove_all(out);
    fs::create_directories(out);
    const int target = ::open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(target >= 0);
    const SrfExtractResult result = extractSrfEntries(container, directory, target, scratch);
    ::close(target);
    check(result.extracted + result.skipped == static_cast<int>(directory.entries.size()));

    std::set<std::string> names;
    for (const SrfEntry& entry : directory.entries) {
        if (const auto name = extractedFileName(entry); name && entryFits(directory, entry)) {
            names.emplace(*name);
        }
    }
    for (const fs::directory_entry& file : fs::directory_iterator(out)) {
        check(file.is_regular_file());
        check(names.count(file.path().filename().string()) == 1);
    }
    // Nothing beside the output folder but the packing's own files.
    const std::set<std::string> expected{"out", "list.wav", "packed.srf"};
    for (const fs::directory_entry& file : fs::directory_iterator(workDirectory())) {
        check(expected.count(file.path().filename().string()) == 1);
    }
}

void checkPacking(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& scratch) {
    const std::string list = (workDirectory() / "list.wav").string();
    const std::string packed = (workDirectory() / "packed.srf").string();
    const int fd = ::open(list.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    check(fd >= 0 && ::write(fd, data, size) == static_cast<ssize_t>(size));
    ::close(fd);
    const std::vector<std::string> files{list};
    const SrfPackResult result = writeSrf(packed.c_str(), files, true, scratch);
    check(result.written && result.entries.size() == 1);
    const SrfEntry& entry = result.entries[0];
    check(entry.offset == 0 && entry.size == static_cast<std::int32_t>(size));
    check(entry.heightBytes % 4 == 0);
    check(fs::file_size(packed) == srfHeaderBytes + srfEntryBytes + size +
                                       static_cast<std::uintmax_t>(entry.heightBytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Small, so that entries pass through it in many pieces.
    static std::vector<std::uint8_t> scratch(257);
    const int container = fileHolding(data, size);
    if (const std::optional<SrfDirectory> directory = readSrfDirectory(container)) {
        check(directory->entries.size() == static_cast<std::size_t>(directory->header.entryCount));
        check(directory->entries.size() <= static_cast<std::size_t>(maxSrfEntries));
        checkExtraction(container, *directory, scratch);
    }
    ::close(container);
    checkPacking(data, size, scratch);
    return 0;
}
