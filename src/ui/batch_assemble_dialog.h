// "Batch Assemble": a list of WAV files packed into an SRF container by "Save...", or read
// back from one by "Load..." (which gives the stored names only, found beside the container).
#pragma once

#include <string>
#include <vector>

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace batch_assemble_dialog {
inline constexpr ControlId fileList = 1052;
inline constexpr ControlId addButton = 1053;
inline constexpr ControlId removeButton = 1054;
inline constexpr ControlId loadButton = 1055;
inline constexpr ControlId saveButton = 1056;
inline constexpr ControlId includeHeights = 1080;
}  // namespace batch_assemble_dialog

inline constexpr int maxBatchEntries = 1000;

// The dialog's working state while it is shown.
struct BatchList {
    std::vector<std::string> paths;  // a file to store per entry; empty when it has none
    int currentEntry = 0;            // the list box's selection, 0 when there is none
    bool listModified = false;
    std::string srfPath;             // the container last loaded or saved
    int pathCount() const { return static_cast<int>(paths.size()); }
};

extern BatchList batchList;

inline constexpr ControlTemplate batchAssembleDialogControls[] = {
    {ControlKind::label, 0, "File List", 7, 7, 60, 8},
    {ControlKind::listBox, batch_assemble_dialog::fileList, "", 7, 17, 130, 118},
    {ControlKind::button, batch_assemble_dialog::addButton, "<- Add", 145, 17, 56, 14},
    {ControlKind::button, batch_assemble_dialog::removeButton, "Remove ->", 145, 35, 56, 14},
    {ControlKind::button, batch_assemble_dialog::loadButton, "Load...", 145, 61, 56, 14},
    {ControlKind::button, batch_assemble_dialog::saveButton, "Save...", 145, 79, 56, 14},
    {ControlKind::checkBox, batch_assemble_dialog::includeHeights, "Include", 145, 105, 38, 10},
    {ControlKind::label, 0, "Height", 184, 102, 30, 8},
    {ControlKind::label, 0, "Packets", 184, 110, 30, 8},
    {ControlKind::defaultButton, okButton, "OK", 109, 143, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 164, 143, 50, 14},
};

inline constexpr DialogTemplate batchAssembleDialogTemplate{
    dialog::batchAssemble, "Batch Assemble", 221, 164, batchAssembleDialogControls};

void batchAssembleDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
