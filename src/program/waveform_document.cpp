#include "program/waveform_document.h"

#include "document/document_table.h"
#include "editing/edit_operation.h"
#include "effects/silence_and_filter.h"
#include "formats/mixing.h"
#include "program/edit_reports.h"

namespace tessarune {

namespace {

void selectWhole(AudioDocument& document, std::int32_t bytes, std::int32_t blockAlign) {
    document.selStart = 0;
    document.selLength = bytes;
    document.selEnd = bytes - blockAlign;
}

}  // namespace

bool fillWithWaveform(int doc, std::int32_t frames, WaveformParams waveform) {
    AudioDocument& document = documentTable.documents[static_cast<std::size_t>(doc)];
    const std::int32_t blockAlign = documentTable.headers[static_cast<std::size_t>(doc)].blockAlign;
    selectWhole(document, frames * blockAlign, blockAlign);
    if (!reportEdit(insertSilenceAtSelection(doc, toParameters(SilenceParams{})))) {
        return false;
    }
    selectWhole(document, document.dataBytes, blockAlign);
    // Mixed raw into silence, the sum is the waveform itself.
    waveform.mixMode = mixRaw;
    const auto [first, second] = toParameters(waveform);
    return reportEdit(runEffect(doc, opMixWaveform, first, second));
}

}  // namespace tessarune
