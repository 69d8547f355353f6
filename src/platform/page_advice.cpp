#include "platform/page_advice.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tessarune {

void adviseHugePages(void* bytes, std::size_t size) {
#if defined(MADV_HUGEPAGE)
    if (bytes == nullptr || size < hugePageWorthyBytes) {
        return;
    }
    // The advice applies to whole pages: those that lie entirely inside the block.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(bytes);
    const std::uintptr_t start = (first + page - 1) / page * page;
    const std::uintptr_t end = (first + size) / page * page;
    if (end > start) {
        (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
#else
    (void)bytes;
    (void)size;
#endif
}

}  // namespace tessarune
