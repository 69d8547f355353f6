/*
 * Ties each dialog id to its caption, procedure and template in one table indexed by id, then
 * creates the dialogs from it and fills their lists. createDialogs has to run before
 * fillDialogLists, which reaches the controls of the created dialogs. The dialogs are not given
 * the table's procedures directly but a wrapper made for each row, which calls the table's
 * procedure and saves the kept settings on a close message. A row with a null template is skipped
 * by both steps, though its caption can still be read.
 */
#include "ui/dialog_table.h"

#include <span>
#include <utility>

#include "effects/change_frequency.h"
#include "formats/format_list.h"
#include "platform/message_boxes.h"
#include "ui/about_dialog.h"
#include "ui/baseline_dialog.h"
#include "ui/batch_assemble_dialog.h"
#include "ui/change_frequency_dialog.h"
#include "ui/convert_format_dialog.h"
#include "ui/copy_special_dialog.h"
#include "ui/echo_dialog.h"
#include "ui/fade_dialog.h"
#include "ui/filter_dialog.h"
#include "ui/insert_silence_dialog.h"
#include "ui/markers_dialog.h"
#include "ui/kept_settings.h"
#include "ui/mix_options_dialog.h"
#include "ui/modulate_dialog.h"
#include "ui/new_file_dialog.h"
#include "ui/new_waveform_dialog.h"
#include "ui/noise_removal_dialog.h"
#include "ui/units_dialog.h"
#include "ui/vibrate_dialog.h"
#include "ui/volume_dialog.h"
#include "ui/waveform_properties_dialog.h"
#include "ui/record_options_dialog.h"
#include "ui/waveform_dialog.h"
#include "ui/waveform_length_dialog.h"

namespace tessarune {

// The dialogs without behaviour are never shown, so they are not built.
constexpr std::array<DialogEntry, dialog::count> dialogTable{{
    {401, "Adjust Volume Baseline", baselineDialogProcedure, &baselineDialogTemplate},
    {402, "Change Sample Frequency", changeFrequencyDialogProcedure, &changeFrequencyDialogTemplate},
    {403, "Copy Special", copySpecialDialogProcedure, &copySpecialDialogTemplate},
    {404, "Create Echo Effect", echoDialogProcedure, &echoDialogTemplate},
    {405, "Edit Operator", nullptr, nullptr},
    {406, "Waveform Editor", waveformDialogProcedure, &waveformDialogTemplate},
    {407, "Create Fade Effect", fadeDialogProcedure, &fadeDialogTemplate},
    {408, "Filter Sample", filterDialogProcedure, &filterDialogTemplate},
    {409, "Convert Wave Format", convertFormatDialogProcedure, &convertFormatDialogTemplate},
    {410, "Frequency Distribution", nullptr, nullptr},
    {411, "Mix Options", mixOptionsDialogProcedure, &mixOptionsDialogTemplate},
    {412, "Mix waveform with sample", mixWaveformDialogProcedure, &mixWaveformDialogTemplate},
    {413, "Modulate Sound", modulateDialogProcedure, &modulateDialogTemplate},
    {414, "New Wave File", newFileDialogProcedure, &newFileDialogTemplate},
    {415, "Noise Removal", noiseRemovalDialogProcedure, &noiseRemovalDialogTemplate},
    {416, "Peak Distribution", nullptr, nullptr},
    {417, "Record Options", recordOptionsDialogProcedure, &recordOptionsDialogTemplate},
    {418, "Vibrate Sample", vibrateDialogProcedure, &vibrateDialogTemplate},
    {419, "Select Region of Envelope", nullptr, nullptr},
    {420, "Insert Silence", insertSilenceDialogProcedure, &insertSilenceDialogTemplate},
    {421, "Subtract waveform from sample", subtractWaveformDialogProcedure,
     &subtractWaveformDialogTemplate},
    {422, "Select Display Units", unitsDialogProcedure, &unitsDialogTemplate},
    {423, "Adjust Sample Volume", volumeDialogProcedure, &volumeDialogTemplate},
    {424, "Waveform Properties", waveformPropertiesDialogProcedure,
     &waveformPropertiesDialogTemplate},
    {425, "Batch Assemble", batchAssembleDialogProcedure, &batchAssembleDialogTemplate},
    {426, "About Tessarune", aboutDialogProcedure, &aboutDialogTemplate},
    {427, "Markers", markersDialogProcedure, &markersDialogTemplate},
    {428, "New Waveform", newWaveformDialogProcedure, &newWaveformDialogTemplate},
}};

namespace {

// Lookups subtract dialog::first from an id and use the result as the row, so 401 must be in row 0
// and 428 in row 27. A row added or moved out of order would silently give another dialog's
// caption and template; evaluated in the static_assert, this check stops the build instead.
constexpr bool isInIdOrder() {
    for (std::size_t i = 0; i < dialogTable.size(); ++i) {
        if (dialogTable[i].id != dialog::first + static_cast<DialogId>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(isInIdOrder());

// Copies the names into an array of their own at compile time, because ListContents wants adjacent
// string_views and in formatList each name is a member of a larger entry. The array has static
// storage, so the spans in dialogLists can point at it.
constexpr std::array<std::string_view, formatList.size()> formatNames = [] {
    std::array<std::string_view, formatList.size()> names{};
    for (std::size_t i = 0; i < formatList.size(); ++i) {
        names[i] = formatList[i].name;
    }
    return names;
}();

// Only the first listedKeys names are offered. The span views noteTable from its start, so entry n
// here is also keyNames[n] there; the octaves work the same way.
constexpr std::span<const std::string_view> keyNames{noteTable.keyNames.data(), listedKeys};
constexpr std::span<const std::string_view> octaveNames{noteTable.octaveNames.data(),
                                                        listedOctaves};

// One row fills one list, so a dialog with several lists has several rows. The entries are only
// viewed and must outlive the table, which the constant arrays used below do.
struct ListContents {
    DialogId dialog;
    ControlId list;
    std::span<const std::string_view> entries;
};

// In the order of filling. A row whose dialog is not built yet waits for it.
constexpr ListContents dialogLists[] = {
    {dialog::displayUnits, units_dialog::editUnitList, displayUnitNames},
    {dialog::displayUnits, units_dialog::startupUnitList, displayUnitNames},
    {dialog::changeFrequency, change_frequency_dialog::referenceKeyList, keyNames},
    {dialog::changeFrequency, change_frequency_dialog::targetKeyList, keyNames},
    {dialog::changeFrequency, change_frequency_dialog::referenceOctaveList, octaveNames},
    {dialog::changeFrequency, change_frequency_dialog::targetOctaveList, octaveNames},
    {dialog::convertFormat, 1001, formatNames},
    {dialog::newWaveFile, new_file_dialog::formatList, formatNames},
    {dialog::waveformEditor, waveform_dialog::shapeList, waveShapeNames},
    {dialog::waveformEditor, waveform_dialog::keyList, keyNames},
    {dialog::waveformEditor, waveform_dialog::octaveList, octaveNames},
    {dialog::newWaveform, new_waveform_dialog::formatList, formatNames},
    {dialog::recordOptions, record_options_dialog::formatList, formatNames},
};

// The template alone decides, as in createDialogs, so the two agree on which dialogs exist. The id
// must be one of the table's, since the subscript is not checked.
bool isBuilt(DialogId id) {
    return dialogTable[static_cast<std::size_t>(id - dialog::first)].layout != nullptr;
}

}  // namespace

// Works for dialogs without a template too: id 405 is row 4, "Edit Operator". The id has to be
// within the table.
std::string_view dialogCaption(DialogId id) {
    return dialogTable[static_cast<std::size_t>(id - dialog::first)].caption;
}

namespace {

// Every dialog's procedure, followed by keeping the settings once the dialog closes, so
// that what it set outlives a run that does not end cleanly.
template <std::size_t row>
void procedureKeepingSettings(const DialogMessage& message) {
    // The dialog's own procedure goes first, so that whatever it stores while closing is already
    // in place when the settings are saved. Other kinds of message cause no save here.
    dialogTable[row].procedure(message);
    if (message.kind == DialogMessage::Kind::close) {
        saveKeptSettings();
    }
}

// A dialog procedure is called with nothing but the message, so the wrapper cannot be told its row
// at run time; each row gets its own instantiation instead. The pack expands to 0, 1, 2 and so on
// up to dialog::count - 1, which puts the wrapper of table row i at index i. Rows without a
// procedure get a wrapper as well, and calling it would go through a null pointer, so it must not
// be handed to a dialog.
constexpr auto keepingProcedures = []<std::size_t... rows>(std::index_sequence<rows...>) {
    return std::array<DialogProcedure, sizeof...(rows)>{&procedureKeepingSettings<rows>...};
}(std::make_index_sequence<dialog::count>());

}  // namespace

bool createDialogs() {
    for (std::size_t row = 0; row < dialogTable.size(); ++row) {
        const DialogEntry& entry = dialogTable[row];
        // Skipping here is what keeps the null procedures of unbuilt rows from being called.
        if (entry.layout == nullptr) {
            continue;
        }
        // The wrapper is taken by the same row as the entry, which keeps template and procedure
        // paired. On a failure the dialogs of earlier rows stay created; nothing here takes them
        // back.
        if (!dialogs().create(*entry.layout, keepingProcedures[row])) {
            showWarning("CreateDialog returned NULL", "Warning!");
            return false;
        }
    }
    return true;
}

void fillDialogLists() {
    for (const ListContents& contents : dialogLists) {
        if (!isBuilt(contents.dialog)) {
            continue;
        }
        Controls& lists = dialogs().controlsOf(contents.dialog);
        // Entries are added in the order of their array, and the list is not cleared first, so it
        // is expected to be empty.
        for (const std::string_view entry : contents.entries) {
            lists.addItem(contents.list, entry);
        }
    }
}

// Each setting is reset by a function of its own and this only gathers the calls, so a new setting
// of this layer needs its reset added here.
void resetDialogSettings() {
    resetStartupUnit();
    resetNewWaveformLength();
    resetWaveformLength();
    resetWaveformDialogChoices();
}

}  // namespace tessarune
