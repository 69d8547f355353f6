// A sound device without sound: its ring is memory the test reads, and its play cursor
// moves only when the test says that time has passed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sound_device.h"

namespace tessarune::testing {

class VirtualSoundDevice final : public SoundDevice {
public:
    OpenResult open() override;
    DeviceFormat format() override { return reported; }
    std::uint8_t* lock(std::int32_t offset, std::int32_t bytes) override;
    void unlock() override { locked = false; }
    bool play() override;
    bool stop() override;
    std::int32_t position() override { return cursor; }
    void setPosition(std::int32_t position) override { cursor = position; }
    bool isLost() override { return lost; }
    void restore() override;
    void close() override { opened = false; }

    // The device plays `bytes` more of the ring while it is playing; what it played is kept.
    void advance(std::int32_t bytes);

    OpenResult openResult = OpenResult::opened;
    DeviceFormat reported;
    bool opened = false;
    bool playing = false;
    bool locked = false;
    bool lost = false;
    bool failPlay = false;
    int failingLocks = 0;  // the next this many locks fail
    int restores = 0;
    std::int32_t cursor = 0;
    std::vector<std::uint8_t> ring;
    std::vector<std::uint8_t> played;
};

}  // namespace tessarune::testing
