// The sound device over SDL2 audio: SDL's audio thread plays the ring from the play cursor
// and moves the cursor on; the program writes the part the cursor is not in.
#pragma once

#include <cstdint>
#include <memory>

#include <SDL2/SDL_audio.h>

#include "platform/sound_device.h"

namespace tessarune::sound {

class SdlSoundDevice final : public SoundDevice {
public:
    SdlSoundDevice() = default;
    SdlSoundDevice(const SdlSoundDevice&) = delete;
    SdlSoundDevice& operator=(const SdlSoundDevice&) = delete;
    ~SdlSoundDevice() override;

    OpenResult open() override;
    DeviceFormat format() override { return format_; }
    std::uint8_t* lock(std::int32_t offset, std::int32_t bytes) override;
    void unlock() override;
    bool play() override;
    bool stop() override;
    std::int32_t position() override;
    void setPosition(std::int32_t position) override;
    bool isLost() override { return false; }
    void restore() override {}
    void close() override;

private:
    bool openDefaultOutput();
    static void SDLCALL playFromRing(void* device, Uint8* stream, int length);

    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<std::uint8_t[]> ring_;
    DeviceFormat format_;
    // Shared with SDL's audio thread, always under the device's lock.
    std::int32_t cursor_ = 0;
    bool playing_ = false;
    bool silent_ = false;  // the dummy driver stands in for a missing output
};

}  // namespace tessarune::sound
