#include "ui/insert_silence_dialog.h"

#include <string>
#include <string_view>

#include "document/document_table.h"
#include "document/messages.h"
#include "document/radio_buttons.h"
#include "document/text_buffer.h"
#include "document/typed_numbers.h"
#include "editing/edit_operation.h"
#include "effects/silence_and_filter.h"
#include "platform/message_boxes.h"
#include "program/edit_reports.h"
#include "ui/number_boxes.h"

namespace tessarune {

namespace {

using namespace insert_silence_dialog;

constexpr DialogId self = dialog::insertSilence;

Controls& boxes() {
    return dialogs().controlsOf(self);
}

void showLength() {
    boxes().setText(lengthBox, formatText("%d", silenceParams.lengthMs));
}

void showChoice() {
    checkRadioButton(boxes(), selectionLengthButton, typedLengthButton,
                     silenceParams.useTypedLength);
}

void takeSelectionLength() {
    silenceParams.lengthMs =
        selectionMilliseconds(*documentTable.currentDocument, *documentTable.currentHeader);
}

void load() {
    // Without a selection the length typed last time is offered again.
    if (documentTable.currentDocument->selLength != 0) {
        takeSelectionLength();
    }
    showLength();
    showChoice();
}

void control(CommandWord word) {
    const std::uint16_t code = notificationOf(word);
    if (const auto choice = clickedRadioValue(word, selectionLengthButton, typedLengthButton)) {
        silenceParams.useTypedLength = static_cast<std::int8_t>(*choice);
        if (*choice == 0) {
            takeSelectionLength();
            showLength();
        }
    } else if (code == notification::gotFocus && commandIdOf(word) == lengthBox) {
        // Going into the box means using the typed length.
        silenceParams.useTypedLength = 1;
        showChoice();
    }
}

struct Selection {
    std::int32_t start;
    std::int32_t end;
    std::int32_t length;
};

void accept() {
    const std::string lengthText = boxes().text(lengthBox);
    if (documentTable.documentCount == 0) {
        // Nothing to insert into; the typed length is still kept.
        silenceParams.lengthMs = typedCount(lengthText);
        return;
    }
    AudioDocument& document = *documentTable.currentDocument;
    const Selection before{document.selStart, document.selEnd, document.selLength};
    if (!confirmSilence(silenceParams, lengthText, document, *documentTable.currentHeader)) {
        showWarning(messages::outOfMemoryForSamples, messages::memoryError);
        return;
    }
    const std::int32_t bytesBefore = document.dataBytes;
    reportEdit(insertSilenceAtSelection(documentTable.currentIndex, toParameters(silenceParams)));
    // A refused insertion leaves the selection as the user had it, not reaching past the end.
    if (document.selLength != 0 && document.dataBytes == bytesBefore) {
        document.selStart = before.start;
        document.selEnd = before.end;
        document.selLength = before.length;
    }
}

}  // namespace

void insertSilenceDialogProcedure(const DialogMessage& message) {
    // Choosing the selection's length writes it into the box, so the box always counts.
    handleDialogMessage({.id = self,
                         .load = load,
                         .accept = accept,
                         .canAccept = [] { return holdsWholeNumber(self, lengthBox); },
                         .control = control},
                        message);
}

}  // namespace tessarune
