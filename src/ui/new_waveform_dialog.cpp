/*
 * Asks for a format and a length, then makes a new document and fills it with the session's
 * waveform. The length is typed in the display unit, turned into frames of the chosen format by
 * typedFrames, and remembered in seconds. canAccept refuses a length that typedFrames reports as
 * 0, and accept relies on that check, since it reads the boxes again without testing the result.
 */
#include "ui/new_waveform_dialog.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "document/document_table.h"
#include "document/text_buffer.h"
#include "document/typed_numbers.h"
#include "effects/waveform_generator.h"
#include "formats/format_list.h"
#include "platform/message_boxes.h"
#include "program/document_lifecycle.h"
#include "program/waveform_document.h"
#include "ui/dialog_table.h"
#include "ui/number_boxes.h"
#include "view/positions.h"

namespace tessarune {

namespace {

using new_waveform_dialog::lengthBox;

constexpr DialogId self = dialog::newWaveform;
constexpr double startupSeconds = 1.0;
constexpr std::string_view badLength =
    "The length must hold at least one sample and at most 2 GB of samples.";

// Kept in seconds so that it carries over between formats: 0.5 shows as 22050 samples at 44100 Hz
// and as 11025 at 22050 Hz.
double lengthSeconds = startupSeconds;

int chosenFormat() {
    // accept indexes the format list with this result, so a list without a choice has to become
    // the default format first.
    return listedFormatOrDefault(dialogs().controlsOf(self).currentItem(new_waveform_dialog::formatList));
}

WavHeader headerOfFormat(int formatIndex) {
    WavHeader header = headerTemplate;
    formatFromIndex(header, formatIndex);
    return header;
}

// The typed length in frames of the chosen format; 0 when it holds none or too many.
std::int32_t typedFrames() {
    const WavHeader header = headerOfFormat(chosenFormat());
    const std::optional<std::int64_t> frames =
        typedUnitFrames(dialogs().controlsOf(self).text(lengthBox), header);
    // The limit is on bytes, not frames: with a blockAlign of 4 the longest length is 536870911
    // frames, as one more would make 2147483648 bytes.
    if (!frames || *frames < 1 ||
        *frames * header.blockAlign > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(*frames);
}

void load() {
    Controls& boxes = dialogs().controlsOf(self);
    const int format = listedFormatOrDefault(
        documentTable.documentCount > 0 ? documentTable.currentDocument->formatIndex
                                        : defaultFormatIndex);
    boxes.selectItem(new_waveform_dialog::formatList, format);
    const WavHeader header = headerOfFormat(format);
    boxes.setText(lengthBox,
                  framesUnitText(std::llround(lengthSeconds * header.sampleRate), header));
    boxes.setText(new_waveform_dialog::unitLabel, std::string(unitWord()));
}

bool canAccept() {
    // A time is read whole, and what is not one is a length of no sample.
    if (displayUnit != DisplayUnit::time && !holdsWholeNumber(self, lengthBox)) {
        return false;
    }
    if (typedFrames() == 0) {
        showWarning(badLength, dialogCaption(self));
        dialogs().controlsOf(self).setFocus(lengthBox);
        return false;
    }
    return true;
}

void accept() {
    const std::int32_t frames = typedFrames();
    lengthSeconds = static_cast<double>(frames) /
                    formatList[static_cast<std::size_t>(chosenFormat())].sampleRate;
    // The count is how a refused newDocument is noticed; filling regardless would write the
    // waveform into a document that was already open.
    const int countBefore = documentTable.documentCount;
    newDocument(chosenFormat());
    // At fifty documents there is no room, and the current one is left alone.
    if (documentTable.documentCount == countBefore) {
        return;
    }
    (void)fillWithWaveform(documentTable.currentIndex, frames, waveformSettings);
}

}  // namespace

void resetNewWaveformLength() {
    lengthSeconds = startupSeconds;
}

void newWaveformDialogProcedure(const DialogMessage& message) {
    handleDialogMessage(
        {.id = self, .load = load, .accept = accept, .canAccept = canAccept}, message);
}

}  // namespace tessarune
