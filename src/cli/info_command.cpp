#include "cli/info_command.h"

#include <optional>
#include <utility>

#include "cli/json_writer.h"
#include "document/chosen_path.h"
#include "document/document_table.h"
#include "formats/sound_statistics.h"
#include "program/document_files.h"
#include "program/document_lifecycle.h"

namespace tessarune {

namespace {

std::vector<JsonObject> describeMarkers(const AudioDocument& document) {
    std::vector<JsonObject> markers;
    for (const CueMarker& marker : document.markers) {
        JsonObject object;
        object.field("frame", std::int64_t{marker.frame}).field("label", marker.label);
        markers.push_back(std::move(object));
    }
    return markers;
}

JsonObject describeChannel(const ChannelFigures& channel) {
    JsonObject object;
    object.field("peak", std::int64_t{channel.peak})
        .field("peakDbfs", channel.peakDbfs)
        .field("rmsDbfs", channel.rmsDbfs)
        .field("dcOffset", std::optional<double>(channel.dcOffset))
        .field("clipped", channel.clipped);
    return object;
}

JsonObject describeFigures(const SoundFigures& figures) {
    std::vector<JsonObject> channels;
    for (const ChannelFigures& channel : figures.channels) {
        channels.push_back(describeChannel(channel));
    }
    JsonObject object;
    object.field("loudnessLufs", figures.loudnessLufs)
        .field("loudnessRangeLu", figures.loudnessRangeLu)
        .field("truePeakDbtp", figures.truePeakDbtp)
        .field("channels", channels);
    return object;
}

std::string describeCurrentDocument(const std::optional<SoundFigures>& figures) {
    const AudioDocument& document = *documentTable.currentDocument;
    const WavHeader& header = *documentTable.currentHeader;
    // What was loaded: a decoded file held in part counts the frames memory held, which are
    // also all that its attributes describe.
    const bool partial = holdsOnlyStart(document);
    const std::int64_t loadedBytes = partial ? document.windowLength / header.blockAlign *
                                                   header.blockAlign
                                             : document.dataBytes;
    JsonObject object;
    object.field("path", std::string_view(document.path.data()))
        .field("sampleRate", std::int64_t{header.sampleRate})
        .field("bitsPerSample", std::int64_t{header.bitsPerSample})
        .field("channels", std::int64_t{header.channels})
        .field("frames", loadedBytes / header.blockAlign)
        .field("dataBytes", loadedBytes)
        .field("formatIndex", std::int64_t{document.formatIndex})
        .field("peakLevel", std::int64_t{document.attributes.peakLevel})
        .field("topFrequency", std::int64_t{document.attributes.topFrequency})
        .field("attributesPresent", document.attributes.attributesPresent != 0)
        .field("markers", describeMarkers(document));
    // Only for a file the own WAV reader did not read.
    if (document.sourceFormat[0] != '\0') {
        object.field("source", std::string_view(document.sourceFormat.data()));
    }
    if (partial) {
        object.field("partial", true);
    }
    if (figures) {
        object.field("stats", describeFigures(*figures));
    }
    return object.text();
}

// Opens the file at chosenPath as the batch jobs do, a WAV file's samples left where they
// lie, and in one pass over them estimates its attributes unless it stores them and, when
// asked, measures them into figures; false when it cannot be read.
bool openToDescribe(bool measure, std::optional<SoundFigures>& figures) {
    openDocument(SampleHolding::inFile);
    if (documentTable.documentCount == 0) {
        return false;
    }
    AudioDocument& document = *documentTable.currentDocument;
    const WavHeader& header = *documentTable.currentHeader;
    std::optional<SoundStatistics> statistics;
    if (measure) {
        statistics.emplace(header);
    }
    SoundStatistics* measured = statistics ? &*statistics : nullptr;
    const bool read = document.attributesStored
                          ? measured == nullptr || measureSamples(document, *measured)
                          : estimateAttributes(document, header, measured);
    if (read && measured != nullptr) {
        figures = measured->finish();
    }
    return read;
}

}  // namespace

int runInfo(const std::vector<std::string>& paths, bool withStatistics, std::ostream& out,
            TerminalMessageBoxes& messages) {
    int exitCode = 0;
    for (const std::string& path : paths) {
        messages.setSubject(path);
        // One file at a time, so that the fifty-document limit never applies.
        initDocumentTable();
        std::optional<SoundFigures> figures;
        if (!storeChosenPath(path) || !openToDescribe(withStatistics, figures)) {
            exitCode = 1;
            continue;
        }
        out << describeCurrentDocument(figures) << '\n';
    }
    messages.setSubject("");
    initDocumentTable();
    return exitCode;
}

}  // namespace tessarune
