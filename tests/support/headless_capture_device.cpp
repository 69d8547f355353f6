/*
 * Plays a recording input from memory: arrive() fills a bounded queue and take() drains it from
 * the front. A successful open() starts with an empty queue and capturing off, so
 * setCapturing(true) must come before arrive().
 */
#include "support/headless_capture_device.h"

#include <algorithm>

namespace tessarune::testing {

CaptureDevice::OpenResult HeadlessCaptureDevice::open(std::string_view name,
                                                      const DeviceFormat& format) {
    ++opens;
    if (openResult != OpenResult::opened) {
        return openResult;
    }
    opened = true;
    capturing = false;
    failedNow = false;
    lost = 0;
    queue.clear();
    openedName = std::string(name);
    openedFormat = format;
    return OpenResult::opened;
}

std::size_t HeadlessCaptureDevice::take(std::uint8_t* bytes, std::size_t capacity) {
    const std::size_t frame =
        std::size_t{openedFormat.channels} * ((openedFormat.bitsPerSample + 7u) / 8u);
    // Whole frames only: with 4-byte frames, 10 queued bytes yield 8 and leave 2 for later.
    const std::size_t n = std::min(capacity, queue.size()) / frame * frame;
    std::copy_n(queue.begin(), n, bytes);
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

void HeadlessCaptureDevice::close() {
    opened = false;
    capturing = false;
    queue.clear();
}

void HeadlessCaptureDevice::arrive(const std::vector<std::uint8_t>& bytes) {
    if (!opened || !capturing) {
        return;
    }
    // The inner min keeps the unsigned subtraction from wrapping when room is set below the queued
    // size.
    const std::size_t fits = std::min(bytes.size(), room - std::min(room, queue.size()));
    queue.insert(queue.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(fits));
    lost += bytes.size() - fits;
}

}  // namespace tessarune::testing
