/*
 * Walks a WAV file's chunks and fills a WavLayout with a PCM header, the position and length of
 * the samples, the attribute block and the chunks to write back. readWavLayout checks the RIFF and
 * WAVE ids, then goes from chunk to chunk until the data chunk, which must come after an accepted
 * format chunk. What follows the data is tried as attributes first, then walked as further chunks,
 * where malformed bytes end the walk instead of refusing the file. The samples are located but not
 * loaded.
 */
#include "formats/wav_reader.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <utility>

#include "formats/file_reader.h"
#include "formats/little_endian.h"

namespace tessarune {

namespace {

constexpr std::uint16_t formatPcm = 1;
constexpr std::uint16_t formatExtensible = 0xFFFE;
constexpr std::uint32_t pcmFormatBytes = 16;
// The sub-format occupies bytes 24 to 39, so an extensible chunk needs 40.
constexpr std::uint32_t extensibleFormatBytes = 40;

// The extensible format's sub-format for PCM: 00000001-0000-0010-8000-00AA00389B71.
constexpr std::array<std::uint8_t, 16> pcmSubFormat{0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                    0x10, 0x00, 0x80, 0x00, 0x00, 0xAA,
                                                    0x00, 0x38, 0x9B, 0x71};

// The chunk's byteRate is not kept: headerOf works it out again from the rate and blockAlign.
struct FormatChunk {
    std::uint32_t size = 0;
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    bool pcmSubFormat = false;
};

bool isPcm(const FormatChunk& format) {
    return format.formatTag == formatPcm ||
           (format.formatTag == formatExtensible && format.pcmSubFormat);
}

// Sizes that are zero or disagree with each other, or a rate whose byteRate cannot be held.
WavLayoutStatus checkSizes(const FormatChunk& format) {
    // Together with the blockAlign comparison, the zero checks guarantee a non-zero blockAlign, by
    // which readWavLayout later divides.
    if (format.channels == 0) {
        return WavLayoutStatus::zeroChannels;
    }
    if (format.bitsPerSample == 0) {
        return WavLayoutStatus::zeroBitsPerSample;
    }
    if (format.sampleRate == 0) {
        return WavLayoutStatus::zeroSampleRate;
    }
    // Bits are rounded up to whole bytes, so 12-bit stereo with a blockAlign of 4 passes here and
    // is refused later as an unsupported layout, not as a contradiction.
    const unsigned bytesPerSample = (format.bitsPerSample + 7u) / 8u;
    if (format.blockAlign != format.channels * bytesPerSample) {
        return WavLayoutStatus::blockAlignDisagrees;
    }
    // Multiplied in 64 bits: 1073741824 Hz at 4 bytes a frame would wrap to 0 in 32. Passing this
    // test also means the 32-bit product in headerOf is exact.
    const std::uint64_t byteRate = std::uint64_t{format.sampleRate} * format.blockAlign;
    if (byteRate > std::numeric_limits<std::int32_t>::max()) {
        return WavLayoutStatus::byteRateTooLarge;
    }
    return WavLayoutStatus::ok;
}

bool isSupported(const FormatChunk& format) {
    return (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
           (format.channels == 1 || format.channels == 2);
}

WavLayoutStatus checkFormat(const FormatChunk& format) {
    // Compressed formats have sizes of their own, so only PCM is held to the PCM rules.
    if (!isPcm(format)) {
        return WavLayoutStatus::notPcm;
    }
    // Sizes come before support, so a damaged header gets the status naming its damage.
    const WavLayoutStatus sizes = checkSizes(format);
    if (sizes != WavLayoutStatus::ok) {
        return sizes;
    }
    return isSupported(format) ? WavLayoutStatus::ok : WavLayoutStatus::unsupportedLayout;
}

// A read that came up short: the file failed, or it ends before the bytes asked for.
WavLayoutStatus shortRead(const FileReader& reader, WavLayoutStatus ended) {
    // The reader's own failure takes precedence over the status for a file that ended.
    return reader.failed() ? WavLayoutStatus::readError : ended;
}

WavLayoutStatus readFormatChunk(FileReader& reader, std::int64_t body, std::uint32_t size,
                                FormatChunk& format) {
    std::array<std::uint8_t, extensibleFormatBytes> bytes{};
    if (size < pcmFormatBytes) {
        return WavLayoutStatus::formatTooShort;
    }
    // An 18-byte chunk is read as 18 bytes and the rest of the array stays zero; bytes beyond 40
    // are ignored.
    const std::size_t wanted = std::min<std::uint32_t>(size, extensibleFormatBytes);
    if (!reader.readAt(body, bytes.data(), wanted)) {
        return shortRead(reader, WavLayoutStatus::chunkPastFile);
    }
    format.size = size;
    format.formatTag = loadU16(&bytes[0]);
    format.channels = loadU16(&bytes[2]);
    format.sampleRate = loadU32(&bytes[4]);
    // Bytes 8 to 11, the stored byteRate, are passed over.
    format.blockAlign = loadU16(&bytes[12]);
    format.bitsPerSample = loadU16(&bytes[14]);
    if (format.formatTag == formatExtensible) {
        if (size < extensibleFormatBytes) {
            return WavLayoutStatus::extensibleTooShort;
        }
        format.pcmSubFormat = std::equal(pcmSubFormat.begin(), pcmSubFormat.end(), &bytes[24]);
    }
    return WavLayoutStatus::ok;
}

std::optional<AttributeBlock> readAttributeAt(FileReader& reader, std::int64_t fileSize,
                                              std::int64_t start) {
    std::array<std::uint8_t, 8 + attributeBlockBytes> chunk{};
    // The block needs 8 bytes of chunk header and its full payload; with less left in the file no
    // read is tried.
    if (fileSize - start < static_cast<std::int64_t>(chunk.size()) ||
        !reader.readAt(start, chunk.data(), chunk.size())) {
        return std::nullopt;
    }
    // The size field is not trusted: the payload is always the 206-byte block.
    if (fourCCValue(loadFourCC(chunk.data())) != fourCCValue("ATTR")) {
        return std::nullopt;
    }
    return decodeAttributeBlock(
        std::span<const std::uint8_t, attributeBlockBytes>(chunk.data() + 8, attributeBlockBytes));
}

// Right after the data; files that other programs wrote put a pad byte after odd-sized data
// first, while earlier versions of this program did not.
std::optional<AttributeBlock> readAttributeChunk(FileReader& reader, std::int64_t fileSize,
                                                 std::int64_t dataEnd, bool oddData) {
    // For 101 data bytes starting at 44, dataEnd is 145, so 146 is tried first and then 145. For
    // even sizes both places are the same.
    const std::int64_t candidates[] = {dataEnd + (oddData ? 1 : 0), dataEnd};
    for (const std::int64_t start : candidates) {
        if (auto attributes = readAttributeAt(reader, fileSize, start)) {
            return attributes;
        }
    }
    return std::nullopt;
}

// Four printable characters, as every chunk id is.
bool isChunkId(const FourCC& id) {
    // A byte above 0x7E fails whether char is signed, as a negative value, or unsigned.
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Keeps the chunk's body when the bounds and the memory allow; a chunk that is not kept is
// only counted as dropped.
WavLayoutStatus keepChunk(FileReader& reader, std::int64_t fileSize, const FourCC& id,
                          std::int64_t body, std::uint32_t size, bool afterData, KeptChunks& kept) {
    // The sum is 64-bit and cannot wrap. Testing it before the resize keeps a damaged size from
    // asking for more memory than the file has bytes.
    if (body + size > fileSize) {
        return WavLayoutStatus::chunkPastFile;
    }
    // A chunk over the bounds does not fail the load; the dropped flag records that something was
    // left out.
    if (!fitsKeptChunks(kept, size)) {
        kept.dropped = true;
        return WavLayoutStatus::ok;
    }
    KeptChunk chunk{id, afterData, {}};
    try {
        chunk.body.resize(size);
        // Reserved inside the try, so that the push_back below needs no allocation while the list
        // stays within maxKeptChunks.
        kept.chunks.reserve(maxKeptChunks);
    } catch (const std::bad_alloc&) {
        kept.dropped = true;
        return WavLayoutStatus::ok;
    }
    // An empty chunk is kept without a read.
    if (size != 0 && !reader.readAt(body, chunk.body.data(), size)) {
        return shortRead(reader, WavLayoutStatus::chunkPastFile);
    }
    // Counted after the read succeeded, so a failed chunk adds neither bytes nor an entry.
    kept.bodyBytes += size;
    kept.chunks.push_back(std::move(chunk));
    return WavLayoutStatus::ok;
}

// The chunks after the data, up to the "ATTR" chunk that this program writes last. Bytes that
// do not form a chunk end the walk: some programs pad their files with zeros.
void readChunksAfterData(FileReader& reader, std::int64_t fileSize, std::int64_t position,
                         WavLayout& layout) {
    for (;;) {
        std::array<std::uint8_t, 8> chunkHeader{};
        if (fileSize - position < 8 ||
            !reader.readAt(position, chunkHeader.data(), chunkHeader.size())) {
            // Nothing is returned from here: readWavLayout asks the reader afterwards whether a
            // read failed.
            return;
        }
        const FourCC id = loadFourCC(&chunkHeader[0]);
        const std::uint32_t size = loadU32(&chunkHeader[4]);
        const std::int64_t body = position + 8;
        if (fourCCValue(id) == fourCCValue("ATTR")) {
            layout.attributes = readAttributeAt(reader, fileSize, position);
            return;
        }
        // Zero padding fails the id test, and a size reaching past the file ends the walk without
        // an error.
        if (!isChunkId(id) || body + size > fileSize) {
            return;
        }
        // Chunks whose id is not one to keep are stepped over.
        if (isKeptChunkId(id) &&
            keepChunk(reader, fileSize, id, body, size, true, layout.kept) != WavLayoutStatus::ok) {
            return;
        }
        // Chunks start at even distances: one at 100 with 5 body bytes has its body at 108 and its
        // successor at 114. Each step is at least 8 bytes, so the walk ends.
        position = body + size + (size & 1);
    }
}

WavHeader headerOf(const std::array<std::uint8_t, 12>& riff, const FormatChunk& format,
                   std::int32_t dataBytes) {
    // The template supplies the chunk ids. riffSize and fmtSize stay as read, while the tag
    // becomes plain PCM even for an extensible file.
    WavHeader header = headerTemplate;
    header.riffSize = loadU32(&riff[4]);
    header.fmtSize = format.size;
    header.formatTag = formatPcm;
    header.channels = format.channels;
    header.sampleRate = format.sampleRate;
    header.blockAlign = format.blockAlign;
    header.bitsPerSample = format.bitsPerSample;
    header.byteRate = format.sampleRate * format.blockAlign;
    header.dataSize = static_cast<std::uint32_t>(dataBytes);
    return header;
}

}  // namespace

// Chunks are appended to layout.kept, so whatever it already holds stays and counts towards the
// bounds. They may be there even when an error is returned.
WavLayoutStatus readWavLayout(std::FILE* file, WavLayout& layout) {
    FileReader reader(file);
    std::int64_t fileSize = 0;
    if (!reader.size(fileSize)) {
        return WavLayoutStatus::readError;
    }

    std::array<std::uint8_t, 12> riff{};
    if (!reader.readAt(0, riff.data(), riff.size())) {
        return shortRead(reader, WavLayoutStatus::noRiff);
    }
    if (fourCCValue(loadFourCC(&riff[0])) != fourCCValue("RIFF")) {
        return WavLayoutStatus::noRiff;
    }
    if (fourCCValue(loadFourCC(&riff[8])) != fourCCValue("WAVE")) {
        return WavLayoutStatus::noWave;
    }

    FormatChunk format;
    bool haveFormat = false;
    // The first chunk follows the 12 bytes of RIFF id, size and WAVE id. The size stored there
    // does not bound the walk; the file's length does.
    std::int64_t position = 12;
    for (;;) {
        std::array<std::uint8_t, 8> chunkHeader{};
        if (!reader.readAt(position, chunkHeader.data(), chunkHeader.size())) {
            // Reaching the end means a chunk is missing, and which one depends on whether the
            // format was found.
            return shortRead(
                reader, haveFormat ? WavLayoutStatus::noDataChunk : WavLayoutStatus::noFormatChunk);
        }
        const std::uint32_t id = fourCCValue(loadFourCC(&chunkHeader[0]));
        const std::uint32_t size = loadU32(&chunkHeader[4]);
        const std::int64_t body = position + 8;
        switch (id) {
            case fourCCValue("fmt "): {
                if (haveFormat) {
                    break;  // the first format chunk describes the data
                }
                const WavLayoutStatus read = readFormatChunk(reader, body, size, format);
                if (read != WavLayoutStatus::ok) {
                    return read;
                }
                const WavLayoutStatus checked = checkFormat(format);
                if (checked != WavLayoutStatus::ok) {
                    return checked;
                }
                haveFormat = true;
                break;
            }
            case fourCCValue("data"): {
                // Without a format there is no blockAlign to cut the data to whole frames.
                if (!haveFormat) {
                    return WavLayoutStatus::dataBeforeFormat;
                }
                // If the chunk claims 1000 bytes but 503 are there, with 4-byte frames, present is
                // 503, whole is 500 and the result is truncated.
                const std::int64_t present = std::min<std::int64_t>(size, fileSize - body);
                if (present > std::numeric_limits<std::int32_t>::max()) {
                    return WavLayoutStatus::dataTooLarge;
                }
                const auto whole = static_cast<std::int32_t>(present - present % format.blockAlign);
                // Filled in before the truncation test, so a caller told truncated still has a
                // usable header, offset and length.
                layout.header = headerOf(riff, format, whole);
                layout.dataOffset = body;
                layout.dataBytes = whole;
                if (present < size) {
                    layout.attributes.reset();
                    return WavLayoutStatus::truncated;
                }
                // The search starts from the chunk's stated size, not from the length cut to whole
                // frames, because the next chunk lies after the full body.
                layout.attributes = readAttributeChunk(reader, fileSize, body + size, (size & 1) != 0);
                if (!layout.attributes) {
                    readChunksAfterData(reader, fileSize, body + size + (size & 1), layout);
                }
                // The searches after the data report no errors themselves, so a failed read there
                // shows up here.
                return reader.failed() ? WavLayoutStatus::readError : WavLayoutStatus::ok;
            }
            case fourCCValue("fact"):
            case fourCCValue("ATTR"):
                break;  // a sample count that edits make wrong, and what this program writes
            default: {
                // LIST, cue and the like: written back as they are.
                const WavLayoutStatus kept = keepChunk(
                    reader, fileSize, loadFourCC(&chunkHeader[0]), body, size, false, layout.kept);
                if (kept != WavLayoutStatus::ok) {
                    return kept;
                }
                break;
            }
        }
        // Named here rather than taken for a missing chunk; only the data chunk may be cut short.
        if (body + size > fileSize) {
            return WavLayoutStatus::chunkPastFile;
        }
        position = body + size + (size & 1);
    }
}

}  // namespace tessarune
