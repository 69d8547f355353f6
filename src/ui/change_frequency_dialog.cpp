/*
 * Keeps the dialog's three ways of giving a new frequency in step with one record,
 * frequencyChangeParams. Clicks, focus changes and note choices update the record as they happen,
 * while the typed rate and percentage stay in their boxes until canAccept reads them. canAccept
 * turns the texts into a confirmed record, and start and preview then run the effect from that
 * record without looking at the boxes again. They therefore depend on canAccept having succeeded
 * first.
 */
#include "ui/change_frequency_dialog.h"

#include <string_view>

#include "document/document_table.h"
#include "document/radio_buttons.h"
#include "document/text_buffer.h"
#include "editing/edit_operation.h"
#include "effects/change_frequency.h"
#include "formats/resampling.h"
#include "platform/message_boxes.h"
#include "program/edit_reports.h"
#include "ui/effect_preview.h"
#include "ui/number_boxes.h"

namespace tessarune {

namespace {

using namespace change_frequency_dialog;

constexpr DialogId self = dialog::changeFrequency;

constexpr std::string_view unusableRate =
    "The virtual playback frequency must come to between 1 Hz and 2147483647 Hz.";

Controls& boxes() {
    return dialogs().controlsOf(self);
}

void showMode() {
    checkRadioButton(boxes(), rateButton, notesButton, frequencyChangeParams.changeMode);
}

// For a mode chosen by something other than its own radio button, which then has to be checked
// from the record.
void setMode(std::int8_t mode) {
    frequencyChangeParams.changeMode = mode;
    showMode();
}

void load() {
    FrequencyChangeParams& params = frequencyChangeParams;
    // A document must be current while the dialog is shown, since its header supplies the starting
    // rate here and the base rate in confirm.
    const std::uint32_t sampleRate = documentTable.currentHeader->sampleRate;
    Controls& controls = boxes();
    controls.setText(sampleRateLabel, formatText("%u", sampleRate));
    // Rate and ratio both start at no change: a 44100 Hz document shows 44100 as its target and
    // 100 percent. The mode and the notes are shown as last stored.
    params.targetRate = static_cast<float>(sampleRate);
    boxes().setText(rateBox, twoDecimalText(params.targetRate));
    params.ratio = 1.0f;
    boxes().setText(percentBox, twoDecimalText(100.0));
    showMode();
    // The buttons run opposite to the mode: mode 2 is offset 0 (parabolic), 1 is offset 1 (linear)
    // and 0 is offset 2 (no anti-aliasing).
    checkRadioButton(controls, parabolicButton, noAntiAliasButton, 2 - antiAliasMode);
    controls.selectItem(referenceKeyList, params.referenceKey);
    controls.selectItem(referenceOctaveList, params.referenceOctave);
    controls.selectItem(targetKeyList, params.targetKey);
    controls.selectItem(targetOctaveList, params.targetOctave);
}

// The field of the record that a note list chooses; null for any other control.
std::int8_t* noteFieldOf(ControlId list) {
    FrequencyChangeParams& params = frequencyChangeParams;
    switch (list) {
        case referenceKeyList:
            return &params.referenceKey;
        case referenceOctaveList:
            return &params.referenceOctave;
        case targetKeyList:
            return &params.targetKey;
        case targetOctaveList:
            return &params.targetOctave;
        default:
            return nullptr;
    }
}

void chooseNote(ControlId list, std::int8_t& field) {
    const int entry = boxes().currentItem(list);
    // A negative entry means that nothing is selected; the field then keeps its last note instead
    // of taking an index that no list has.
    if (entry < 0) {
        return;
    }
    field = static_cast<std::int8_t>(entry);
    // Must follow the store into field, because it works from the whole record. The mode button
    // and the percentage are refreshed afterwards, so they show what the new notes gave.
    applyNoteChoice(frequencyChangeParams);
    showMode();
    boxes().setText(percentBox, percentText(frequencyChangeParams.ratio));
}

// Going into a box chooses the mode that reads it.
void focused(ControlId box) {
    if (box == rateBox) {
        setMode(changeToRate);
    } else if (box == percentBox) {
        setMode(changeByPercent);
    }
}

void control(CommandWord word) {
    const ControlId id = commandIdOf(word);
    const std::uint16_t code = notificationOf(word);
    // Each radio group is tested over its own range of ids, and the value found is the button's
    // offset from the first: percentButton is 1023 - 1022 = 1, stored as the mode.
    if (const auto mode = clickedRadioValue(word, rateButton, notesButton)) {
        frequencyChangeParams.changeMode = static_cast<std::int8_t>(*mode);
    } else if (const auto button = clickedRadioValue(word, parabolicButton, noAntiAliasButton)) {
        // The inverse of the mapping in load: the parabolic button, offset 0, stores 2.
        antiAliasMode = static_cast<std::int8_t>(2 - *button);
    } else if (code == notification::selectionChanged) {
        // Other lists have no field, and their selection changes are ignored.
        if (std::int8_t* field = noteFieldOf(id)) {
            chooseNote(id, *field);
        }
    } else if (code == notification::gotFocus) {
        focused(id);
    }
}

// The record as OK makes it; false when it gives no usable rate, and then nothing is stored.
bool confirm() {
    FrequencyChangeParams confirmed = frequencyChangeParams;
    // Both texts are handed over whatever the mode is, though canAccept has checked only the box
    // that boxOfMode names.
    if (!confirmFrequencyChange(confirmed, boxes().text(rateBox), boxes().text(percentBox),
                                documentTable.currentHeader->sampleRate)) {
        return false;
    }
    frequencyChangeParams = confirmed;
    return true;
}

// The percent box also holds the ratio the notes give.
ControlId boxOfMode() {
    return frequencyChangeParams.changeMode == changeToRate ? rateBox : percentBox;
}

// A request that cannot be carried out keeps the dialog open with what was typed.
bool canAccept() {
    // Tested before confirm, so that text which is no number never reaches the conversion and the
    // range warning is kept for numbers that give an unusable rate.
    if (!holdsRealNumber(self, boxOfMode())) {
        return false;
    }
    // More than a test: on success it stores the record that start and preview use.
    if (!confirm()) {
        showWarning(unusableRate, "Change Sample Frequency");
        return false;
    }
    return true;
}

// Reads no box: the typed values are already in the record, put there by confirm.
void start() {
    const ParameterBlock params = toParameters(frequencyChangeParams);
    reportEdit(runEffect(documentTable.currentIndex, opChangeFrequency, params, params));
}

// After canAccept, which confirmed the typed rate for this showing only: the next starts afresh.
void preview() {
    const ParameterBlock params = toParameters(frequencyChangeParams);
    previewEffect(opChangeFrequency, params, params);
}

}  // namespace

// Preview and OK share canAccept's record, so both run the effect with the same parameters when
// nothing was changed in between.
void changeFrequencyDialogProcedure(const DialogMessage& message) {
    handleDialogMessage(
        {.id = self,
         .load = load,
         .accept = start,
         .canAccept = canAccept,
         .control = control,
         .preview = preview,
         .stopPreview = stopEffectPreview},
        message);
}

}  // namespace tessarune
