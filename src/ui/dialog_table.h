// The program's 28 dialogs, by resource id 401 to 428: their captions, procedures and
// templates, created hidden at start-up with the contents of their lists.
#pragma once

#include <array>
#include <string_view>

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

struct DialogEntry {
    DialogId id;
    std::string_view caption;
    DialogProcedure procedure;     // null while the dialog is not built
    const DialogTemplate* layout;  // null while the dialog is not built
};

// In id order: entry i is dialog dialog::first + i.
extern const std::array<DialogEntry, dialog::count> dialogTable;

// The caption of dialog id, 401 to 428.
std::string_view dialogCaption(DialogId id);

// Creates every built dialog, in id order. The first that cannot be made is reported and
// ends the creation: false, and start-up stops.
bool createDialogs();

// Fills the drop-down lists of the created dialogs, once after createDialogs.
void fillDialogLists();

// The dialog settings this layer owns, as at start-up.
void resetDialogSettings();

}  // namespace tessarune
