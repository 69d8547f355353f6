/*
 * Converts the volume and fade settings between typed text, slider positions and the parameter
 * block of an operation. Each writer and its reader go through the fields in the same order, so a
 * change to one needs the same change in the other. Typed numbers and slider positions are clamped
 * before any narrowing conversion.
 */
#include "effects/volume_params.h"

#include <cmath>
#include <limits>
#include <tuple>

#include "effects/parameter_block.h"

namespace tessarune {

static_assert(volumeParamsBytes <= std::tuple_size_v<ParameterBlock>);
static_assert(fadeParamsBytes <= std::tuple_size_v<ParameterBlock>);

VolumeParams volumeParams = startupVolumeParams;
FadeParams fadeParams = startupFadeParams;

void resetVolumeAndFadeParams() {
    volumeParams = startupVolumeParams;
    fadeParams = startupFadeParams;
}

ParameterBlock toParameters(const VolumeParams& params) {
    return ParameterWriter().float32(params.factor).int8(params.smartFix).block();
}

VolumeParams volumeParamsFrom(const ParameterBlock& block) {
    ParameterReader reader(block);
    VolumeParams params{};
    params.factor = reader.float32();
    params.smartFix = reader.int8();
    return params;
}

ParameterBlock toParameters(const FadeParams& params) {
    return ParameterWriter().float32(params.startVolume).float32(params.endVolume).block();
}

FadeParams fadeParamsFrom(const ParameterBlock& block) {
    ParameterReader reader(block);
    FadeParams params{};
    params.startVolume = reader.float32();
    params.endVolume = reader.float32();
    return params;
}

namespace {

constexpr int sliderTop = 16384;

int clampToSlider(int position) {
    return position < 0 ? 0 : position > sliderTop ? sliderTop : position;
}

// Truncated toward zero, then kept on the slider; NaN goes to 0.
int sliderPositionOf(double position) {
    // The negated test also catches NaN, which fails every comparison and must not reach the
    // integer cast.
    if (!(position > 0.0)) {
        return 0;
    }
    // Compared before the cast, since converting a double beyond the int range is undefined; an
    // infinite position ends at the top.
    return position >= sliderTop ? sliderTop : static_cast<int>(position);
}

float toFloatRange(double v) {
    constexpr double largest = std::numeric_limits<float>::max();
    // Limited while still a double, because narrowing an out-of-range value is undefined. NaN
    // fails both comparisons and passes through.
    return static_cast<float>(v > largest ? largest : v < -largest ? -largest : v);
}

}  // namespace

float typedVolumeFactor(std::string_view text) {
    return toFloatRange(typedRealNumber(text));
}

float acceptedVolumeFactor(std::string_view text) {
    return acceptedVolumeFactor(typedRealNumber(text));
}

float acceptedVolumeFactor(double typed) {
    const float factor = toFloatRange(typed);
    // NaN fails the comparison too, so it is stored as 0.
    return factor > 0.0f ? factor : 0.0f;
}

float volumeFactorAtPosition(int position) {
    return static_cast<float>(std::pow(2.0, clampToSlider(position) / 4096.0 - 2.0));
}

int volumeSliderPosition(float factor) {
    if (!(factor > 0.0f)) {
        return 0;
    }
    // The inverse of volumeFactorAtPosition: factor 0.5 has logarithm -1, giving (-1 + 2) * 4096 =
    // 4096, while 0.125 gives -4096 and is held at 0.
    return sliderPositionOf((std::log2(static_cast<double>(factor)) + 2.0) * 4096.0);
}

float fadeVolumeAtPosition(int position) {
    return static_cast<float>(clampToSlider(position)) / static_cast<float>(sliderTop);
}

int fadeSliderPosition(float volume) {
    return sliderPositionOf(static_cast<double>(volume) * sliderTop);
}

}  // namespace tessarune
