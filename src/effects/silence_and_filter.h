// The Insert Silence and Filter Sample dialogs' records, and the arithmetic of Insert Silence's
// OK. The insertion itself is a structural edit; the filter is effects/filter.
#pragma once

#include <cstdint>
#include <string_view>

#include "document/document_table.h"
#include "document/edit_record.h"
#include "formats/wav_header.h"

namespace tessarune {

struct SilenceParams {
    std::int8_t useTypedLength = 0;  // 0: the selection's length, 1: lengthMs
    std::int32_t lengthMs = 500;     // never negative

    bool operator==(const SilenceParams&) const = default;
};

struct FilterParams {
    std::int8_t boundChoice = 0;  // 0: the upper bound is being changed, 1: the lower
    std::int8_t method = 0;       // 0: frequency isolation, 1: simple low-pass
    float maxFrequency = 7000.0f;  // Hz; 0: no upper bound
    float minFrequency = 100.0f;   // Hz; 0: no lower bound

    bool operator==(const FilterParams&) const = default;
};

// The dialogs' settings, kept for the whole run.
extern SilenceParams silenceParams;
extern FilterParams filterParams;
void resetSilenceParams();
void resetFilterParams();

ParameterBlock toParameters(const SilenceParams& params);
SilenceParams silenceParamsFrom(const ParameterBlock& block);
ParameterBlock toParameters(const FilterParams& params);
FilterParams filterParamsFrom(const ParameterBlock& block);

// The selection's length in milliseconds, rounded; 0 without a selection.
std::int32_t selectionMilliseconds(const AudioDocument& document, const WavHeader& header);

// The Insert Silence dialog's OK: reads the typed length (a negative one becomes 0) and, when
// the typed length is in use, gives the selection that many whole frames from its start.
// False, with the selection as it was, when that length cannot be held in a document: then
// nothing is to be inserted. Otherwise the caller inserts the selection's length of silence.
[[nodiscard]] bool confirmSilence(SilenceParams& params, std::string_view lengthText,
                                  AudioDocument& document, const WavHeader& header);
// The same for a length already read as a count of milliseconds.
[[nodiscard]] bool confirmSilence(SilenceParams& params, std::int32_t typedLengthMs,
                                  AudioDocument& document, const WavHeader& header);

}  // namespace tessarune
