// A take being recorded: a WAV file that grows as the sound arrives. Its header is brought up
// to date and the file flushed to the disk at every sync, so that a crash, a kill or a power
// cut loses only what came after the last one. While a take records, its file is locked, so
// that a take left behind (unlocked) tells itself from one another editor is still recording.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "formats/wav_header.h"
#include "platform/open_file.h"

namespace tessarune {

struct TakeFile {
    OpenFile file;
    std::string path;
    WavHeader header{};
    std::int64_t dataBytes = 0;
    std::int64_t syncedBytes = 0;  // what the header on the disk says
};

// The most data bytes a take of this frame size holds: whole frames within 2 GB.
std::int64_t takeLimitBytes(std::uint16_t blockAlign);

// Who may read a take's file: the window's takes are the user's alone until saved; a file the
// batch tool records is an output like the others it writes (as the umask allows).
enum class TakeAccess { userOnly, asOtherFiles };

// Makes a new file at path (never one that exists) with an empty data chunk in header's
// format, locked; false, with errno set, when it cannot.
bool createTakeFile(TakeFile& take, const std::string& path, const WavHeader& format,
                    TakeAccess access = TakeAccess::userOnly);
// Appends bytes to the data; false on a write error (the disk is full, say).
bool appendToTake(TakeFile& take, const std::uint8_t* bytes, std::size_t count);
// The header says what the data holds, and both are on the disk.
bool syncTake(TakeFile& take);
// Syncs and closes; the lock goes with it.
bool finishTake(TakeFile& take);

// Whether the take file at path is locked by a take that still records.
bool takeIsRecording(const std::string& path);

// A take file left unfinished: its header made to say what the file holds in whole frames.
// The data bytes, or nothing when the file is no take (no WAV header of a format a take has).
std::optional<std::int64_t> repairTakeFile(const std::string& path);

}  // namespace tessarune
