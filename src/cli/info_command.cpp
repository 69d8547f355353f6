#include "cli/info_command.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "cli/json_writer.h"
#include "document/chosen_path.h"
#include "document/document_table.h"
#include "document/messages.h"
#include "platform/message_boxes.h"
#include "program/document_files.h"
#include "program/document_lifecycle.h"
#include "program/file_facts.h"

namespace tessarune {

namespace {

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::vector<JsonObject> describeMarkers(const std::vector<CueMarker>& markers) {
    std::vector<JsonObject> described;
    for (const CueMarker& marker : markers) {
        JsonObject object;
        object.field("frame", std::int64_t{marker.frame}).field("label", marker.label);
        described.push_back(std::move(object));
    }
    return described;
}

// source: only for a file the own WAV reader did not read. partial: the attributes then
// describe only the part that was held.
std::string describeFacts(const FileFacts& facts, std::string_view source, bool partial) {
    JsonObject object;
    object.field("path", std::string_view(chosenPath.data()))
        .field("sampleRate", std::int64_t{facts.header.sampleRate})
        .field("bitsPerSample", std::int64_t{facts.header.bitsPerSample})
        .field("channels", std::int64_t{facts.header.channels})
        .field("frames", std::int64_t{facts.frameCount})
        .field("dataBytes", std::int64_t{facts.dataBytes})
        .field("formatIndex", std::int64_t{facts.formatIndex})
        .field("peakLevel", std::int64_t{facts.attributes.peakLevel})
        .field("topFrequency", std::int64_t{facts.attributes.topFrequency})
        .field("attributesPresent", facts.attributes.attributesPresent != 0)
        .field("markers", describeMarkers(facts.markers));
    if (!source.empty()) {
        object.field("source", source);
    }
    if (partial) {
        object.field("partial", true);
    }
    return object.text();
}

// A file of another format, decoded into a document as Open does; nothing when it could
// not be opened.
std::optional<std::string> describeDecodedFile() {
    openDocument();
    if (documentTable.documentCount == 0) {
        return std::nullopt;
    }
    AudioDocument& document = *documentTable.currentDocument;
    const WavHeader& header = *documentTable.currentHeader;
    estimateAttributes(document, header);
    FileFacts facts;
    facts.header = header;
    facts.dataBytes = document.dataBytes;
    facts.frameCount = document.frameCount;
    facts.formatIndex = document.formatIndex;
    facts.attributes = document.attributes;
    facts.markers = document.markers;
    return describeFacts(facts, document.sourceFormat.data(), isPartlyLoaded(document));
}

// The file at chosenPath; nothing when it could not be read, the reason shown.
std::optional<std::string> describeChosenFile() {
    FileFacts facts;
    FactsOutcome outcome = FactsOutcome::refused;
    {
        const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(chosenPath.data(), "rb"));
        if (!file) {
            showWarning(messages::cannotOpenForReading, messages::errorLoadingFile);
            return std::nullopt;
        }
        outcome = readFileFacts(file.get(), facts);
    }
    switch (outcome) {
        case FactsOutcome::read:
            return describeFacts(facts, "", false);
        case FactsOutcome::otherFormat:
            return describeDecodedFile();
        case FactsOutcome::refused:
            break;
    }
    return std::nullopt;
}

}  // namespace

int runInfo(const std::vector<std::string>& paths, std::ostream& out,
            TerminalMessageBoxes& messages) {
    int exitCode = 0;
    for (const std::string& path : paths) {
        messages.setSubject(path);
        // One file at a time, so that the fifty-document limit never applies.
        initDocumentTable();
        if (!storeChosenPath(path)) {
            exitCode = 1;
            continue;
        }
        const std::optional<std::string> described = describeChosenFile();
        if (!described) {
            exitCode = 1;
            continue;
        }
        out << *described << '\n';
    }
    messages.setSubject("");
    initDocumentTable();
    return exitCode;
}

}  // namespace tessarune
