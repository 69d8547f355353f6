/*
 * Turns what was typed in the dialog into a virtual playback rate and packs the record for the
 * edit. The two boxes' texts become numbers, the mode decides which of them sets the rate, and the
 * result is checked before an operation may be built from it. The note table serves both
 * directions: two notes give a ratio, and a frequency gives the name of the note nearest to it.
 */
#include "effects/change_frequency.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <tuple>

#include "effects/parameter_block.h"
#include "effects/volume_params.h"

namespace tessarune {

FrequencyChangeParams frequencyChangeParams;

void resetFrequencyChangeParams() {
    frequencyChangeParams = FrequencyChangeParams{};
}

namespace {

// Typed numbers are stored as floats; beyond the float range they stay at its ends.
float toFloatRange(double value) {
    constexpr double largest = std::numeric_limits<float>::max();
    // Clamped while still a double, because converting a double beyond the float range is
    // undefined.
    return static_cast<float>(std::clamp(value, -largest, largest));
}

// Counted field by field, 13 bytes, because the struct itself may hold padding that the packed
// block does not.
constexpr std::size_t frequencyChangeBytes = 1 + 4 + 4 + 1 + 1 + 1 + 1;
static_assert(frequencyChangeBytes <= std::tuple_size_v<ParameterBlock>);

// The table's index, its "n/a" row for anything outside it.
template <std::size_t rows>
std::size_t rowOf(const std::array<float, rows>&, int index) {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    return index >= 0 && static_cast<std::size_t>(index) < rows ? static_cast<std::size_t>(index)
                                                                : rows - 1;
}

}  // namespace

TargetRateFault targetRateFault(float rate) {
    // 2^31: the first float past the highest rate.
    constexpr float pastHighest = 2147483648.0f;
    // Compared as doubles, which hold both numbers exactly; as a float the highest rate would
    // itself round up to 2^31.
    static_assert(static_cast<double>(pastHighest) == double{highestTargetRate} + 1.0);
    if (rate >= pastHighest) {
        return TargetRateFault::tooHigh;
    }
    // NaN fails both comparisons and so ends here as belowOneHertz.
    return rate >= 1.0f ? TargetRateFault::none : TargetRateFault::belowOneHertz;
}

ParameterBlock toParameters(const FrequencyChangeParams& params) {
    return ParameterWriter{}
        .int8(params.changeMode)
        .float32(params.targetRate)
        .float32(params.ratio)
        .int8(params.referenceKey)
        .int8(params.referenceOctave)
        .int8(params.targetKey)
        .int8(params.targetOctave)
        .block();
}

// Reads the fields in the order toParameters writes them; the two must change together.
FrequencyChangeParams frequencyChangeParamsFrom(const ParameterBlock& block) {
    ParameterReader reader(block);
    FrequencyChangeParams params;
    params.changeMode = reader.int8();
    params.targetRate = reader.float32();
    params.ratio = reader.float32();
    params.referenceKey = reader.int8();
    params.referenceOctave = reader.int8();
    params.targetKey = reader.int8();
    params.targetOctave = reader.int8();
    return params;
}

// Key 9 in octave 5 gives 440.01 x 2 = 880.02 Hz. Two "n/a" rows give 261.63 x 1, so the result is
// never 0 and noteRatio can divide by it.
float noteFrequency(int key, int octave) {
    return noteTable.keyFrequencies[rowOf(noteTable.keyFrequencies, key)] *
           noteTable.octaveMultipliers[rowOf(noteTable.octaveMultipliers, octave)];
}

float noteRatio(int referenceKey, int referenceOctave, int targetKey, int targetOctave) {
    return noteFrequency(targetKey, targetOctave) / noteFrequency(referenceKey, referenceOctave);
}

void applyNoteChoice(FrequencyChangeParams& params) {
    params.changeMode = changeByNotes;
    params.ratio = noteRatio(params.referenceKey, params.referenceOctave, params.targetKey,
                             params.targetOctave);
}

std::string nearestNoteName(double frequency) {
    // MIDI's numbering: A4 is 69, C0 is 12, and C-1 would be 0.
    constexpr double a4 = 440.0;
    constexpr int a4Number = 69;
    constexpr int c0Number = 12;
    if (!(frequency > 0.0) || !std::isfinite(frequency)) {
        return {};
    }
    // Twelve steps to the octave, counted from A4: 261.63 Hz lies 9 steps below it, so it gets 69
    // - 9 = 60, which is named "C" (60 % 12 = 0) with octave 60 / 12 - 1 = 4.
    const double number = std::round(a4Number + 12.0 * std::log2(frequency / a4));
    // Below 12 the octave would come out negative: 11 / 12 - 1 = -1.
    if (number < c0Number || number > 1000.0) {
        return {};
    }
    const int note = static_cast<int>(number);
    return std::string(noteTable.keyNames[static_cast<std::size_t>(note % 12)]) +
           std::to_string(note / 12 - 1);
}

std::string percentText(float ratio) {
    const float percent = ratio * 100.0f;
    return twoDecimalText(percent);
}

std::string twoDecimalText(double value) {
    // Room for the largest float written out in full; a double beyond it gives no text.
    std::array<char, 64> text{};
    // The largest float takes 39 digits before the point, so sign, point and decimals included it
    // needs 43 characters. The text is not zero-terminated, hence the end pointer below.
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 2);
    return error == std::errc{} ? std::string(text.data(), end) : std::string{};
}

bool confirmFrequencyChange(FrequencyChangeParams& params, std::string_view rateBoxText,
                            std::string_view percentBoxText, std::uint32_t sampleRate) {
    // In the note mode the box holds the ratio as shown, so it is rounded to two decimals of
    // a percent.
    return confirmFrequencyChange(params, typedRealNumber(rateBoxText),
                                  typedRealNumber(percentBoxText), sampleRate);
}

bool confirmFrequencyChange(FrequencyChangeParams& params, double typedRate,
                            double typedPercent, std::uint32_t sampleRate) {
    const float rate = toFloatRange(typedRate);
    // A rate of 0 or less, or NaN, falls back to the document's rate; 0.5 is kept and fails the
    // check at the end.
    params.targetRate = rate > 0.0f ? rate : static_cast<float>(sampleRate);
    params.ratio = toFloatRange(typedPercent * 0.01);
    // In these modes the typed rate is overwritten: 150 percent at 44100 Hz gives the ratio 1.5
    // and the rate 66150.
    if (params.changeMode == changeByPercent || params.changeMode == changeByNotes) {
        params.targetRate = static_cast<float>(sampleRate) * params.ratio;
    }
    // The record already holds the new values here, also when the answer is false.
    return targetRateFault(params.targetRate) == TargetRateFault::none;
}

}  // namespace tessarune
