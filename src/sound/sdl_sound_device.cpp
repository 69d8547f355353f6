#include "sound/sdl_sound_device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <SDL2/SDL.h>

namespace tessarune::sound {

namespace {

constexpr int requestedRate = 44100;
constexpr int requestedChannels = 2;
// About 23 ms at 44100 Hz: short enough that the cursor is fresh at every tick.
constexpr Uint16 callbackFrames = 1024;

// While the device's lock is held, SDL's audio thread is outside the callback.
class AudioLock {
public:
    explicit AudioLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~AudioLock() { SDL_UnlockAudioDevice(device_); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

SdlSoundDevice::~SdlSoundDevice() { close(); }

// Runs on SDL's audio thread, under the device's lock. Stopped, it plays silence.
void SDLCALL SdlSoundDevice::playFromRing(void* device, Uint8* stream, int length) {
    auto& self = *static_cast<SdlSoundDevice*>(device);
    if (!self.playing_) {
        std::memset(stream, 0, static_cast<std::size_t>(length));
        return;
    }
    while (length > 0) {
        const int run = std::min(length, ringSize - self.cursor_);
        std::memcpy(stream, self.ring_.get() + self.cursor_, static_cast<std::size_t>(run));
        stream += run;
        length -= run;
        self.cursor_ = (self.cursor_ + run) % ringSize;
    }
}

bool SdlSoundDevice::openDefaultOutput() {
    // SDL's handlers would turn Ctrl+C and SIGTERM into events nobody reads here.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = requestedRate;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = requestedChannels;
    wanted.samples = callbackFrames;
    wanted.callback = playFromRing;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware takes, so the ring's format is
    // always the one asked for.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    format_ = {static_cast<std::uint16_t>(obtained.channels),
               static_cast<std::uint32_t>(obtained.freq),
               static_cast<std::uint16_t>(SDL_AUDIO_BITSIZE(obtained.format))};
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

SoundDevice::OpenResult SdlSoundDevice::open() {
    ring_ = std::make_unique<std::uint8_t[]>(ringSize);
    cursor_ = 0;
    playing_ = false;
    if (openDefaultOutput()) {
        return OpenResult::opened;
    }
    std::fprintf(stderr, "tessarune: no sound output: %s\n", SDL_GetError());
    // Silent, but paced in real time, so that playback (and its cursor) behaves as it would
    // with sound.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    silent_ = true;
    return openDefaultOutput() ? OpenResult::silent : OpenResult::failed;
}

std::uint8_t* SdlSoundDevice::lock(std::int32_t offset, std::int32_t bytes) {
    if (!ring_ || offset < 0 || bytes < 0 || offset > ringSize - bytes) {
        return nullptr;
    }
    return ring_.get() + offset;
}

// Taking the device's lock once publishes what was written to the audio thread.
void SdlSoundDevice::unlock() { const AudioLock published(device_); }

bool SdlSoundDevice::play() {
    if (device_ == 0) {
        return false;
    }
    const AudioLock locked(device_);
    playing_ = true;
    return true;
}

bool SdlSoundDevice::stop() {
    if (device_ == 0) {
        return false;
    }
    const AudioLock locked(device_);
    playing_ = false;
    return true;
}

std::int32_t SdlSoundDevice::position() {
    if (device_ == 0) {
        return cursor_;
    }
    const AudioLock locked(device_);
    return cursor_;
}

void SdlSoundDevice::setPosition(std::int32_t position) {
    const std::int32_t wrapped = ((position % ringSize) + ringSize) % ringSize;
    if (device_ == 0) {
        cursor_ = wrapped;
        return;
    }
    const AudioLock locked(device_);
    cursor_ = wrapped;
}

void SdlSoundDevice::close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = 0;
    }
    // The next opening looks for a real output again.
    if (silent_) {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        silent_ = false;
    }
}

}  // namespace tessarune::sound
