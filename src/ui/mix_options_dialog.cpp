/*
 * Keeps a private set of mixing options between the dialog's opening and its OK. Loading fills the
 * set from mixOptions and checks one button in each group, each click changes one member, and
 * accepting copies the set back in one assignment. Cancel therefore needs no undoing, as the next
 * load overwrites whatever was left in the set.
 */
#include "ui/mix_options_dialog.h"

#include "document/radio_buttons.h"
#include "formats/mixing.h"

namespace tessarune {

namespace {

using namespace mix_options_dialog;

constexpr DialogId self = dialog::mixOptions;

// The options as the dialog's buttons show them, stored whole by OK.
MixOptions working = startupMixOptions;

void load() {
    working = mixOptions;
    Controls& buttons = dialogs().controlsOf(self);
    checkRadioButton(buttons, generalFirst, generalLast, working.generalMode);
    checkRadioButton(buttons, stereoToMonoFirst, stereoToMonoLast, working.stereoToMonoMode);
    checkRadioButton(buttons, monoToStereoFirst, monoToStereoLast, working.monoToStereoMode);
}

void choose(CommandWord word) {
    // The value is the button's distance from its group's first id, so a click on 1031 gives
    // general mode 2.
    if (const auto mode = clickedRadioValue(word, generalFirst, generalLast)) {
        working.generalMode = static_cast<MixMode>(*mode);
    } else if (const auto toMono = clickedRadioValue(word, stereoToMonoFirst, stereoToMonoLast)) {
        working.stereoToMonoMode = static_cast<MixMode>(*toMono);
    } else if (const auto toStereo = clickedRadioValue(word, monoToStereoFirst, monoToStereoLast)) {
        working.monoToStereoMode = static_cast<std::int8_t>(*toStereo);
    }
}

}  // namespace

void mixOptionsDialogProcedure(const DialogMessage& message) {
    handleDialogMessage(
        {.id = self, .load = load, .accept = [] { mixOptions = working; }, .control = choose},
        message);
}

}  // namespace tessarune
