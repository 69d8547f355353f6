// Any bytes opened as a WAV file: the reader either refuses them with a message or loads a
// document whose sizes agree with each other and with what the file held, and whose estimate
// in parts, as info makes it where a file lies, agrees with the whole. Bytes the own
// reader refuses for their format go on to libsndfile, as in the editor.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>

#include "document/chosen_path.h"
#include "document/document_table.h"
#include "formats/attribute_scan.h"
#include "formats/cue_markers.h"
#include "platform/commands.h"
#include "platform/message_boxes.h"
#include "program/document_files.h"

namespace {

using namespace tessarune;

struct SilentPlatform final : MessageBoxes, CommandChannel {
    void warn(std::string_view, std::string_view) override {}
    Answer ask(std::string_view, std::string_view) override { return Answer::cancel; }
    void post(CommandWord) override {}
    void send(CommandWord) override {}
};

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkLoadedDocument(std::size_t fileSize) {
    const AudioDocument& document = *documentTable.currentDocument;
    const WavHeader& header = *documentTable.currentHeader;
    check(document.blockAlign == header.blockAlign && document.blockAlign != 0);
    check(document.dataBytes % document.blockAlign == 0);
    check(document.frameCount == document.dataBytes / document.blockAlign);
    check(document.windowLength == document.dataBytes);
    // A decoded file may hold its samples in fewer bytes; it names what it came from.
    check(document.decodedSource ? document.sourceFormat[0] != '\0'
                                 : document.dataOffset + document.dataBytes <=
                                       static_cast<std::int64_t>(fileSize));
    check(header.channels == 1 || header.channels == 2);
    check(header.bitsPerSample == 8 || header.bitsPerSample == 16);
    // The attributes are not checked: a stored "ATTR" chunk may hold any values, and they
    // are kept as stored.
}

void checkKeptChunks() {
    const AudioDocument& document = *documentTable.currentDocument;
    check(document.keptChunks.size() <= maxKeptChunks);
    std::int64_t bytes = 0;
    for (const KeptChunk& chunk : document.keptChunks) {
        check(isKeptChunkId(chunk.id));
        bytes += static_cast<std::int64_t>(chunk.body.size());
    }
    check(bytes <= maxKeptChunkBytes);
    for (const CueMarker& marker : document.markers) {
        check(marker.frame >= 0 && marker.frame <= document.frameCount);
    }
    // What a save would write in place of the marker chunks, with the markers as read and
    // with the first one gone.
    (void)markerChunkBodies(document.keptChunks, document.markers);
    if (!document.markers.empty()) {
        const std::vector<CueMarker> fewer(document.markers.begin() + 1, document.markers.end());
        const MarkerChunkBodies bodies = markerChunkBodies(document.keptChunks, fewer);
        check(bodies.cue.size() == (fewer.empty() ? 0 : 4 + 24 * fewer.size()));
    }
}

// info estimates a file's attributes where it lies, a window or a piece at a time: scanned in
// parts of partFrames frames, the samples must give what all of them give at once.
void checkEstimateInParts(std::size_t partFrames) {
    const AudioDocument& document = *documentTable.currentDocument;
    const WavHeader& header = *documentTable.currentHeader;
    const std::span<const std::uint8_t> samples(document.samples.data(),
                                                static_cast<std::size_t>(document.windowLength));
    AttributeBlock whole = attributeTemplate;
    baselineForBits(whole, header.bitsPerSample);
    AttributeBlock inParts = whole;
    computeAttributes(samples, header, whole);
    AttributeScan scan(header, inParts);
    const std::size_t partBytes = partFrames * document.blockAlign;
    for (std::size_t at = 0; at < samples.size(); at += partBytes) {
        scan.add(samples.subspan(at, std::min(partBytes, samples.size() - at)));
    }
    scan.finish(inParts);
    check(inParts.peakLevel == whole.peakLevel && inParts.topFrequency == whole.topFrequency);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SilentPlatform platform;
    installMessageBoxes(&platform);
    installCommandChannel(&platform);
    if (size == 0) {
        return 0;
    }

    // fmemopen wants a writable buffer even for reading.
    auto copy = std::make_unique<std::uint8_t[]>(size);
    std::copy(data, data + size, copy.get());
    std::FILE* file = ::fmemopen(copy.get(), size, "rb");
    if (file == nullptr) {
        return 0;
    }
    storeChosenPath("fuzz.wav");
    documentTable.documentCount = 1;
    selectDocument(0);
    *documentTable.currentDocument = documentTemplate();
    if (readWavFile(file)) {
        checkLoadedDocument(size);
        checkKeptChunks();
        checkEstimateInParts(1 + size % 7);
    }
    std::fclose(file);
    *documentTable.currentDocument = documentTemplate();
    return 0;
}
