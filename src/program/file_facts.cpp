#include "program/file_facts.h"

#include <algorithm>
#include <span>
#include <vector>

#include "document/messages.h"
#include "editing/marker_moves.h"
#include "formats/attribute_scan.h"
#include "formats/format_list.h"
#include "formats/wav_reader.h"
#include "platform/mapped_file.h"
#include "platform/message_boxes.h"
#include "program/document_files.h"

namespace tessarune {

namespace {

constexpr std::size_t pieceBytes = std::size_t{1} << 20;
// Whole frames of any layout, and few enough mappings for a file of 2 GB.
constexpr std::size_t windowBytes = std::size_t{16} << 20;

// Where mapping is refused: the data read piece by piece, each scanned while it is in the
// cache. Pieces are whole frames, so periods run on across them.
bool scanByReading(std::FILE* file, const WavLayout& layout, AttributeScan& scan) {
    if (::fseeko(file, layout.dataOffset, SEEK_SET) != 0) {
        return false;
    }
    std::vector<std::uint8_t> piece(pieceBytes);
    for (std::int64_t done = 0; done < layout.dataBytes;) {
        const auto size =
            static_cast<std::size_t>(std::min<std::int64_t>(pieceBytes, layout.dataBytes - done));
        if (std::fread(piece.data(), 1, size, file) != size) {
            return false;
        }
        scan.add(std::span(piece).first(size));
        done += static_cast<std::int64_t>(size);
    }
    return true;
}

// The data mapped a window at a time, so that no more than a window of the file is held;
// false when a window cannot be mapped, and the caller then reads the data instead.
bool scanMapped(std::FILE* file, const WavLayout& layout, AttributeScan& scan) {
    MappedFile mapped;
    for (std::int64_t done = 0; done < layout.dataBytes;) {
        const auto size =
            static_cast<std::size_t>(std::min<std::int64_t>(windowBytes, layout.dataBytes - done));
        if (!mapped.map(::fileno(file), layout.dataOffset + done, size)) {
            return false;
        }
        scan.add(mapped.bytes());
        done += static_cast<std::int64_t>(size);
    }
    return true;
}

// The estimate over every sample of the file; false when the file could not be read.
bool scanData(std::FILE* file, const WavLayout& layout, FileFacts& facts) {
    AttributeScan mappedScan(facts.header, facts.attributes);
    if (scanMapped(file, layout, mappedScan)) {
        mappedScan.finish(facts.attributes);
        return true;
    }
    AttributeScan readScan(facts.header, facts.attributes);
    if (!scanByReading(file, layout, readScan)) {
        return false;
    }
    readScan.finish(facts.attributes);
    return true;
}

}  // namespace

FactsOutcome readFileFacts(std::FILE* file, FileFacts& facts) {
    WavLayout layout;
    const WavLayoutStatus status = readWavLayout(file, layout);
    if (isOtherFormat(status)) {
        return FactsOutcome::otherFormat;
    }
    if (status != WavLayoutStatus::ok && status != WavLayoutStatus::truncated) {
        showLayoutProblem(status);
        return FactsOutcome::refused;
    }
    facts.header = layout.header;
    facts.dataBytes = layout.dataBytes;
    facts.frameCount = layout.dataBytes / layout.header.blockAlign;
    facts.formatIndex = formatIndexOf(layout.header);
    if (layout.attributes) {
        facts.attributes = *layout.attributes;
    } else {
        baselineForBits(facts.attributes, layout.header.bitsPerSample);
        if (!scanData(file, layout, facts)) {
            showWarning(messages::cannotOpenForReading, messages::errorLoadingFile);
            return FactsOutcome::refused;
        }
    }
    if (!readCueMarkers(layout.kept.chunks, facts.markers)) {
        showWarning(messages::outOfMemoryForSamples, messages::memoryError);
        return FactsOutcome::refused;
    }
    dropMarkersPastEnd(facts.markers, facts.frameCount);
    if (status == WavLayoutStatus::truncated) {
        showWarning(messages::truncatedWav, messages::errorLoadingFile);
    }
    if (layout.kept.dropped) {
        showWarning(messages::chunksNotKept, messages::errorLoadingFile);
    }
    return FactsOutcome::read;
}

}  // namespace tessarune
