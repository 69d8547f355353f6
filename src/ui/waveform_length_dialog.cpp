/*
 * Serves two dialogs, one mixing the waveform in and one subtracting it, with the same functions;
 * handle binds each to its dialog id and opcode. Both share one remembered length in seconds: load
 * converts it to frames at the current document's rate and shows it in the display unit, and
 * accept converts the typed frames back.
 */
#include "ui/waveform_length_dialog.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/document_table.h"
#include "document/edit_record.h"
#include "platform/message_boxes.h"
#include "program/waveform_document.h"
#include "ui/dialog_table.h"
#include "ui/number_boxes.h"
#include "view/positions.h"

namespace tessarune {

namespace {

using waveform_length_dialog::lengthBox;

constexpr double startupSeconds = 1.0;
constexpr std::string_view noSample = "The length must hold at least one sample.";

// Kept in seconds, so that it reads the same in any document's rate and any unit.
double lengthSeconds = startupSeconds;

// Needs a current document for as long as the dialog is in use.
const WavHeader& header() { return *documentTable.currentHeader; }

std::optional<std::int64_t> typedFrames(DialogId self) {
    const std::optional<std::int64_t> frames =
        typedUnitFrames(dialogs().controlsOf(self).text(lengthBox), header());
    // Unreadable text and a length below one frame give the same empty result.
    if (!frames || *frames < 1) {
        return std::nullopt;
    }
    return frames;
}

void load(DialogId self) {
    Controls& boxes = dialogs().controlsOf(self);
    // One second at 44100 Hz is 44100 frames; a fractional product rounds to the nearest frame.
    boxes.setText(lengthBox,
                  framesUnitText(std::llround(lengthSeconds * header().sampleRate), header()));
    boxes.setText(waveform_length_dialog::unitLabel, std::string(unitWord()));
}

bool canAccept(DialogId self) {
    // A time is read whole, and what is not one is a length of no sample.
    if (displayUnit != DisplayUnit::time && !holdsWholeNumber(self, lengthBox)) {
        return false;
    }
    if (!typedFrames(self)) {
        showWarning(noSample, dialogCaption(self));
        dialogs().controlsOf(self).setFocus(lengthBox);
        return false;
    }
    return true;
}

void accept(DialogId self, std::int8_t opcode) {
    // Dereferenced unchecked: canAccept has to have passed on the same text first.
    const std::int64_t frames = *typedFrames(self);
    // Stored before the edit, so the length is remembered whatever the edit's outcome.
    lengthSeconds = static_cast<double>(frames) / header().sampleRate;
    (void)mixWaveformFromCursor(documentTable.currentIndex, opcode, frames);
}

// As template arguments, the id and opcode are usable in the lambdas without captures.
template <DialogId self, std::int8_t opcode>
void handle(const DialogMessage& message) {
    handleDialogMessage({.id = self,
                         .load = [] { load(self); },
                         .accept = [] { accept(self, opcode); },
                         .canAccept = [] { return canAccept(self); }},
                        message);
}

}  // namespace

void mixWaveformDialogProcedure(const DialogMessage& message) {
    handle<dialog::mixWaveform, opMixWaveform>(message);
}

void subtractWaveformDialogProcedure(const DialogMessage& message) {
    handle<dialog::subtractWaveform, opSubtractWaveform>(message);
}

void resetWaveformLength() { lengthSeconds = startupSeconds; }

}  // namespace tessarune
