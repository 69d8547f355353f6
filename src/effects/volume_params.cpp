#include "effects/volume_params.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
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

// A typed number is read from what the edit box hands over, after any leading blanks, as the
// C library's text-to-number functions do.
struct TypedText {
    std::string_view text;
    std::size_t at = 0;

    explicit TypedText(std::string_view typed) : text(typed.substr(0, typedTextLimit)) {
        while (at < text.size() && isBlank(text[at])) {
            ++at;
        }
    }
    static bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    bool nextIs(char c) const { return at < text.size() && text[at] == c; }
    bool digitAt(std::size_t position) const {
        return position < text.size() && isDigit(text[position]);
    }
    // Skips a sign and tells whether it was a minus.
    bool takeSign() {
        const bool negative = nextIs('-');
        if (negative || nextIs('+')) {
            ++at;
        }
        return negative;
    }
    std::size_t skipDigits() {
        const std::size_t from = at;
        while (digitAt(at)) {
            ++at;
        }
        return at - from;
    }
};

int clampToSlider(int position) {
    return position < 0 ? 0 : position > sliderTop ? sliderTop : position;
}

// Truncated toward zero, then kept on the slider; NaN goes to 0.
int sliderPositionOf(double position) {
    if (!(position > 0.0)) {
        return 0;
    }
    return position >= sliderTop ? sliderTop : static_cast<int>(position);
}

float toFloatRange(double v) {
    constexpr double largest = std::numeric_limits<float>::max();
    return static_cast<float>(v > largest ? largest : v < -largest ? -largest : v);
}

}  // namespace

std::int32_t typedWholeNumber(std::string_view text) {
    TypedText typed(text);
    const bool negative = typed.takeSign();
    // Fifteen digits cannot overflow 64 bits.
    std::int64_t magnitude = 0;
    while (typed.digitAt(typed.at)) {
        magnitude = magnitude * 10 + (typed.text[typed.at] - '0');
        ++typed.at;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    constexpr std::int64_t largest = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t smallest = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value > largest    ? largest
                                     : value < smallest ? smallest
                                                        : value);
}

double typedRealNumber(std::string_view text) {
    TypedText typed(text);
    const bool negative = typed.takeSign();
    const std::size_t from = typed.at;
    std::size_t digits = typed.skipDigits();
    if (typed.nextIs('.')) {
        ++typed.at;
        digits += typed.skipDigits();
    }
    if (digits == 0) {
        return 0.0;
    }
    // An exponent counts only with a digit; "1e" reads as 1, as the C library reads it.
    bool tinyIfOutOfRange = false;
    if (typed.nextIs('e') || typed.nextIs('E')) {
        const std::size_t mark = typed.at;
        ++typed.at;
        tinyIfOutOfRange = typed.nextIs('-');
        typed.takeSign();
        if (typed.skipDigits() == 0) {
            typed.at = mark;
            tinyIfOutOfRange = false;
        }
    }
    // from_chars ignores the locale, which a window toolkit may have changed.
    const char* begin = typed.text.data() + from;
    const char* end = typed.text.data() + typed.at;
    double magnitude = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, magnitude);
    std::ignore = stop;
    if (error == std::errc::result_out_of_range) {
        // Within fifteen characters only the exponent can leave the range, so its sign tells
        // an overflow from an underflow.
        magnitude = tinyIfOutOfRange ? 0.0 : std::numeric_limits<double>::max();
    }
    return negative ? -magnitude : magnitude;
}

float typedVolumeFactor(std::string_view text) {
    return toFloatRange(typedRealNumber(text));
}

float acceptedVolumeFactor(std::string_view text) {
    const float factor = typedVolumeFactor(text);
    return factor > 0.0f ? factor : 0.0f;
}

float volumeFactorAtPosition(int position) {
    return static_cast<float>(std::pow(2.0, clampToSlider(position) / 4096.0 - 2.0));
}

int volumeSliderPosition(float factor) {
    if (!(factor > 0.0f)) {
        return 0;
    }
    return sliderPositionOf((std::log2(static_cast<double>(factor)) + 2.0) * 4096.0);
}

float fadeVolumeAtPosition(int position) {
    return static_cast<float>(clampToSlider(position)) / static_cast<float>(sliderTop);
}

int fadeSliderPosition(float volume) {
    return sliderPositionOf(static_cast<double>(volume) * sliderTop);
}

}  // namespace tessarune
