#include "ui/convert_format_dialog.h"

#include "document/command_ids.h"
#include "document/document_table.h"
#include "formats/format_list.h"
#include "editing/format_conversion.h"
#include "platform/commands.h"
#include "program/edit_reports.h"

namespace tessarune {

namespace {

constexpr DialogId self = dialog::convertFormat;

// A document in none of the standard formats (a 48 kHz one) shows the default.
void load() {
    dialogs().controlsOf(self).selectItem(
        convert_format_dialog::formatList,
        listedFormatOrDefault(documentTable.currentDocument->formatIndex));
}

// Converts also to the format the document already has, an edit that Undo takes back as any
// other. No choice, or no document, converts nothing.
void accept() {
    reportEdit(convertToListedFormat(
        dialogs().controlsOf(self).currentItem(convert_format_dialog::formatList)));
    postCommand(command::refreshAll);
}

}  // namespace

void convertFormatDialogProcedure(const DialogMessage& message) {
    static constexpr DialogBehaviour behaviour{
        .id = self, .load = load, .accept = accept, .refreshWhenClosed = false};
    handleDialogMessage(behaviour, message);
}

}  // namespace tessarune
