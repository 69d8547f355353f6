// A capture device without sound: the test says what arrives, and when the device fails.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/capture_device.h"

namespace tessarune::testing {

class HeadlessCaptureDevice final : public CaptureDevice {
public:
    std::vector<std::string> inputNames() override { return names; }
    OpenResult open(std::string_view name, const DeviceFormat& format) override;
    std::string errorText() override { return error; }
    void setCapturing(bool on) override { capturing = on; }
    std::size_t take(std::uint8_t* bytes, std::size_t capacity) override;
    std::uint64_t lostBytes() override { return lost; }
    bool failed() override { return failedNow; }
    void close() override;

    // Bytes arrive from the input, only while capturing; those past the queue's room are lost.
    void arrive(const std::vector<std::uint8_t>& bytes);

    std::vector<std::string> names;
    OpenResult openResult = OpenResult::opened;
    std::string error;
    std::size_t room = 1 << 20;
    bool opened = false;
    bool capturing = false;
    bool failedNow = false;
    std::string openedName;
    DeviceFormat openedFormat;
    std::deque<std::uint8_t> queue;
    std::uint64_t lost = 0;
    int opens = 0;
};

}  // namespace tessarune::testing
