// The sound input over SDL2 audio capture: SDL's audio thread copies what arrives into a
// single-producer single-consumer ring, which the program empties with take(). The callback
// never waits: what does not fit is counted and dropped.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <SDL2/SDL_audio.h>

#include "platform/capture_device.h"

namespace tessarune::sound {

class SdlCaptureDevice final : public CaptureDevice {
public:
    // The ring's size, rounded up to a power of two; by default the larger of 8 MiB and about
    // 20 s of the format opened.
    explicit SdlCaptureDevice(std::optional<std::size_t> ringBytes = std::nullopt)
        : ringBytes_(ringBytes) {}
    SdlCaptureDevice(const SdlCaptureDevice&) = delete;
    SdlCaptureDevice& operator=(const SdlCaptureDevice&) = delete;
    ~SdlCaptureDevice() override;

    std::vector<std::string> inputNames() override;
    OpenResult open(std::string_view name, const DeviceFormat& format) override;
    std::string errorText() override { return error_; }
    void setCapturing(bool capturing) override;
    // What was queued before close() can still be taken, until the next open.
    std::size_t take(std::uint8_t* bytes, std::size_t capacity) override;
    std::uint64_t lostBytes() override { return lost_.load(std::memory_order_relaxed); }
    bool failed() override;
    void close() override;

private:
    bool prepareRing(const DeviceFormat& format);
    OpenResult openInput(std::string_view name, const DeviceFormat& format);
    static void SDLCALL captureIntoRing(void* device, Uint8* stream, int length);
    void store(const std::uint8_t* bytes, std::size_t length);

    std::optional<std::size_t> ringBytes_;
    SDL_AudioDeviceID device_ = 0;
    bool openFailed_ = false;
    std::string error_;
    std::unique_ptr<std::uint8_t[]> ring_;
    std::size_t ringMask_ = 0;
    std::size_t frameBytes_ = 1;
    // Only SDL's audio thread moves written_ and only take() moves read_; each reads the
    // other's with acquire, so the bytes between them are whole before they are used.
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> read_{0};
    std::atomic<std::uint64_t> lost_{0};
};

}  // namespace tessarune::sound
