// The sound output: a ring of bytes that the device plays in a loop from its play cursor,
// in the one format the device reports. The program writes only the part of the ring the
// cursor is not in.
#pragma once

#include <cstdint>

namespace tessarune {

inline constexpr std::int32_t ringSize = 1'048'576;

struct DeviceFormat {
    std::uint16_t channels = 2;
    std::uint32_t sampleRate = 44100;
    std::uint16_t bitsPerSample = 16;
};

class SoundDevice {
public:
    enum class OpenResult { opened, silent, failed };

    virtual ~SoundDevice() = default;
    // Opens the default output for 44100 Hz, 16-bit stereo, with a ring of ringSize bytes.
    // `silent` means no real output could be had and a device that plays nothing, in real
    // time, took its place.
    virtual OpenResult open() = 0;
    virtual DeviceFormat format() = 0;

    // Write access to bytes of the ring from offset (the region does not wrap); null when
    // the ring cannot be had. Each lock is followed by an unlock.
    virtual std::uint8_t* lock(std::int32_t offset, std::int32_t bytes) = 0;
    virtual void unlock() = 0;

    // Plays the ring in a loop from the play cursor; false when it could not start.
    virtual bool play() = 0;
    // Stops at the current cursor; false when it could not stop.
    virtual bool stop() = 0;
    virtual std::int32_t position() = 0;
    virtual void setPosition(std::int32_t position) = 0;
    // The ring's content was lost (the device went away); restore makes it usable again.
    virtual bool isLost() = 0;
    virtual void restore() = 0;
    virtual void close() = 0;
};

void installSoundDevice(SoundDevice* device);
SoundDevice& soundDevice();

}  // namespace tessarune
