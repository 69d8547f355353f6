/*
 * Manages sample memory with malloc and realloc, refusing a request above a process-wide limit
 * before the heap is asked. The capacity is updated together with the pointer.
 */
#include "document/sample_block.h"

#include "platform/page_advice.h"

namespace tessarune {

namespace {
std::int64_t allocationLimit = -1;

bool withinLimit(std::int32_t bytes) { return allocationLimit < 0 || bytes <= allocationLimit; }
}  // namespace

void setSampleAllocationLimit(std::int64_t bytes) { allocationLimit = bytes; }

bool SampleBlock::allocate(std::int32_t bytes) {
    if (bytes <= 0) {
        release();
        return bytes == 0;
    }
    if (!withinLimit(bytes)) {
        return false;
    }
    // The old block is freed only by the reset below, so both exist for a moment and a failed
    // request leaves the old one whole.
    auto* fresh = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(bytes)));
    if (fresh == nullptr) {
        return false;
    }
    // Fresh pages are faulted in as the block is first written; huge ones take far fewer
    // faults for a file's worth of samples.
    adviseHugePages(fresh, static_cast<std::size_t>(bytes));
    bytes_.reset(fresh);
    capacity_ = bytes;
    return true;
}

bool SampleBlock::grow(std::int32_t bytes) {
    if (bytes <= capacity_) {
        return true;
    }
    if (!withinLimit(bytes)) {
        return false;
    }
    // On success realloc has already disposed of the old pointer, so ownership is dropped before
    // the reset, which would otherwise free it a second time.
    auto* grown =
        static_cast<std::uint8_t*>(std::realloc(bytes_.get(), static_cast<std::size_t>(bytes)));
    if (grown == nullptr) {
        return false;
    }
    (void)bytes_.release();
    adviseHugePages(grown, static_cast<std::size_t>(bytes));
    bytes_.reset(grown);
    capacity_ = bytes;
    return true;
}

void SampleBlock::release() {
    bytes_.reset();
    capacity_ = 0;
}

}  // namespace tessarune
