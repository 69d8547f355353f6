// One take from the capture device into its take file: what the window's Record and the
// batch tool's record share. The device's queue is emptied into the file at every pump, and
// the file's header is synced at least once a second, so a crash loses at most about a second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/format_list.h"
#include "formats/take_file.h"
#include "formats/wav_header.h"

namespace tessarune {

enum class TakeDestination : std::int8_t { newDocument = 0, insertAtCursor = 1 };

// Record Options, kept for the session.
struct RecordOptions {
    std::string device;  // empty: the system's default input
    int formatIndex = defaultFormatIndex;
    TakeDestination destination = TakeDestination::newDocument;
    double stopAfterSeconds = 0;  // 0: until stopped
};

extern RecordOptions recordOptions;
void resetRecordOptions();

enum class TakeStart { started, noDevice, deviceFailed, fileFailed };

enum class TakeStatus {
    recording,
    lengthReached,  // the length asked for is in; the take is over
    limitReached,   // the 2 GB a sound may hold are in
    deviceFailed,
    writeFailed,
};

struct CaptureTake {
    TakeFile file;
    std::int64_t limitBytes = 0;  // the length asked for, or the 2 GB limit
    bool limitIsLength = false;
    std::int64_t lastSyncMs = 0;
    // What the latest pump brought, already in the file.
    std::vector<std::uint8_t> arrived;
    std::string error;  // why the device or the file failed
};

// $XDG_CACHE_HOME/tessarune, or ~/.cache/tessarune: where the window's takes are written.
std::string takeFolder();
// A fresh take file's path in takeFolder(), which is made if need be; empty when it cannot be.
std::string newTakePath();

// Opens the device for format and makes the take file at path; capturing starts at once.
// lengthFrames 0 records until stopped.
TakeStart beginTake(CaptureTake& take, const std::string& path, const WavHeader& format,
                    const std::string& device, std::int64_t lengthFrames, std::int64_t nowMs,
                    TakeAccess access = TakeAccess::userOnly);
// Moves what the device captured into the file (take.arrived holds it), and syncs the file
// when a second has passed since the last sync.
TakeStatus pumpTake(CaptureTake& take, std::int64_t nowMs);
void pauseTake(bool paused);
// Closes the device and the file, synced; the bytes lost to a full queue during the take.
struct TakeEnd {
    bool written = false;
    std::uint64_t lostBytes = 0;
};
TakeEnd endTake(CaptureTake& take);

// "1.250 s": how long lost bytes of this format would have played.
std::string lostTimeText(std::uint64_t lostBytes, const WavHeader& format);

}  // namespace tessarune
