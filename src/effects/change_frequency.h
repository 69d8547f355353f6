// Change frequency: the range is taken as recorded at a virtual playback rate and resampled
// back to the document's rate (the structural edit resizeRange does that). This module holds
// the dialog's record, the note table and the arithmetic of the dialog's OK, so that the
// dialog and the batch tool compute the same operation.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "document/edit_record.h"

namespace tessarune {

inline constexpr std::int8_t changeToRate = 0;     // "Change from" the document's rate to a rate
inline constexpr std::int8_t changeByPercent = 1;  // "Percent change"
inline constexpr std::int8_t changeByNotes = 2;    // "Reference key" to a target key

// Travels packed in this order; the executor reads targetRate at byte 1.
struct FrequencyChangeParams {
    std::int8_t changeMode = changeByPercent;
    float targetRate = 44100.0f;  // the virtual playback rate in Hz
    float ratio = 1.0f;           // percentage / 100
    std::int8_t referenceKey = 0;
    std::int8_t referenceOctave = 4;
    std::int8_t targetKey = 0;
    std::int8_t targetOctave = 4;

    bool operator==(const FrequencyChangeParams&) const = default;
};

// The dialog's settings, kept for the whole run.
extern FrequencyChangeParams frequencyChangeParams;
void resetFrequencyChangeParams();

ParameterBlock toParameters(const FrequencyChangeParams& params);
FrequencyChangeParams frequencyChangeParamsFrom(const ParameterBlock& block);

// Octave 4 of the scale, as the program has always tuned it ("A" is 440.01), and the
// octaves' multipliers. The last row of each is "n/a".
struct NoteTable {
    std::array<std::string_view, 13> keyNames;
    std::array<float, 13> keyFrequencies;
    std::array<std::string_view, 10> octaveNames;
    std::array<float, 10> octaveMultipliers;
};

inline constexpr NoteTable noteTable{
    {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B", "n/a"},
    {261.63f, 277.19f, 293.67f, 311.13f, 329.63f, 349.23f, 370.00f, 392.00f, 415.31f, 440.01f,
     466.17f, 493.89f, 261.63f},
    {"0", "1", "2", "3", "4", "5", "6", "7", "8", "n/a"},
    {0.0625f, 0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 1.0f},
};

// The change frequency dialog offers the keys "C" to "B" and the octaves "0" to "8".
inline constexpr int listedKeys = 12;
inline constexpr int listedOctaves = 9;

// An index outside the table reads as its "n/a" row.
float noteFrequency(int key, int octave);
float noteRatio(int referenceKey, int referenceOctave, int targetKey, int targetOctave);

// The equal-tempered note nearest a frequency, A4 at 440 Hz, named from the table's keys and
// the octave's number: "A4", "C#7". Empty below C0 and for what is not a frequency.
std::string nearestNoteName(double frequency);

// A note was chosen: the ratio becomes the interval between the record's two notes and the
// mode the note mode.
void applyNoteChoice(FrequencyChangeParams& params);
// What the percentage box shows for a ratio: the float product ratio x 100, "%.2f".
std::string percentText(float ratio);
// "%.2f" with a '.' whatever the locale, as the rate box shows a rate.
std::string twoDecimalText(double value);

// The highest virtual rate: the resize truncates it to whole Hz in an int32.
inline constexpr std::int32_t highestTargetRate = std::numeric_limits<std::int32_t>::max();

// What keeps a virtual rate from building an operation. NaN counts as below 1 Hz.
enum class TargetRateFault { none, belowOneHertz, tooHigh };
TargetRateFault targetRateFault(float rate);

// The dialog's OK: reads the rate box and the percentage box into the record, for the
// document's rate. False when the virtual rate, truncated to whole Hz, is below 1 Hz or
// beyond the int32 range (targetRateFault tells which): no operation can be built from it
// and none is to be started.
[[nodiscard]] bool confirmFrequencyChange(FrequencyChangeParams& params,
                                          std::string_view rateBoxText,
                                          std::string_view percentBoxText,
                                          std::uint32_t sampleRate);
// The same for the two boxes' numbers already read.
[[nodiscard]] bool confirmFrequencyChange(FrequencyChangeParams& params, double typedRate,
                                          double typedPercent, std::uint32_t sampleRate);

}  // namespace tessarune
