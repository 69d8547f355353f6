#include "effects/vibrate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <tuple>
#include <vector>

#include "document/document_table.h"
#include "effects/parameter_block.h"
#include "effects/volume_params.h"
#include "formats/sample_access.h"
#include "platform/progress.h"

namespace tessarune {

VibrateParams vibrateParams;

void resetVibrateParams() {
    vibrateParams = VibrateParams{};
}

namespace {

constexpr std::size_t vibrateBytes = 4 + 4 + 4;
static_assert(vibrateBytes <= std::tuple_size_v<ParameterBlock>);

struct Extremum {
    std::int32_t frame;
    std::int32_t value;
};

// How far the search moves on after an extremum: the target's rate over the frequency,
// truncated, and at least one frame. A frequency not above 0 counts as 1 Hz, as the dialog
// stores it.
std::int64_t vibrationPeriod(std::uint32_t rate, float frequency) {
    const double hz = frequency > 0.0f ? frequency : 1.0;
    const double period = std::trunc(rate / hz);
    // Any period beyond the longest range skips the rest of it alike.
    constexpr double longest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(std::max(period < longest ? period : longest, 1.0));
}

// The source channel from the range's first frame on, as far as the source holds frames in
// memory; no frames when the offset names no channel of the source.
ChannelRun sourceChannel(int index, std::int32_t start, std::int32_t offset) {
    AudioDocument& document = documentTable.documents[static_cast<std::size_t>(index)];
    const WavHeader& header = documentTable.headers[static_cast<std::size_t>(index)];
    ChannelRun run;
    run.wide = header.bitsPerSample == 16;
    run.stride = header.blockAlign;
    if (offset < 0 || offset + (run.wide ? 2 : 1) > header.blockAlign ||
        !document.samples.hasBuffer()) {
        return run;
    }
    const std::int32_t held = std::min(document.frameCount, document.windowLength / run.stride);
    if (start < 0 || start >= held) {
        return run;
    }
    run.first = document.samples.data() + std::int64_t{start} * run.stride + offset;
    run.frames = held - start;
    return run;
}

// Alternate peaks (at 0 or above) and troughs (below 0), the search pausing for a period
// after each. A first value of 0 sets no direction, so nothing is found.
template <bool wide>
void collectExtrema(const ChannelRun& channel, std::int64_t period,
                    std::vector<Extremum>& extrema) {
    const std::uint8_t* first = channel.first;
    const std::int64_t stride = channel.stride;
    const std::int64_t frames = channel.frames;
    const int firstValue = loadSample<wide>(first);
    if (firstValue == 0) {
        return;
    }
    bool rising = firstValue > 0;
    int previous = 0;
    for (std::int64_t i = 0; i < frames;) {
        const int value = loadSample<wide>(first + i * stride);
        const bool turned =
            rising ? previous >= 0 && value < previous : previous < 0 && value > previous;
        if (!turned) {
            previous = value;
            ++i;
            continue;
        }
        extrema.push_back({static_cast<std::int32_t>(i - 1), previous});
        if (extrema.size() == vibrateExtremumLimit) {
            return;
        }
        rising = !rising;
        previous = value;
        i += period;
    }
}

std::int64_t burstLength(const ChannelRun& target, const ChannelRun& source, Extremum at) {
    return std::min<std::int64_t>(target.frames - at.frame, source.frames);
}

// Adds the source, scaled by the extremum's height, from the extremum on. Each source value is
// read just before its target frame is written, so a source that is the target reads what
// this and earlier bursts left. A burst may run the whole range, so it counts its steps in
// pieces; false when the work is to stop.
template <bool targetWide, bool sourceWide>
bool addBurst(const ChannelRun& target, const ChannelRun& source, Extremum at, double gain,
              WorkMeter& meter) {
    constexpr std::int64_t piece = std::int64_t{1} << 16;
    const double factor = at.value * gain;
    const std::int64_t length = burstLength(target, source, at);
    std::uint8_t* out = target.first + std::int64_t{at.frame} * target.stride;
    const std::uint8_t* in = source.first;
    const double low = target.minimum();
    const double high = target.maximum();
    for (std::int64_t begun = 0; begun < length; begun += piece) {
        const std::int64_t end = std::min(length, begun + piece);
        for (std::int64_t k = begun; k < end; ++k) {
            const double mixed = loadSample<sourceWide>(in) * factor + loadSample<targetWide>(out);
            // Clamping to whole bounds first keeps the truncation toward zero the same.
            storeSample<targetWide>(out, static_cast<int>(std::clamp(mixed, low, high)));
            in += source.stride;
            out += target.stride;
        }
        if (!meter.advance(end - begun)) {
            return false;
        }
    }
    return true;
}

// The work is the frames of every burst: extrema times the length, the longest work of any
// effect.
template <bool targetWide>
void addBursts(const ChannelRun& target, const ChannelRun& source,
               const std::vector<Extremum>& extrema, double gain) {
    std::int64_t frames = 0;
    for (const Extremum& at : extrema) {
        frames += burstLength(target, source, at);
    }
    WorkMeter meter(frames);
    for (const Extremum& at : extrema) {
        const bool goesOn = source.wide
                                ? addBurst<targetWide, true>(target, source, at, gain, meter)
                                : addBurst<targetWide, false>(target, source, at, gain, meter);
        if (!goesOn) {
            return;
        }
    }
}

}  // namespace

ParameterBlock toParameters(const VibrateParams& params) {
    return ParameterWriter{}
        .float32(params.volume)
        .int32(params.sourceDocument)
        .float32(params.frequency)
        .block();
}

VibrateParams vibrateParamsFrom(const ParameterBlock& block) {
    ParameterReader reader(block);
    VibrateParams params;
    params.volume = reader.float32();
    params.sourceDocument = reader.int32();
    params.frequency = reader.float32();
    return params;
}

int vibrateVolumePosition(float volume) {
    return fadeSliderPosition(volume);
}

float vibrateVolumeAtPosition(int position) {
    return fadeVolumeAtPosition(position);
}

void confirmVibrate(VibrateParams& params, std::string_view frequencyText, int chosenEntry,
                    int currentIndex) {
    confirmVibrate(params, typedRealNumber(frequencyText), chosenEntry, currentIndex);
}

void confirmVibrate(VibrateParams& params, double typedFrequency, int chosenEntry,
                    int currentIndex) {
    // A typed frequency beyond the float range stays at its end.
    constexpr double largest = std::numeric_limits<float>::max();
    const float typed = static_cast<float>(std::clamp(typedFrequency, -largest, largest));
    params.frequency = typed > 0.0f ? typed : 1.0f;
    params.sourceDocument = chosenEntry >= 0 ? chosenEntry : currentIndex;
}

int vibrateSourceDocument(const EditOperation& operation) {
    const std::int32_t source = vibrateParamsFrom(operation.params).sourceDocument;
    return source >= 0 && source < documentTable.documentCount ? source : operation.doc;
}

ChannelRun vibrateSourceChannel(const EditOperation& operation, std::int32_t sourceChannelOffset) {
    return sourceChannel(vibrateSourceDocument(operation), operation.start, sourceChannelOffset);
}

void vibrate(const ChannelRun& channel, const EditOperation& operation,
             std::int32_t sourceChannelOffset) {
    vibrate(channel, vibrateSourceChannel(operation, sourceChannelOffset), operation);
}

void vibrate(const ChannelRun& channel, const ChannelRun& source, const EditOperation& operation) {
    if (channel.frames <= 0) {
        return;
    }
    const VibrateParams params = vibrateParamsFrom(operation.params);
    const double gain = params.volume / (source.wide ? 32768.0 : 128.0);
    if (source.frames == 0 || !std::isfinite(gain)) {
        return;
    }
    const std::uint32_t rate =
        documentTable.headers[static_cast<std::size_t>(operation.doc)].sampleRate;
    const std::int64_t period = vibrationPeriod(rate, params.frequency);

    std::vector<Extremum> extrema;
    try {
        extrema.reserve(vibrateExtremumLimit);
    } catch (const std::bad_alloc&) {
        // Without its list the channel stays as it is.
        return;
    }
    if (channel.wide) {
        collectExtrema<true>(channel, period, extrema);
        addBursts<true>(channel, source, extrema, gain);
    } else {
        collectExtrema<false>(channel, period, extrema);
        addBursts<false>(channel, source, extrema, gain);
    }
}

}  // namespace tessarune
