// The sound input: one device that captures in the format it was opened with into a queue,
// which the program empties from its timer. What arrives while the queue is full is lost and
// counted, never dropped in silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound_device.h"

namespace tessarune {

class CaptureDevice {
public:
    enum class OpenResult { opened, noDevice, failed };

    virtual ~CaptureDevice() = default;
    // The inputs the system offers by name; the default input is not among them.
    virtual std::vector<std::string> inputNames() = 0;
    // Opens the named input (empty: the default) for exactly this format, not yet capturing.
    virtual OpenResult open(std::string_view name, const DeviceFormat& format) = 0;
    // Why the last open failed or the device stopped, for the user.
    virtual std::string errorText() = 0;
    // Starts or pauses capturing; what is queued stays queued.
    virtual void setCapturing(bool capturing) = 0;
    // Moves up to capacity bytes of whole frames out of the queue, oldest first; how many.
    virtual std::size_t take(std::uint8_t* bytes, std::size_t capacity) = 0;
    // Bytes that arrived while the queue was full, since the device was opened.
    virtual std::uint64_t lostBytes() = 0;
    // The device stopped delivering: it went away or failed.
    virtual bool failed() = 0;
    virtual void close() = 0;
};

void installCaptureDevice(CaptureDevice* device);
CaptureDevice& captureDevice();
// Whether a capture device is installed (the batch tool installs one only to record).
bool hasCaptureDevice();

}  // namespace tessarune
