/*
 * Fills the status bar's fields from the current document, with positions turned into text in the
 * display unit at the moment of the call. showDocumentStatus writes format and length and then
 * goes on to showSelectionStatus, so one call refreshes everything but the pointer field, which
 * showPointerStatus fills alone. With no document open the fields are set to empty text, so
 * nothing of a closed document stays in view.
 */
#include "view/status_bar.h"

#include <string>

#include "document/document_table.h"
#include "platform/main_window.h"
#include "view/positions.h"

namespace tessarune {

namespace {

// The table's currentDocument and currentHeader are dereferenced in this file only after this has
// returned true.
bool hasDocument() { return documentTable.documentCount > 0; }

// "44100 Hz, 16-bit, Stereo", and the file's own format for one decoded from another.
std::string formatText(const AudioDocument& document, const WavHeader& header) {
    std::string text = std::to_string(header.sampleRate) + " Hz, " +
                       std::to_string(header.bitsPerSample) + "-bit, " +
                       (header.channels == 2 ? "Stereo" : "Mono");
    // A first character of zero means there is no other format to name; otherwise the text is
    // taken up to its terminating zero.
    if (document.sourceFormat[0] != '\0') {
        text += " (from ";
        text += document.sourceFormat.data();
        text += ")";
    }
    return text;
}

// The counting units name themselves once, after the last number; a time needs no name.
std::string unitSuffix() {
    return displayUnit == DisplayUnit::time ? "" : " " + std::string(unitWord());
}

}  // namespace

void showDocumentStatus() {
    MainWindow& window = mainWindow();
    if (!hasDocument()) {
        window.setStatusText(StatusField::format, "");
        window.setStatusText(StatusField::length, "");
    } else {
        const AudioDocument& document = *documentTable.currentDocument;
        window.setStatusText(StatusField::format, formatText(document, *documentTable.currentHeader));
        window.setStatusText(StatusField::length, "Length: " + unitLabel(document.dataBytes));
    }
    showSelectionStatus();
}

void showSelectionStatus() {
    if (!hasDocument()) {
        mainWindow().setStatusText(StatusField::selection, "");
        return;
    }
    const AudioDocument& document = *documentTable.currentDocument;
    if (document.selLength == 0) {
        mainWindow().setStatusText(StatusField::selection, "Cursor: " + unitLabel(document.selStart));
        return;
    }
    mainWindow().setStatusText(StatusField::selection,
                               "Start: " + unitText(document.selStart) +
                                   "  Length: " + unitText(document.selLength) +
                                   "  End: " + unitText(document.selEnd) + unitSuffix());
}

void showPointerStatus(PointerOver over, std::int32_t position) {
    std::string text;
    // A document without sample data has no position to show, so its field is emptied just as for
    // PointerOver::nothing.
    if (hasDocument() && documentTable.currentDocument->dataBytes > 0) {
        switch (over) {
            case PointerOver::waveform:
                text = "Pointer: " + unitLabel(position);
                break;
            case PointerOver::overview:
                text = "Overview: " + unitLabel(position);
                break;
            case PointerOver::nothing:
                break;
        }
    }
    mainWindow().setStatusText(StatusField::pointer, text);
}

}  // namespace tessarune
