#include "ui/new_file_dialog.h"

#include "document/document_table.h"
#include "formats/format_list.h"
#include "program/document_lifecycle.h"

namespace tessarune {

namespace {

constexpr DialogId self = dialog::newWaveFile;

}  // namespace

void newFileDialogProcedure(const DialogMessage& message) {
    static constexpr DialogBehaviour behaviour{
        .id = self,
        // A document in none of the standard formats (-1) leaves the list without a choice.
        .load =
            [] {
                dialogs().controlsOf(self).selectItem(
                    new_file_dialog::formatList,
                    listedFormatOrDefault(documentTable.documentCount > 0
                                              ? documentTable.currentDocument->formatIndex
                                              : defaultFormatIndex));
            },
        // No choice (-1) makes the 44100 Hz 16-bit stereo default.
        .accept =
            [] {
                newDocument(dialogs().controlsOf(self).currentItem(new_file_dialog::formatList));
            },
        .refreshWhenClosed = false,
    };
    handleDialogMessage(behaviour, message);
}

}  // namespace tessarune
