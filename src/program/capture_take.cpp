/*
 * Records from the capture device into a WAV file, called a take, up to a byte limit. beginTake()
 * opens device and file and fixes the limit; pumpTake() is then called repeatedly to move what has
 * arrived into the file, and endTake() closes both. The CaptureTake carries the file, limit, last
 * sync time and error text between the calls, while the device is the shared one from
 * captureDevice(). A beginTake() that fails leaves no capture running.
 */
#include "program/capture_take.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "document/text_buffer.h"
#include "platform/capture_device.h"
#include "platform/user_folders.h"

namespace tessarune {

RecordOptions recordOptions;

void resetRecordOptions() { recordOptions = RecordOptions{}; }

namespace {

// A pump takes at most this much at a time, so that one tick never holds the window long.
constexpr std::size_t pumpPiece = std::size_t{1} << 20;
constexpr std::int64_t syncPeriodMs = 1000;

}  // namespace

std::string takeFolder() { return programFolder("XDG_CACHE_HOME", ".cache"); }

// Process id and nanosecond clock together keep names apart between programs and between takes. An
// empty result means the folder could not be made, which beginTake() reports as fileFailed.
std::string newTakePath() {
    const std::string folder = takeFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return {};
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return folder + "/take-" + std::to_string(::getpid()) + "-" +
           std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) +
           ".wav";
}

TakeStart beginTake(CaptureTake& take, const std::string& path, const WavHeader& format,
                    const std::string& device, std::int64_t lengthFrames, std::int64_t nowMs,
                    TakeAccess access) {
    CaptureDevice& input = captureDevice();
    const DeviceFormat wanted{format.channels, format.sampleRate, format.bitsPerSample};
    // The device comes first, so that a missing or failing one leaves no take file behind.
    switch (input.open(device, wanted)) {
        case CaptureDevice::OpenResult::opened:
            break;
        case CaptureDevice::OpenResult::noDevice:
            return TakeStart::noDevice;
        case CaptureDevice::OpenResult::failed:
            take.error = input.errorText();
            return TakeStart::deviceFailed;
    }
    if (path.empty() || !createTakeFile(take.file, path, format, access)) {
        // The error text is fetched before the device is closed, since closing may change errno.
        take.error = path.empty() ? std::string("no folder for it") : std::strerror(errno);
        input.close();
        return TakeStart::fileFailed;
    }
    const std::int64_t limit = takeLimitBytes(format.blockAlign);
    const std::int64_t asked = lengthFrames * format.blockAlign;
    // A length of 0 asks for none. Ten seconds at 44100 Hz with 4-byte frames ask for 1764000
    // bytes; if that is over the format's limit, the limit applies and reaching it is reported as
    // limitReached.
    take.limitIsLength = lengthFrames > 0 && asked <= limit;
    take.limitBytes = take.limitIsLength ? asked : limit;
    take.lastSyncMs = nowMs;
    take.arrived.clear();
    // Capturing starts last, once the file and the limit are ready for the first bytes.
    input.setCapturing(true);
    return TakeStart::started;
}

// After the call, take.arrived holds just the bytes this pump added to the file, and is empty when
// appending them failed.
TakeStatus pumpTake(CaptureTake& take, std::int64_t nowMs) {
    CaptureDevice& input = captureDevice();
    take.arrived.clear();
    TakeStatus status = TakeStatus::recording;
    while (true) {
        // Bytes gathered in this pump are not in the file yet, so both are taken off the limit.
        const std::int64_t room = take.limitBytes - take.file.dataBytes -
                                  static_cast<std::int64_t>(take.arrived.size());
        if (room <= 0) {
            status = take.limitIsLength ? TakeStatus::lengthReached : TakeStatus::limitReached;
            break;
        }
        const std::size_t before = take.arrived.size();
        const std::size_t piece = static_cast<std::size_t>(
            std::min<std::int64_t>(room, static_cast<std::int64_t>(pumpPiece)));
        // The buffer grows to the largest possible piece, then shrinks to what the device gave.
        take.arrived.resize(before + piece);
        const std::size_t got = input.take(take.arrived.data() + before, piece);
        take.arrived.resize(before + got);
        // A short piece means the device has no more for now. The loop goes round again only when
        // the piece filled the last of the room: with 300 bytes left and 300 taken, the next round
        // finds none and reports the end in this same pump.
        if (got < piece || take.arrived.size() >= pumpPiece) {
            break;
        }
    }
    if (!take.arrived.empty() &&
        !appendToTake(take.file, take.arrived.data(), take.arrived.size())) {
        take.error = std::strerror(errno);
        take.arrived.clear();
        return TakeStatus::writeFailed;
    }
    // Checked even when nothing arrived, so the sync does not depend on new sound.
    if (nowMs - take.lastSyncMs >= syncPeriodMs) {
        if (!syncTake(take.file)) {
            take.error = std::strerror(errno);
            return TakeStatus::writeFailed;
        }
        take.lastSyncMs = nowMs;
    }
    // Tested after the append, so that sound taken before the device failed is kept. A take that
    // has reached its limit reports that instead.
    if (status == TakeStatus::recording && input.failed()) {
        take.error = input.errorText();
        return TakeStatus::deviceFailed;
    }
    return status;
}

void pauseTake(bool paused) { captureDevice().setCapturing(!paused); }

TakeEnd endTake(CaptureTake& take) {
    CaptureDevice& input = captureDevice();
    TakeEnd end;
    // The lost count is read while the device is still open. Nothing more is taken from it here,
    // so a last pump has to come before this call.
    end.lostBytes = input.lostBytes();
    input.setCapturing(false);
    input.close();
    end.written = finishTake(take.file);
    // An error already noted, such as a device failure from pumpTake(), is kept as the first
    // cause.
    if (!end.written && take.error.empty()) {
        take.error = std::strerror(errno);
    }
    return end;
}

std::string lostTimeText(std::uint64_t lostBytes, const WavHeader& format) {
    // A zero byte rate gives 0 instead of a division by zero. At 176400 bytes a second, 88200 lost
    // bytes read as "0.500 s".
    const double seconds = format.byteRate == 0 ? 0.0
                                                : static_cast<double>(lostBytes) / format.byteRate;
    return std::string(formatText("%.3f s", seconds));
}

}  // namespace tessarune
