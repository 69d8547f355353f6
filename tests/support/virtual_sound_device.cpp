/*
 * Plays the part of the sound hardware in memory, with public flags that a test sets to make
 * opening, locking or playing fail. Bytes written through lock() land in the ring, and advance()
 * copies them from the play cursor into the played record.
 */
#include "support/virtual_sound_device.h"

#include <gtest/gtest.h>

namespace tessarune::testing {

SoundDevice::OpenResult VirtualSoundDevice::open() {
    opened = openResult != OpenResult::failed;
    // Not silence: a test sees which bytes the program wrote.
    ring.assign(ringSize, 0x5A);
    return openResult;
}

std::uint8_t* VirtualSoundDevice::lock(std::int32_t offset, std::int32_t bytes) {
    EXPECT_FALSE(locked) << "the ring was locked twice";
    EXPECT_GE(offset, 0);
    // Widened to 64 bits before adding, so a huge offset plus length cannot overflow and slip
    // under the limit.
    EXPECT_LE(std::int64_t{offset} + bytes, ringSize);
    // A failed lock leaves the ring unlocked, so no unlock() is owed for it.
    if (failingLocks > 0) {
        --failingLocks;
        return nullptr;
    }
    locked = true;
    return ring.data() + offset;
}

bool VirtualSoundDevice::play() {
    playing = !failPlay;
    return !failPlay;
}

bool VirtualSoundDevice::stop() {
    playing = false;
    return true;
}

void VirtualSoundDevice::restore() {
    lost = false;
    ++restores;
}

void VirtualSoundDevice::advance(std::int32_t bytes) {
    if (!playing) {
        return;
    }
    for (std::int32_t i = 0; i < bytes; ++i) {
        played.push_back(ring[static_cast<std::size_t>(cursor)]);
        // Wraps at the ring's end, so advancing by more than ringSize records the same bytes
        // again.
        cursor = (cursor + 1) % ringSize;
    }
}

}  // namespace tessarune::testing
