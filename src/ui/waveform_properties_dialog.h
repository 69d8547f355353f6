// "Waveform Properties": what the selection, or the whole document, holds and measures, one
// figure a line; below, the file's tags in edit boxes; OK keeps a changed tag, Cancel does not.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace waveform_properties_dialog {
inline constexpr ControlId propertiesList = 1301;
// Title, artist, album, date, genre and comment, in that order.
inline constexpr ControlId firstTagBox = 1302;
inline constexpr ControlId tagNote = 1308;
}  // namespace waveform_properties_dialog

inline constexpr ControlTemplate waveformPropertiesDialogControls[] = {
    {ControlKind::listBox, waveform_properties_dialog::propertiesList, "", 7, 7, 246, 150},
    {ControlKind::label, 0, "Title:", 7, 164, 40, 10},
    {ControlKind::edit, waveform_properties_dialog::firstTagBox, "", 50, 162, 203, 12},
    {ControlKind::label, 0, "Artist:", 7, 180, 40, 10},
    {ControlKind::edit, waveform_properties_dialog::firstTagBox + 1, "", 50, 178, 203, 12},
    {ControlKind::label, 0, "Album:", 7, 196, 40, 10},
    {ControlKind::edit, waveform_properties_dialog::firstTagBox + 2, "", 50, 194, 203, 12},
    {ControlKind::label, 0, "Date:", 7, 212, 40, 10},
    {ControlKind::edit, waveform_properties_dialog::firstTagBox + 3, "", 50, 210, 203, 12},
    {ControlKind::label, 0, "Genre:", 7, 228, 40, 10},
    {ControlKind::edit, waveform_properties_dialog::firstTagBox + 4, "", 50, 226, 203, 12},
    {ControlKind::label, 0, "Comment:", 7, 244, 40, 10},
    {ControlKind::edit, waveform_properties_dialog::firstTagBox + 5, "", 50, 242, 203, 12},
    {ControlKind::label, waveform_properties_dialog::tagNote, "", 7, 258, 246, 10},
    {ControlKind::defaultButton, okButton, "OK", 75, 273, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 135, 273, 50, 14},
};

inline constexpr DialogTemplate waveformPropertiesDialogTemplate{
    dialog::waveformProperties, "Waveform Properties", 260, 294,
    waveformPropertiesDialogControls};

// Shows the lines of the last measurement and the current document's tags; OK with a changed
// tag gives the document the tags, as one edit.
void waveformPropertiesDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
