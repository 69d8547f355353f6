/*
 * Renders an effect into a temporary sound and plays it, ending a sample playback that still runs
 * first.
 */
#include "ui/effect_preview.h"

#include <utility>

#include "document/document_table.h"
#include "editing/effect_preview.h"
#include "playback/streaming_playback.h"
#include "program/edit_reports.h"

namespace tessarune {

void previewEffect(std::int8_t opcode, const ParameterBlock& first, const ParameterBlock& second) {
    stopEffectPreview();
    PreviewSound sound;
    // Calls the overload with the extra sound argument, which fills sound, and not this function
    // again.
    const EditOutcome outcome =
        previewEffect(documentTable.currentIndex, opcode, first, second, sound);
    if (outcome != EditOutcome::done) {
        reportEdit(outcome);
        return;
    }
    playSamples(sound.header, std::move(sound.frames));
}

void stopEffectPreview() {
    if (playsSamples()) {
        stopCommand();
    }
}

}  // namespace tessarune
