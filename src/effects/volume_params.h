// The settings of the volume and fade dialogs, how they travel in an operation, and the
// arithmetic that turns what the user typed or set into them. The reading of typed numbers
// here is the one every effect dialog uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/edit_record.h"
#include "document/typed_numbers.h"

namespace tessarune {

// Opcode 16; the smart-fix choice travels with the factor but the volume arithmetic does not
// consult it.
struct VolumeParams {
    float factor;
    std::int8_t smartFix;  // 0 "Allow Distortion", 1 "Automatically Smart-Fix Distortion"
};

// Opcode 17: the factor at the first frame and the one reached just after the last.
struct FadeParams {
    float startVolume;
    float endVolume;
};

// Bytes of each record in a parameter block.
inline constexpr std::size_t volumeParamsBytes = 5;
inline constexpr std::size_t fadeParamsBytes = 8;

inline constexpr VolumeParams startupVolumeParams{1.0f, 0};
inline constexpr FadeParams startupFadeParams{1.0f, 0.5f};

// The dialogs' records, remembered between showings.
extern VolumeParams volumeParams;
extern FadeParams fadeParams;

// Both records back to their start-up values.
void resetVolumeAndFadeParams();

ParameterBlock toParameters(const VolumeParams& params);
VolumeParams volumeParamsFrom(const ParameterBlock& block);
ParameterBlock toParameters(const FadeParams& params);
FadeParams fadeParamsFrom(const ParameterBlock& block);

// The typed factor as the volume dialog stores it when its box loses the focus: not validated,
// but kept within the float range.
float typedVolumeFactor(std::string_view text);

// The factor that the volume dialog's OK stores: the typed one, a negative one becoming 0.
float acceptedVolumeFactor(std::string_view text);
// The same for a factor already read as a number.
float acceptedVolumeFactor(double typed);

// The sliders run from 0 to 16384; positions beyond are taken as the nearer end.

// The volume slider is logarithmic: 2^(position / 4096 - 2), so 0.25 at 0, 1 at 8192, 4 at
// 16384.
float volumeFactorAtPosition(int position);

// Where a factor shows on the volume slider: factors beyond 0.25..4 (0, negative ones
// included) sit at the nearer end.
int volumeSliderPosition(float factor);

// The fade sliders are linear: a position stands for position / 16384.
float fadeVolumeAtPosition(int position);
int fadeSliderPosition(float volume);

}  // namespace tessarune
