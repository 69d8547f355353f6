/*
 * Puts a generated waveform into a document by setting its selection and then running the mix
 * effect over it. The edits are handed no range of their own, so the selection must be right
 * before each one runs. Filling takes two edits, silence and then the mix, and stops if the first
 * is refused.
 */
#include "program/waveform_document.h"

#include <algorithm>

#include "document/document_table.h"
#include "editing/edit_operation.h"
#include "effects/silence_and_filter.h"
#include "formats/mixing.h"
#include "program/edit_reports.h"

namespace tessarune {

namespace {

// selEnd is the first byte of the last selected frame, not one past it: 10 frames of 4 bytes give
// selLength 40 and selEnd 36.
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

bool mixWaveformIntoSelection(int doc, std::int8_t opcode) {
    // The mix mode is set on a copy, so the session's settings keep theirs.
    WaveformParams params = waveformSettings;
    params.mixMode = static_cast<std::int8_t>(mixOptions.generalMode);
    const auto [first, second] = toParameters(params);
    return reportEdit(runEffect(doc, opcode, first, second));
}

bool mixWaveformFromCursor(int doc, std::int8_t opcode, std::int64_t frames) {
    AudioDocument& document = documentTable.documents[static_cast<std::size_t>(doc)];
    const std::int32_t blockAlign = documentTable.headers[static_cast<std::size_t>(doc)].blockAlign;
    const std::int32_t cursor = document.selStart;
    // With 400 data bytes, the cursor at 200 and 4-byte frames, a request for 1000 frames becomes
    // 50. This cap also keeps the byte count below within 32 bits.
    const std::int64_t reach = std::min<std::int64_t>(
        std::max<std::int64_t>(frames, 0), (document.dataBytes - cursor) / blockAlign);
    // Past the end there is nothing to mix into, and no selection may be made of it.
    if (reach <= 0) {
        return reportEdit(EditOutcome::nothingToDo);
    }
    const auto bytes = static_cast<std::int32_t>(reach * blockAlign);
    document.selLength = bytes;
    document.selEnd = cursor + bytes - blockAlign;
    if (mixWaveformIntoSelection(doc, opcode)) {
        return true;
    }
    document.selLength = 0;
    document.selEnd = cursor;
    return false;
}

}  // namespace tessarune
