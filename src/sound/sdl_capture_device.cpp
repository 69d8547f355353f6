#include "sound/sdl_capture_device.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include <SDL2/SDL.h>

namespace tessarune::sound {

namespace {

constexpr std::size_t defaultRingBytes = std::size_t{8} << 20;
// Long enough for the program to be busy elsewhere (a dialog, a save) without losing a sample.
constexpr std::size_t ringSeconds = 20;
// About 23 ms at 44100 Hz, as for playback.
constexpr Uint16 callbackFrames = 1024;
constexpr int mostChannels = 8;

// SDL's handlers would turn Ctrl+C and SIGTERM into events nobody reads here.
bool startAudio() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

// The silent driver stands in for a missing output; as an input it would record silence.
bool onlySilentDriver() {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver != nullptr && std::strcmp(driver, "dummy") == 0;
}

bool isSupported(const DeviceFormat& format) {
    return (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.channels >= 1 &&
           format.channels <= mostChannels && format.sampleRate > 0 &&
           format.sampleRate <= static_cast<std::uint32_t>(SDL_MAX_SINT32);
}

}  // namespace

SdlCaptureDevice::~SdlCaptureDevice() { close(); }

std::vector<std::string> SdlCaptureDevice::inputNames() {
    std::vector<std::string> names;
    if (!startAudio()) {
        return names;
    }
    if (!onlySilentDriver()) {
        const int count = SDL_GetNumAudioDevices(1);
        for (int i = 0; i < count; ++i) {
            if (const char* name = SDL_GetAudioDeviceName(i, 1)) {
                names.emplace_back(name);
            }
        }
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

bool SdlCaptureDevice::prepareRing(const DeviceFormat& format) {
    frameBytes_ = std::size_t{format.channels} * (format.bitsPerSample / 8u);
    const std::size_t wanted =
        ringBytes_.value_or(std::max(defaultRingBytes, ringSeconds * format.sampleRate * frameBytes_));
    const std::size_t size = std::bit_ceil(std::max(wanted, std::size_t{1}));
    try {
        ring_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    } catch (const std::bad_alloc&) {
        ring_.reset();
        return false;
    }
    ringMask_ = size - 1;
    written_.store(0);
    read_.store(0);
    lost_.store(0);
    return true;
}

CaptureDevice::OpenResult SdlCaptureDevice::openInput(std::string_view name,
                                                      const DeviceFormat& format) {
    if (!startAudio()) {
        // Not one sound driver could start: there is nothing to record from.
        error_ = SDL_GetError();
        return OpenResult::noDevice;
    }
    if (onlySilentDriver()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return OpenResult::noDevice;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(format.sampleRate);
    wanted.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(format.channels);
    wanted.samples = callbackFrames;
    wanted.callback = captureIntoRing;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    const std::string deviceName(name);
    // No changes allowed: SDL converts from whatever the hardware gives, so the ring always
    // holds the format asked for. A new device starts paused.
    device_ = SDL_OpenAudioDevice(name.empty() ? nullptr : deviceName.c_str(), 1, &wanted,
                                  &obtained, 0);
    if (device_ != 0) {
        return OpenResult::opened;
    }
    error_ = SDL_GetError();
    // Some drivers list no inputs but open a default one; only when that fails too is there none.
    const bool noInputs = SDL_GetNumAudioDevices(1) == 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return noInputs ? OpenResult::noDevice : OpenResult::failed;
}

CaptureDevice::OpenResult SdlCaptureDevice::open(std::string_view name, const DeviceFormat& format) {
    close();
    error_.clear();
    openFailed_ = true;
    if (!isSupported(format)) {
        error_ = "The recording format is not supported.";
        return OpenResult::failed;
    }
    if (!prepareRing(format)) {
        error_ = "Not enough memory to record.";
        return OpenResult::failed;
    }
    const OpenResult result = openInput(name, format);
    openFailed_ = result != OpenResult::opened;
    return result;
}

// Runs on SDL's audio thread, under the device's lock; it never waits for the program.
void SDLCALL SdlCaptureDevice::captureIntoRing(void* device, Uint8* stream, int length) {
    static_cast<SdlCaptureDevice*>(device)->store(stream, static_cast<std::size_t>(length));
}

void SdlCaptureDevice::store(const std::uint8_t* bytes, std::size_t length) {
    const std::uint64_t written = written_.load(std::memory_order_relaxed);
    const std::uint64_t read = read_.load(std::memory_order_acquire);
    const std::size_t room = ringMask_ + 1 - static_cast<std::size_t>(written - read);
    // Whole frames only, so that what follows a loss still starts on a frame.
    const std::size_t fits = std::min(length, room - room % frameBytes_);
    const std::size_t at = static_cast<std::size_t>(written) & ringMask_;
    const std::size_t first = std::min(fits, ringMask_ + 1 - at);
    std::memcpy(ring_.get() + at, bytes, first);
    std::memcpy(ring_.get(), bytes + first, fits - first);
    written_.store(written + fits, std::memory_order_release);
    if (fits < length) {
        lost_.fetch_add(length - fits, std::memory_order_relaxed);
    }
}

std::size_t SdlCaptureDevice::take(std::uint8_t* bytes, std::size_t capacity) {
    if (!ring_) {
        return 0;
    }
    const std::uint64_t read = read_.load(std::memory_order_relaxed);
    const std::uint64_t written = written_.load(std::memory_order_acquire);
    std::size_t n = std::min(static_cast<std::size_t>(written - read), capacity);
    n -= n % frameBytes_;
    const std::size_t at = static_cast<std::size_t>(read) & ringMask_;
    const std::size_t first = std::min(n, ringMask_ + 1 - at);
    std::memcpy(bytes, ring_.get() + at, first);
    std::memcpy(bytes + first, ring_.get(), n - first);
    read_.store(read + n, std::memory_order_release);
    return n;
}

void SdlCaptureDevice::setCapturing(bool capturing) {
    if (device_ != 0) {
        SDL_PauseAudioDevice(device_, capturing ? 0 : 1);
    }
}

bool SdlCaptureDevice::failed() {
    if (device_ == 0) {
        return openFailed_;
    }
    if (SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED) {
        return false;
    }
    if (error_.empty()) {
        error_ = "The recording device stopped.";
    }
    return true;
}

void SdlCaptureDevice::close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = 0;
    }
    openFailed_ = false;
}

}  // namespace tessarune::sound
