/*
 * Turns the current document's state into what the two distribution plots share: a snapshot to
 * compare, a title and a CSV export. Snapshot and proposed file name are read from the global
 * documentTable at the moment of the call, so they describe whichever document is current then.
 * Following and resetting are passed on to the frequency plot, then the peak plot.
 */
#include "program/distribution_windows.h"

#include <array>
#include <span>

#include "document/chosen_path.h"
#include "document/messages.h"
#include "platform/message_boxes.h"
#include "platform/plot_windows.h"
#include "platform/replacement_file.h"
#include "program/frequency_distribution.h"
#include "program/peak_distribution.h"
#include "view/mouse_selection.h"

namespace tessarune {

namespace {

constexpr std::array<FileFilter, 2> csvFilters{{
    {"CSV file (*.csv)", "*.csv"},
    {"All Files (*.*)", "*.*"},
}};

constexpr std::string_view exportCaption = "Export";

// The document's path without its extension, where the export is proposed.
std::string proposedStem(const AudioDocument& document) {
    const std::string path = document.path.data();
    const std::size_t name = path.rfind('/') + 1;  // 0 when there is no '/'
    const std::size_t dot = path.rfind('.');
    // Only a dot inside the file name, past its first character, starts an extension:
    // "/old.d/take" has its last dot at 4 but its name at 8, so it stays whole, as does "/a/.wav".
    return dot == std::string::npos || dot < name || dot == name ? path : path.substr(0, dot);
}

bool writeText(const char* path, const std::string& text) {
    ReplacementFile file;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // The chain stops at the first failure, so commit is reached only once the whole text is
    // written.
    return file.open(path) && file.write(std::span(bytes, text.size())) && file.commit();
}

}  // namespace

PlottedPart currentPlottedPart() {
    if (documentTable.documentCount == 0) {
        return {};
    }
    const AudioDocument& document = *documentTable.currentDocument;
    // The revision makes an edit that leaves the selection alone still compare as a change.
    return {&document, document.selStart, document.selLength, document.revision};
}

std::string plotTitle(std::string_view name, const AudioDocument& document,
                      const MeasuredPart& part) {
    return std::string(name) + " - " + fileNameOrPath(document.path.data()) +
           (part.selection ? " (selection)" : " (whole document)");
}

void exportCsv(const std::string& csv, std::string_view suffix) {
    // With no document the suffix loses its first character, "-spectrum.csv" giving
    // "spectrum.csv"; an empty suffix would make substr throw.
    const std::string proposed = documentTable.documentCount == 0
                                     ? std::string(suffix.substr(1))
                                     : proposedStem(*documentTable.currentDocument) +
                                           std::string(suffix);
    if (!chooseSaveFile(proposed, exportCaption, csvFilters, "csv", true)) {
        return;
    }
    if (!writeText(chosenPath.data(), csv)) {
        showWarning(messages::cannotWrite, exportCaption);
    }
}

void followDistributionWindows() {
    // A selection still being dragged is followed once the button is let go, not at every
    // move: a long selection takes a while to measure.
    if (installedPlotWindows() == nullptr || mouseSelection.dragging) {
        return;
    }
    followFrequencyDistribution();
    followPeakDistribution();
}

void resetDistributionWindows() {
    resetFrequencyDistribution();
    resetPeakDistribution();
}

}  // namespace tessarune
