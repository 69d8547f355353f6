#include "cli/info_command.h"

#include <utility>

#include "cli/json_writer.h"
#include "document/chosen_path.h"
#include "document/document_table.h"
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

std::string describeCurrentDocument() {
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
    return object.text();
}

// Opens the file at chosenPath as the batch jobs do, a WAV file's samples left where they
// lie, and estimates its attributes unless it stores them; false when it cannot be read.
bool openToDescribe() {
    openDocument(SampleHolding::inFile);
    if (documentTable.documentCount == 0) {
        return false;
    }
    AudioDocument& document = *documentTable.currentDocument;
    return document.attributesStored ||
           estimateAttributes(document, *documentTable.currentHeader);
}

}  // namespace

int runInfo(const std::vector<std::string>& paths, std::ostream& out,
            TerminalMessageBoxes& messages) {
    int exitCode = 0;
    for (const std::string& path : paths) {
        messages.setSubject(path);
        // One file at a time, so that the fifty-document limit never applies.
        initDocumentTable();
        if (!storeChosenPath(path) || !openToDescribe()) {
            exitCode = 1;
            continue;
        }
        out << describeCurrentDocument() << '\n';
    }
    messages.setSubject("");
    initDocumentTable();
    return exitCode;
}

}  // namespace tessarune
