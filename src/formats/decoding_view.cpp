#include "formats/decoding_view.h"

#include <algorithm>
#include <array>
#include <limits>

#include "formats/file_reader.h"
#include "formats/little_endian.h"

namespace tessarune {

namespace {

// RIFF and RIFX differ only in the byte order of their sizes; RF64 and BW64 keep their
// sizes in a "ds64" chunk and write all ones where a size would be.
enum class Family { riff, rifx, rf64 };

constexpr std::uint32_t sizeInDs64 = 0xFFFFFFFF;
// Format, fact and ds64 chunks are a few dozen bytes; a larger one is not a description.
constexpr std::uint32_t maxDescriptionBytes = 64 * 1024;
// Its RIFF size, data size and sample count, of 64 bits each, and its table's length.
constexpr std::uint32_t ds64Bytes = 28;

std::optional<Family> familyOf(const FourCC& id) {
    switch (fourCCValue(id)) {
        case fourCCValue("RIFF"):
            return Family::riff;
        case fourCCValue("RIFX"):
            return Family::rifx;
        case fourCCValue("RF64"):
        case fourCCValue("BW64"):
            return Family::rf64;
        default:
            return std::nullopt;
    }
}

std::uint32_t loadSize(const std::uint8_t* p, Family family) {
    const std::uint32_t little = loadU32(p);
    return family == Family::rifx ? __builtin_bswap32(little) : little;
}

void storeSize(std::uint8_t* p, std::uint32_t size, Family family) {
    storeU32(p, family == Family::rifx ? __builtin_bswap32(size) : size);
}

using Body = std::optional<std::vector<std::uint8_t>>;

// The chunks before the data that a decoder reads, each the first of its kind.
struct SampleChunks {
    Body format;
    Body fact;
    Body ds64;
    std::int64_t dataBody = 0;
    std::uint32_t dataSize = 0;
};

bool readBody(FileReader& reader, std::int64_t fileSize, std::int64_t body, std::uint32_t size,
              Body& kept) {
    if (size > maxDescriptionBytes || body + size > fileSize) {
        return false;
    }
    kept.emplace(size);
    return size == 0 || reader.readAt(body, kept->data(), size);
}

// Walks the chunks up to the data chunk. Each step moves on by at least a chunk header, so
// the walk ends with the file.
bool findSampleChunks(FileReader& reader, std::int64_t fileSize, Family family,
                      SampleChunks& found) {
    for (std::int64_t position = 12; fileSize - position >= 8;) {
        std::array<std::uint8_t, 8> header{};
        if (!reader.readAt(position, header.data(), header.size())) {
            return false;
        }
        const std::uint32_t size = loadSize(&header[4], family);
        const std::int64_t body = position + 8;
        Body* kept = nullptr;
        switch (fourCCValue(loadFourCC(header.data()))) {
            case fourCCValue("data"):
                found.dataBody = body;
                found.dataSize = size;
                return found.format.has_value();
            case fourCCValue("fmt "):
                kept = &found.format;
                break;
            case fourCCValue("fact"):
                kept = &found.fact;
                break;
            case fourCCValue("ds64"):
                kept = &found.ds64;
                break;
            default:
                break;
        }
        if (kept != nullptr && !kept->has_value() &&
            !readBody(reader, fileSize, body, size, *kept)) {
            return false;
        }
        position = body + size + (size & 1);
    }
    return false;
}

void appendChunk(std::vector<std::uint8_t>& head, const char (&id)[5],
                 const std::vector<std::uint8_t>& body, Family family) {
    const std::size_t at = head.size();
    head.resize(at + 8);
    storeFourCC(&head[at], fourCC(id));
    storeSize(&head[at + 4], static_cast<std::uint32_t>(body.size()), family);
    head.insert(head.end(), body.begin(), body.end());
    if (body.size() % 2 != 0) {
        head.push_back(0);
    }
}

// The container's header, the description chunks and the data chunk's header, with every
// size telling of the view itself: the data is what the file holds of it, and nothing
// follows it.
std::vector<std::uint8_t> rebuiltHead(const FourCC& id, Family family, const SampleChunks& chunks,
                                      std::int64_t dataBytes) {
    std::vector<std::uint8_t> head(12);
    storeFourCC(&head[0], id);
    storeFourCC(&head[8], fourCC("WAVE"));
    std::size_t ds64At = 0;
    if (family == Family::rf64) {
        ds64At = head.size() + 8;
        appendChunk(head, "ds64", *chunks.ds64, family);
    }
    appendChunk(head, "fmt ", *chunks.format, family);
    if (chunks.fact) {
        appendChunk(head, "fact", *chunks.fact, family);
    }
    appendChunk(head, "data", {}, family);
    const std::int64_t riffBytes = static_cast<std::int64_t>(head.size()) - 8 + dataBytes;
    constexpr std::int64_t largest32 = std::numeric_limits<std::uint32_t>::max();
    if (family == Family::rf64) {
        storeSize(&head[4], sizeInDs64, family);
        storeSize(&head[head.size() - 4], sizeInDs64, family);
        storeU64(&head[ds64At], static_cast<std::uint64_t>(riffBytes));
        storeU64(&head[ds64At + 8], static_cast<std::uint64_t>(dataBytes));
    } else {
        storeSize(&head[4], static_cast<std::uint32_t>(std::min(riffBytes, largest32)), family);
        storeSize(&head[head.size() - 4], static_cast<std::uint32_t>(dataBytes), family);
    }
    return head;
}

// AIFF and AIFC keep their samples in a "SSND" chunk among big-endian chunks after the
// 12-byte "FORM" head. Each step moves on by at least a chunk header.
bool aiffCutShort(FileReader& reader, std::int64_t fileSize) {
    for (std::int64_t position = 12; fileSize - position >= 8;) {
        std::array<std::uint8_t, 8> header{};
        if (!reader.readAt(position, header.data(), header.size())) {
            return false;
        }
        // Big-endian, as RIFX's sizes are.
        const std::uint32_t size = loadSize(&header[4], Family::rifx);
        const std::int64_t body = position + 8;
        if (fourCCValue(loadFourCC(header.data())) == fourCCValue("SSND")) {
            return size > fileSize - body;
        }
        position = body + size + (size & 1);
    }
    return false;
}

using Guid = std::array<std::uint8_t, 16>;
constexpr Guid w64Riff = {'r',  'i',  'f',  'f',  0x2E, 0x91, 0xCF, 0x11,
                          0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
constexpr Guid w64Wave = {'w',  'a',  'v',  'e',  0xF3, 0xAC, 0xD3, 0x11,
                          0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
constexpr Guid w64Data = {'d',  'a',  't',  'a',  0xF3, 0xAC, 0xD3, 0x11,
                          0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
// A W64 head is the riff GUID, the file's size and the wave GUID; a chunk's header is its
// GUID and a size that counts the header too, and chunks start on 8-byte bounds.
constexpr std::int64_t w64HeadBytes = 40;
constexpr std::uint64_t w64ChunkHeaderBytes = 24;

bool isW64(FileReader& reader) {
    std::array<std::uint8_t, w64HeadBytes> head{};
    return reader.readAt(0, head.data(), head.size()) &&
           std::equal(w64Riff.begin(), w64Riff.end(), head.begin()) &&
           std::equal(w64Wave.begin(), w64Wave.end(), head.begin() + 24);
}

bool w64CutShort(FileReader& reader, std::int64_t fileSize) {
    for (std::int64_t position = w64HeadBytes;
         fileSize - position >= static_cast<std::int64_t>(w64ChunkHeaderBytes);) {
        std::array<std::uint8_t, w64ChunkHeaderBytes> header{};
        if (!reader.readAt(position, header.data(), header.size())) {
            return false;
        }
        const std::uint64_t size = loadU64(&header[16]);
        const auto left = static_cast<std::uint64_t>(fileSize - position);
        if (std::equal(w64Data.begin(), w64Data.end(), header.begin())) {
            return size > left;
        }
        // A chunk past the file's end, or one too small to move the walk on, ends it.
        if (size < w64ChunkHeaderBytes || size > left) {
            return false;
        }
        position += static_cast<std::int64_t>((size + 7) & ~std::uint64_t{7});
    }
    return false;
}

// The containers shown whole whose headers say how many sample bytes follow.
bool wholeFileCutShort(FileReader& reader, std::int64_t fileSize,
                       const std::array<std::uint8_t, 12>& start) {
    if (fourCCValue(loadFourCC(start.data())) == fourCCValue("FORM")) {
        const std::uint32_t form = fourCCValue(loadFourCC(&start[8]));
        return (form == fourCCValue("AIFF") || form == fourCCValue("AIFC")) &&
               aiffCutShort(reader, fileSize);
    }
    return isW64(reader) && w64CutShort(reader, fileSize);
}

}  // namespace

std::optional<DecodingView> decodingViewOf(std::FILE* file) {
    FileReader reader(file);
    std::int64_t fileSize = 0;
    if (!reader.size(fileSize)) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 12> riff{};
    const FourCC id =
        reader.readAt(0, riff.data(), riff.size()) ? loadFourCC(riff.data()) : FourCC{};
    const std::optional<Family> family = familyOf(id);
    if (!family) {
        return DecodingView{{}, 0, fileSize, wholeFileCutShort(reader, fileSize, riff)};
    }
    SampleChunks chunks;
    if (fourCCValue(loadFourCC(&riff[8])) != fourCCValue("WAVE") ||
        !findSampleChunks(reader, fileSize, *family, chunks)) {
        return std::nullopt;
    }
    std::uint64_t declared = chunks.dataSize;
    if (*family == Family::rf64) {
        if (!chunks.ds64 || chunks.ds64->size() < ds64Bytes) {
            return std::nullopt;
        }
        if (chunks.dataSize == sizeInDs64) {
            declared = loadU64(chunks.ds64->data() + 8);
        }
    }
    const auto held = static_cast<std::uint64_t>(fileSize - chunks.dataBody);
    const auto dataBytes = static_cast<std::int64_t>(std::min(declared, held));
    return DecodingView{rebuiltHead(id, *family, chunks, dataBytes), chunks.dataBody, dataBytes,
                        declared > held};
}

}  // namespace tessarune
