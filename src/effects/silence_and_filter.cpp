/*
 * Holds the settings of two dialogs, converts them to and from parameter blocks, and turns a typed
 * silence length into a selection. The block stores fields by position alone, so each reader must
 * take them in the order its writer put them. Lengths pass between milliseconds and bytes through
 * the header's byte rate, and the confirmed length reaches the caller in the document's selection.
 */
#include "effects/silence_and_filter.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "effects/parameter_block.h"
#include "effects/volume_params.h"
#include "platform/mul_div.h"

namespace tessarune {

SilenceParams silenceParams;
FilterParams filterParams;

void resetSilenceParams() {
    silenceParams = SilenceParams{};
}
void resetFilterParams() {
    filterParams = FilterParams{};
}

namespace {

constexpr std::size_t silenceBytes = 1 + 4;
constexpr std::size_t filterBytes = 1 + 1 + 4 + 4;
// The insertion carries only the block's first six bytes.
static_assert(silenceBytes <= 6);
static_assert(filterBytes <= std::tuple_size_v<ParameterBlock>);

}  // namespace

ParameterBlock toParameters(const SilenceParams& params) {
    return ParameterWriter{}.int8(params.useTypedLength).int32(params.lengthMs).block();
}

SilenceParams silenceParamsFrom(const ParameterBlock& block) {
    ParameterReader reader(block);
    SilenceParams params;
    params.useTypedLength = reader.int8();
    params.lengthMs = reader.int32();
    return params;
}

ParameterBlock toParameters(const FilterParams& params) {
    return ParameterWriter{}
        .int8(params.boundChoice)
        .int8(params.method)
        .float32(params.maxFrequency)
        .float32(params.minFrequency)
        .block();
}

FilterParams filterParamsFrom(const ParameterBlock& block) {
    ParameterReader reader(block);
    FilterParams params;
    params.boundChoice = reader.int8();
    params.method = reader.int8();
    params.maxFrequency = reader.float32();
    params.minFrequency = reader.float32();
    return params;
}

std::int32_t selectionMilliseconds(const AudioDocument& document, const WavHeader& header) {
    if (document.selLength == 0) {
        return 0;
    }
    // mulDiv's -1 (a rate of 0, or more milliseconds than int32 holds) is no length.
    return std::max(mulDiv(document.selLength, 1000, static_cast<std::int32_t>(header.byteRate)),
                    0);
}

bool confirmSilence(SilenceParams& params, std::string_view lengthText, AudioDocument& document,
                    const WavHeader& header) {
    return confirmSilence(params, typedCount(lengthText), document, header);
}

bool confirmSilence(SilenceParams& params, std::int32_t typedLengthMs, AudioDocument& document,
                    const WavHeader& header) {
    // Stored before the checks below, so the typed length is kept even when it is unused or
    // refused.
    params.lengthMs = std::max<std::int32_t>(typedLengthMs, 0);
    if (params.useTypedLength != 1) {
        return true;
    }
    const std::int32_t bytes =
        mulDiv(params.lengthMs, static_cast<std::int32_t>(header.byteRate), 1000);
    // At least 1, because a block align of 0 would make the remainder below divide by zero.
    const std::int32_t frameSize = std::max<std::int32_t>(header.blockAlign, 1);
    // Only whole frames are inserted; the selection keeps to whole frames too.
    const std::int32_t length = bytes - bytes % frameSize;
    // The sum is taken in 64 bits, since start plus length can overflow int32. Both tests come
    // before the selection is touched, so a refusal leaves it intact.
    if (bytes < 0 ||
        std::int64_t{document.selStart} + length > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    document.selLength = length;
    // selEnd is the offset of the last selected frame, not one past it: 3 ms at 176400 bytes per
    // second is 529 bytes, cut to 528 for 4-byte frames, so a start of 100 ends at 624.
    document.selEnd = length == 0 ? document.selStart : document.selStart + length - frameSize;
    return true;
}

}  // namespace tessarune
