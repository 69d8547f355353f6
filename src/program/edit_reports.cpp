/*
 * Turns an edit's outcome into a message box and a true or false for the caller.
 */
#include "program/edit_reports.h"

#include "document/document_table.h"
#include "document/messages.h"
#include "editing/edit_messages.h"
#include "platform/message_boxes.h"
#include "program/crash_recovery.h"

namespace tessarune {

bool reportEdit(EditOutcome outcome) {
    switch (outcome) {
        case EditOutcome::done:
            // Only a finished edit reaches the journal; one cancelled or with nothing to do also
            // gives true, but leaves no entry.
            journalEditDone();
            return true;
        case EditOutcome::nothingToDo:
        case EditOutcome::cancelled:
            return true;
        case EditOutcome::partlyLoaded:
            // One outcome has two reasons, and whether the document is still loading picks the
            // message.
            if (isLoading(*documentTable.currentDocument)) {
                showWarning(messages::stillLoading, messages::errorLoadingFile);
            } else {
                showWarning(messages::documentTooLargeToEdit, messages::memoryError);
            }
            return false;
        case EditOutcome::outOfMemory:
            showWarning(messages::outOfMemoryForSamples, messages::memoryError);
            return false;
        case EditOutcome::resultTooLarge:
            showWarning(messages::resultTooLarge, messages::memoryError);
            return false;
        case EditOutcome::tooLargeToUndo:
            // An answer other than yes refuses the edit without a further message.
            if (messageBoxes().confirm(messages::tooLargeToUndo, messages::undoCaption) !=
                Answer::yes) {
                return false;
            }
            // The second attempt's outcome runs through the same switch, so it too is journaled
            // when done or explained when refused.
            return reportEdit(executeBeyondUndo());
    }
    return false;
}

}  // namespace tessarune
