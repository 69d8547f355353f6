#include "platform/mapped_file.h"

#include <sys/mman.h>
#include <unistd.h>

namespace tessarune {

namespace {
bool mappingAllowed = true;
}  // namespace

void setFileMappingAllowed(bool allowed) { mappingAllowed = allowed; }

MappedFile::~MappedFile() { unmap(); }

void MappedFile::unmap() {
    if (mapping_ != nullptr) {
        ::munmap(mapping_, mappedLength_);
    }
    mapping_ = nullptr;
    mappedLength_ = 0;
    first_ = nullptr;
    length_ = 0;
}

bool MappedFile::map(int fd, std::int64_t offset, std::size_t length) {
    unmap();
    if (length == 0) {
        return true;
    }
    if (!mappingAllowed || offset < 0) {
        return false;
    }
    // A mapping starts on a page; the view starts where the bytes asked for do.
    const auto page = static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
    const std::int64_t start = offset / page * page;
    const auto lead = static_cast<std::size_t>(offset - start);
    // Populated at once: one pass over the page cache costs far less than a fault for
    // every few pages as the reader walks the view.
    void* mapped =
        ::mmap(nullptr, lead + length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, start);
    if (mapped == MAP_FAILED) {
        return false;
    }
    mapping_ = mapped;
    mappedLength_ = lead + length;
    first_ = static_cast<const std::uint8_t*>(mapped) + lead;
    length_ = length;
    return true;
}

}  // namespace tessarune
