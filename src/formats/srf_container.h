// SRF containers: many WAV files packed byte for byte behind a directory, each optionally
// followed by its height table (the peak of every 256-frame packet of its first channel).
// Files of any size pass through a caller's scratch buffer in pieces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessarune {

struct SrfHeader {
    std::int32_t tag;             // 8192 when written; never examined
    std::int32_t includeHeights;  // 1: every file is followed by its height table
    std::int32_t dataTotal;       // bytes of the data area
    std::int32_t entryCount;
};

struct SrfEntry {
    std::int32_t offset;  // from the start of the data area
    std::int32_t size;    // of the stored WAV file
    std::int32_t heightBytes;
    std::array<char, 20> name;  // the file name, NUL-terminated within the field
};

// A name fills at most 19 bytes of its field, so that its NUL fits.
inline constexpr std::size_t maxSrfNameBytes = 19;

inline constexpr std::size_t srfHeaderBytes = 16;
inline constexpr std::size_t srfEntryBytes = 32;
static_assert(sizeof(SrfHeader) == srfHeaderBytes);
static_assert(sizeof(SrfEntry) == srfEntryBytes);
inline constexpr std::int32_t srfTag = 8192;
inline constexpr std::int32_t maxSrfEntries = 1000;
inline constexpr int heightPacketFrames = 256;

void encodeSrfHeader(const SrfHeader& header, std::span<std::uint8_t, srfHeaderBytes> out);
SrfHeader decodeSrfHeader(std::span<const std::uint8_t, srfHeaderBytes> in);
void encodeSrfEntry(const SrfEntry& entry, std::span<std::uint8_t, srfEntryBytes> out);
SrfEntry decodeSrfEntry(std::span<const std::uint8_t, srfEntryBytes> in);

// The name field for a path: the name after the last '/', cut to 19 bytes, then zeros.
std::array<char, 20> srfEntryName(std::string_view path);
// The stored name, up to its NUL and at most 19 bytes: a field without a NUL holds
// no 20th byte of the name.
std::string_view storedName(const SrfEntry& entry);
// The stored name as a file to create in one directory: the part after the last '/';
// nothing for an empty name, "." or "..".
std::optional<std::string_view> plainFileName(const SrfEntry& entry);
// The file an entry is extracted to: its plain name, with ".wav" added when the 19-byte field
// left it without an extension.
std::optional<std::string> extractedFileName(const SrfEntry& entry);

// The height table of one WAV file, read as if its data chunk directly followed its format
// chunk. Its size comes from the file's first bytes; the samples are fed in file order.
class HeightScanner {
public:
    // head: the file's first bytes (up to 256); fileSize: its length. Samples the header
    // promises beyond the file's end are not counted.
    HeightScanner(std::span<const std::uint8_t> head, std::int64_t fileSize);

    std::int64_t tableBytes() const { return 4 * static_cast<std::int64_t>(heights_.size()); }
    // The file's bytes from fileOffset on; pieces come in order.
    void feed(std::span<const std::uint8_t> bytes, std::int64_t fileOffset);
    // One little-endian int32 per packet.
    std::vector<std::uint8_t> table() const;

private:
    void frame(const std::uint8_t* bytes, std::int64_t index);

    std::int8_t layout_ = 0;
    int frameSize_ = 1;
    std::int64_t sampleStart_ = 0;
    std::int64_t frames_ = 0;
    std::array<std::uint8_t, 4> carry_{};
    std::vector<std::int32_t> heights_;
};

struct SrfPackResult {
    bool written = false;     // false: the container could not be written at all
    int leftOut = 0;          // list files that could not be read
    std::vector<SrfEntry> entries;
};

// Writes a container of the files that can be read, in list order, to target (replacing it
// only when every byte was written). Its entryCount and dataTotal describe what was written.
SrfPackResult writeSrf(const char* target, std::span<const std::string> files,
                       bool includeHeights, std::span<std::uint8_t> scratch);

struct SrfDirectory {
    SrfHeader header;
    std::vector<SrfEntry> entries;
    std::int64_t containerBytes;
};

// The header and directory of an open container; nothing when they cannot be read, when
// entryCount is negative or above 1000, or when the directory runs past the file's end.
std::optional<SrfDirectory> readSrfDirectory(int containerFd);

// The entry's fields are not negative and its file and table lie within the container.
bool entryFits(const SrfDirectory& directory, const SrfEntry& entry);
// No field of the header or of any entry is negative and every entry fits.
bool isConsistent(const SrfDirectory& directory);

struct SrfExtractResult {
    int extracted = 0;
    int skipped = 0;
};

// Writes every entry with a plain file name into the directory, never elsewhere: no path
// or symbolic link is followed, and what stands under that name is replaced whole or left as
// it was. A link, a device, a pipe, a directory or a write-protected file of that name is
// skipped, as is an entry whose name an earlier entry was extracted under.
SrfExtractResult extractSrfEntries(int containerFd, const SrfDirectory& directory,
                                   int targetDirectoryFd, std::span<std::uint8_t> scratch);

enum class SrfStatus {
    done,
    cannotOpen,   // the container could not be opened
    invalid,      // its header or directory cannot be read or is out of bounds
    noDirectory,  // the target directory could not be opened
};

struct SrfListing {
    SrfStatus status = SrfStatus::done;
    SrfDirectory directory{};
};

// The header and directory of a container file, refused unless consistent.
SrfListing listSrfFile(const char* container);
// The same as extraction reads them: refused only when the directory itself cannot be read;
// entries that do not fit are kept, for entryFits to tell.
SrfListing readSrfFile(const char* container);

struct SrfExtraction {
    SrfStatus status = SrfStatus::done;
    SrfExtractResult counts;
};

// Opens the container and the directory and extracts into it.
SrfExtraction extractSrfFile(const char* container, const char* targetDirectory,
                             std::span<std::uint8_t> scratch);

// The directory holding a path: "." for a bare name, "/" for a file at the root.
std::string directoryOfPath(std::string_view path);

}  // namespace tessarune
