/*
 * Packs files into an SRF container, reads its directory back and extracts the entries. Because
 * the header and directory stand before the data, writeSrf() works in two passes: planFile()
 * measures the files, then storeFile() copies them and fails if a file no longer yields the
 * planned sizes. HeightScanner serves both passes, first for the size of a height table and then,
 * fed with the copied bytes, for its contents. Reading goes through readSrfDirectory(), which
 * bounds the entry count, while entryFits() must accept an entry before its offset and size are
 * used. Containers and extracted files are written through ReplacementFile and committed last, so
 * an early return leaves them uncommitted.
 */
#include "formats/srf_container.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>

#include "formats/little_endian.h"
#include "formats/sample_cursor.h"
#include "platform/open_file.h"
#include "platform/replacement_file.h"

namespace tessarune {

namespace {

// The size field of the data chunk must lie within these bytes for a file to get a height table:
// at 24 + fmtSize + 4 <= 256, the format chunk may be up to 228 bytes long.
constexpr std::size_t headBytes = 256;
constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();

// Asks the open descriptor rather than the path, so the size belongs to the very file that is read
// afterwards. Directories, pipes and devices give nothing.
std::optional<std::int64_t> regularFileSize(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(status.st_size);
}

// Computed in 64 bits from the 16-byte header and 32 bytes per entry: 2 entries put the data area
// at 80, 1000 entries at 32016.
std::int64_t dataStart(std::int32_t entryCount) {
    return static_cast<std::int64_t>(srfHeaderBytes) + std::int64_t{entryCount} * srfEntryBytes;
}

// One list file as it will be stored.
struct PlannedFile {
    // Points into the caller's list of paths, which must outlive the plan.
    const std::string* path;
    std::int64_t size;
    // 0 when the container is written without height tables.
    std::int64_t heightBytes;
};

// Measures a file without keeping it open; storeFile() opens it again. A file above the int32
// range gives nothing, as an entry stores its size in 32 bits.
std::optional<PlannedFile> planFile(const std::string& path, bool includeHeights) {
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen()) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> size = regularFileSize(file.descriptor());
    if (!size || *size > int32Max) {
        return std::nullopt;
    }
    std::int64_t heights = 0;
    if (includeHeights) {
        std::array<std::uint8_t, headBytes> head{};
        const std::int64_t got = readAt(file.descriptor(), head, 0);
        if (got < 0) {
            return std::nullopt;
        }
        // The head is cut to the bytes really read, so that the zeros behind a short file are not
        // taken for header fields. The scanner knows its table size from the head alone, before
        // any sample is fed.
        heights = HeightScanner(std::span(head).first(static_cast<std::size_t>(got)), *size)
                      .tableBytes();
    }
    return PlannedFile{&path, *size, heights};
}

// Copies the planned file into the container in pieces, its height table after it.
bool storeFile(ReplacementFile& out, const PlannedFile& planned, bool includeHeights,
               std::span<std::uint8_t> scratch) {
    // The directory is already written by now, so whatever differs from the plan must fail the
    // whole container.
    const OpenFile file(::open(planned.path->c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen()) {
        return false;
    }
    std::array<std::uint8_t, headBytes> head{};
    const std::int64_t headRead = readAt(file.descriptor(), head, 0);
    if (headRead < 0) {
        return false;
    }
    HeightScanner heights{std::span(head).first(static_cast<std::size_t>(headRead)), planned.size};
    // Exactly planned.size bytes are copied, even if the file has grown since. An empty file skips
    // the loop. scratch must not be empty, or offset would never advance.
    for (std::int64_t offset = 0; offset < planned.size;) {
        const auto piece = static_cast<std::size_t>(
            std::min<std::int64_t>(planned.size - offset, static_cast<std::int64_t>(scratch.size())));
        const std::int64_t got = readAt(file.descriptor(), scratch.first(piece), offset);
        // A file that shrank since it was measured would leave the directory wrong.
        if (got != static_cast<std::int64_t>(piece) || !out.write(scratch.first(piece))) {
            return false;
        }
        heights.feed(scratch.first(piece), offset);
        offset += got;
    }
    // The header may have changed since planning, which would give a table of another length and
    // shift every file stored after it.
    return !includeHeights || (heights.tableBytes() == planned.heightBytes && out.write(heights.table()));
}

// A path that ends in '/' gives an empty name.
std::string_view nameAfterLastSlash(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Device and inode number together identify a file, whatever names it has. A symbolic link is
// compared as itself, not as its target, and a name that does not exist counts as different.
bool isSameFile(int fd, int directoryFd, const char* name) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 &&
           ::fstatat(directoryFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Copies one file out of the container into a new version of name in the directory, put
// in place only when all of it was written.
bool extractEntry(int containerFd, std::int64_t at, std::int32_t size, int directoryFd,
                  const std::string& name, std::span<std::uint8_t> scratch) {
    // An entry named like the container would replace it while it is being read.
    if (isSameFile(containerFd, directoryFd, name.c_str())) {
        return false;
    }
    ReplacementFile out;
    if (!out.open(directoryFd, name.c_str())) {
        return false;
    }
    // size must not be negative and the range must lie within the container, which
    // extractSrfEntries() checks first. Size 0 creates an empty file. A short read fails before
    // commit(), so no partial file is put in place.
    for (std::int64_t done = 0; done < size;) {
        const auto piece = static_cast<std::size_t>(
            std::min<std::int64_t>(size - done, static_cast<std::int64_t>(scratch.size())));
        if (readAt(containerFd, scratch.first(piece), at + done) !=
                static_cast<std::int64_t>(piece) ||
            !out.write(scratch.first(piece))) {
            return false;
        }
        done += static_cast<std::int64_t>(piece);
    }
    return out.commit();
}

}  // namespace

void encodeSrfHeader(const SrfHeader& header, std::span<std::uint8_t, srfHeaderBytes> out) {
    storeI32(out.data(), header.tag);
    storeI32(out.data() + 4, header.includeHeights);
    storeI32(out.data() + 8, header.dataTotal);
    storeI32(out.data() + 12, header.entryCount);
}

SrfHeader decodeSrfHeader(std::span<const std::uint8_t, srfHeaderBytes> in) {
    return {loadI32(in.data()), loadI32(in.data() + 4), loadI32(in.data() + 8),
            loadI32(in.data() + 12)};
}

void encodeSrfEntry(const SrfEntry& entry, std::span<std::uint8_t, srfEntryBytes> out) {
    storeI32(out.data(), entry.offset);
    storeI32(out.data() + 4, entry.size);
    storeI32(out.data() + 8, entry.heightBytes);
    // The 20 bytes of the name fill the entry from 12 to its end at 32, including any bytes after
    // the NUL.
    std::memcpy(out.data() + 12, entry.name.data(), entry.name.size());
}

SrfEntry decodeSrfEntry(std::span<const std::uint8_t, srfEntryBytes> in) {
    SrfEntry entry{loadI32(in.data()), loadI32(in.data() + 4), loadI32(in.data() + 8), {}};
    std::memcpy(entry.name.data(), in.data() + 12, entry.name.size());
    return entry;
}

std::array<char, 20> srfEntryName(std::string_view path) {
    std::string_view name = nameAfterLastSlash(path);
    // find() returns npos, the largest value, when there is no NUL, so the minimum is then the
    // 19-byte limit. "long_recording_name_01.wav" becomes "long_recording_name" and loses its
    // extension, which extractedFileName() makes up for.
    name = name.substr(0, std::min(name.find('\0'), maxSrfNameBytes));
    std::array<char, 20> field{};
    std::copy(name.begin(), name.end(), field.begin());
    return field;
}

// The view points into the entry, which must outlive it; the same holds for plainFileName().
std::string_view storedName(const SrfEntry& entry) {
    const auto end = std::find(entry.name.begin(), entry.name.begin() + maxSrfNameBytes, '\0');
    return {entry.name.data(), static_cast<std::size_t>(end - entry.name.begin())};
}

std::optional<std::string_view> plainFileName(const SrfEntry& entry) {
    // The stored name is cut at the last '/' too, since a container may hold a whole path there:
    // "a/b.wav" gives "b.wav", while "a/.." gives ".." and is refused below.
    const std::string_view name = nameAfterLastSlash(storedName(entry));
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    return name;
}

std::optional<std::string> extractedFileName(const SrfEntry& entry) {
    const std::optional<std::string_view> name = plainFileName(entry);
    if (!name) {
        return std::nullopt;
    }
    std::string file(*name);
    // A dot anywhere counts as an extension: "take.1" stays as it is, "take" becomes "take.wav".
    if (file.find('.') == std::string::npos) {
        file += ".wav";
    }
    return file;
}

HeightScanner::HeightScanner(std::span<const std::uint8_t> head, std::int64_t fileSize) {
    // The last field read below ends at byte 36. Returning early leaves no frames and no heights,
    // so the table is empty and feed() does nothing.
    if (head.size() < 36) {
        return;
    }
    const std::uint32_t fmtSize = loadU32(head.data() + 16);
    const std::uint16_t channels = loadU16(head.data() + 22);
    const std::uint16_t blockAlign = loadU16(head.data() + 32);
    const std::uint16_t bits = loadU16(head.data() + 34);
    // The RIFF header takes 12 bytes and the format chunk 8 + fmtSize; the data chunk's size
    // stands 4 bytes into the next chunk. With fmtSize 16 that is byte 40, and the samples start
    // at 44. The sum is made in 64 bits because fmtSize may be close to 2^32.
    const std::uint64_t sizeAt = 24 + std::uint64_t{fmtSize};
    // blockAlign is a divisor below, so zero must be refused here.
    if (blockAlign == 0 || sizeAt + 4 > head.size()) {
        return;
    }
    layout_ = formatCodeOf(channels, bits);
    frameSize_ = frameBytes(layout_);
    sampleStart_ = static_cast<std::int64_t>(sizeAt) + 4;
    // Only the samples the file holds: a header may promise more than follows it.
    const std::int64_t present = std::max<std::int64_t>(0, fileSize - sampleStart_);
    const std::int64_t dataBytes = std::min<std::int64_t>(loadU32(head.data() + sizeAt), present);
    frames_ = dataBytes / blockAlign;
    // Frames are read at the layout's size; those past the file's end count as silence.
    frames_ = std::min(frames_, present / frameSize_ + (present % frameSize_ != 0 ? 1 : 0));
    // Rounded up, so that a last, shorter packet gets a height of its own: 1000 frames make 4
    // packets, the last of 232 frames, and a table of 16 bytes. A packet of silence keeps the 0.
    heights_.assign(static_cast<std::size_t>((frames_ + heightPacketFrames - 1) / heightPacketFrames), 0);
}

// Raises the height of the packet the frame belongs to; frames 0 to 255 go to packet 0, frame 256
// to packet 1.
void HeightScanner::frame(const std::uint8_t* bytes, std::int64_t index) {
    SampleCursor cursor;
    cursor.init(bytes, layout_);
    std::int32_t& height = heights_[static_cast<std::size_t>(index / heightPacketFrames)];
    height = std::max(height, std::abs(cursor.left));
}

// Skips the bytes before the first sample and those after the last counted frame, so the caller
// can pass the whole file. The pieces must follow on one another without gaps, as carry_ keeps the
// beginning of a split frame between calls.
void HeightScanner::feed(std::span<const std::uint8_t> bytes, std::int64_t fileOffset) {
    const std::int64_t sampleEnd = sampleStart_ + frames_ * frameSize_;
    std::int64_t position = std::max(fileOffset, sampleStart_);
    const std::int64_t end = std::min(fileOffset + static_cast<std::int64_t>(bytes.size()), sampleEnd);
    while (position < end) {
        const std::int64_t index = (position - sampleStart_) / frameSize_;
        const std::int64_t within = (position - sampleStart_) % frameSize_;
        const std::uint8_t* at = bytes.data() + (position - fileOffset);
        if (within == 0 && position + frameSize_ <= end) {
            frame(at, index);
            position += frameSize_;
            continue;
        }
        // A frame split between two pieces is put together byte by byte.
        carry_[static_cast<std::size_t>(within)] = *at;
        // With samples from byte 46, 4-byte frames and pieces of 4096 bytes, frame 1012 has two
        // bytes in the first piece and two in the second; it is measured when the fourth arrives.
        if (within == frameSize_ - 1) {
            frame(carry_.data(), index);
        }
        ++position;
    }
}

// Complete only once all samples have been fed; packets not reached yet read 0. Its length equals
// tableBytes() at any time.
std::vector<std::uint8_t> HeightScanner::table() const {
    std::vector<std::uint8_t> bytes(heights_.size() * 4);
    for (std::size_t i = 0; i < heights_.size(); ++i) {
        storeI32(bytes.data() + 4 * i, heights_[i]);
    }
    return bytes;
}

SrfPackResult writeSrf(const char* target, std::span<const std::string> files,
                       bool includeHeights, std::span<std::uint8_t> scratch) {
    SrfPackResult result;
    std::vector<PlannedFile> planned;
    std::int64_t total = 0;
    for (const std::string& path : files) {
        const std::optional<PlannedFile> file = planFile(path, includeHeights);
        // Room for a full directory of 1000 entries, 32016 bytes, is set aside whatever the final
        // count, so that the container's whole length stays within int32. A file that does not fit
        // is left out, and later, smaller ones are still tried.
        const bool fits = file && planned.size() < static_cast<std::size_t>(maxSrfEntries) &&
                          total + file->size + file->heightBytes + dataStart(maxSrfEntries) <= int32Max;
        if (!fits) {
            ++result.leftOut;
            continue;
        }
        // The total so far is this file's offset. After a file of 1000 bytes with a table of 8,
        // the next one starts at 1008.
        result.entries.push_back({static_cast<std::int32_t>(total), static_cast<std::int32_t>(file->size),
                                  static_cast<std::int32_t>(file->heightBytes), srfEntryName(path)});
        planned.push_back(*file);
        total += file->size + file->heightBytes;
    }

    ReplacementFile out;
    // From here on a failure returns with written still false, though entries and leftOut already
    // describe the plan.
    if (!out.open(target)) {
        return result;
    }
    std::array<std::uint8_t, srfHeaderBytes> header{};
    encodeSrfHeader({srfTag, includeHeights ? 1 : 0, static_cast<std::int32_t>(total),
                     static_cast<std::int32_t>(planned.size())},
                    header);
    if (!out.write(header)) {
        return result;
    }
    for (const SrfEntry& entry : result.entries) {
        std::array<std::uint8_t, srfEntryBytes> bytes{};
        encodeSrfEntry(entry, bytes);
        if (!out.write(bytes)) {
            return result;
        }
    }
    // The files must be stored in the order of planning, without gaps, because the offsets in the
    // directory assume it.
    for (const PlannedFile& file : planned) {
        if (!storeFile(out, file, includeHeights, scratch)) {
            return result;
        }
    }
    result.written = out.commit();
    return result;
}

std::optional<SrfDirectory> readSrfDirectory(int containerFd) {
    const std::optional<std::int64_t> size = regularFileSize(containerFd);
    std::array<std::uint8_t, srfHeaderBytes> headerBytes{};
    if (!size || readAt(containerFd, headerBytes, 0) != static_cast<std::int64_t>(srfHeaderBytes)) {
        return std::nullopt;
    }
    SrfDirectory directory{decodeSrfHeader(headerBytes), {}, *size};
    const std::int32_t count = directory.header.entryCount;
    // The count is checked before it sizes the buffer, which therefore takes at most 32000 bytes.
    // The entries themselves are not checked here; entryFits() does that.
    if (count < 0 || count > maxSrfEntries || dataStart(count) > *size) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> entries(static_cast<std::size_t>(count) * srfEntryBytes);
    if (readAt(containerFd, entries, srfHeaderBytes) != static_cast<std::int64_t>(entries.size())) {
        return std::nullopt;
    }
    directory.entries.reserve(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        directory.entries.push_back(
            decodeSrfEntry(std::span(entries).subspan(i * srfEntryBytes).first<srfEntryBytes>()));
    }
    return directory;
}

// With the negative values ruled out and the sum made in 64 bits, large fields cannot wrap around
// to a small end. With 2 entries, offset 100, size 50 and a table of 4 end at 80 + 154 = 234; a
// container of exactly 234 bytes is enough.
bool entryFits(const SrfDirectory& directory, const SrfEntry& entry) {
    if (entry.offset < 0 || entry.size < 0 || entry.heightBytes < 0) {
        return false;
    }
    const std::int64_t end = dataStart(directory.header.entryCount) + entry.offset + entry.size +
                             entry.heightBytes;
    return end <= directory.containerBytes;
}

// The entry count needs no check, as readSrfDirectory() has bounded it. dataTotal is tested only
// for its sign, not against the entries.
bool isConsistent(const SrfDirectory& directory) {
    const SrfHeader& header = directory.header;
    if (header.includeHeights < 0 || header.dataTotal < 0) {
        return false;
    }
    return std::all_of(directory.entries.begin(), directory.entries.end(),
                       [&](const SrfEntry& entry) { return entryFits(directory, entry); });
}

SrfExtractResult extractSrfEntries(int containerFd, const SrfDirectory& directory,
                                   int targetDirectoryFd, std::span<std::uint8_t> scratch) {
    SrfExtractResult result;
    const std::int64_t start = dataStart(directory.header.entryCount);
    // Names written so far: a name that comes again keeps the first entry's file.
    std::set<std::string, std::less<>> extracted;
    for (const SrfEntry& entry : directory.entries) {
        const std::optional<std::string> name = extractedFileName(entry);
        // The order matters: extractEntry() runs last, when the name is usable, the range fits and
        // no earlier entry has written that name.
        const bool written = name && entryFits(directory, entry) && !extracted.contains(*name) &&
                             extractEntry(containerFd, start + entry.offset, entry.size,
                                          targetDirectoryFd, *name, scratch);
        // A name is recorded only after success, so when the first entry of a name fails, a later
        // one may still be extracted under it.
        if (written) {
            extracted.emplace(*name);
        }
        ++(written ? result.extracted : result.skipped);
    }
    return result;
}

SrfListing listSrfFile(const char* container) {
    SrfListing listing = readSrfFile(container);
    if (listing.status == SrfStatus::done && !isConsistent(listing.directory)) {
        // The directory is dropped, so the caller gets no entries along with this status.
        return {SrfStatus::invalid};
    }
    return listing;
}

SrfListing readSrfFile(const char* container) {
    const OpenFile file(::open(container, O_RDONLY | O_CLOEXEC));
    if (!file.isOpen()) {
        return {SrfStatus::cannotOpen};
    }
    std::optional<SrfDirectory> directory = readSrfDirectory(file.descriptor());
    if (!directory) {
        return {SrfStatus::invalid};
    }
    return {SrfStatus::done, std::move(*directory)};
}

// The container is read before the target is opened, so an unreadable container is reported even
// if the directory is missing too.
SrfExtraction extractSrfFile(const char* container, const char* targetDirectory,
                             std::span<std::uint8_t> scratch) {
    const OpenFile file(::open(container, O_RDONLY | O_CLOEXEC));
    if (!file.isOpen()) {
        return {SrfStatus::cannotOpen, {}};
    }
    const std::optional<SrfDirectory> directory = readSrfDirectory(file.descriptor());
    if (!directory) {
        return {SrfStatus::invalid, {}};
    }
    // Holding the directory open ties all entries to this one directory, even if its path is
    // renamed during extraction.
    const OpenFile target(::open(targetDirectory, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!target.isOpen()) {
        return {SrfStatus::noDirectory, {}};
    }
    // The status is done even when entries were skipped; the counts tell how many.
    return {SrfStatus::done,
            extractSrfEntries(file.descriptor(), *directory, target.descriptor(), scratch)};
}

std::string directoryOfPath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    // For a slash at position 0 the part before it would be empty, hence the special case.
    // "music/a.srf" gives "music".
    return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

}  // namespace tessarune
