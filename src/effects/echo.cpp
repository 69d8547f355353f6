/*
 * Adds echoes to a range that arrives in blocks, in place. Starting a stream turns the delay and
 * gain into one rule for the whole range and reserves a history of one delay where the rule needs
 * it; this must come before the first block. Each block is cut to what is left of the range, fills
 * the history while the first delay passes, and from then on is mixed with it. A vector loop takes
 * as many samples as it can and a scalar loop finishes the rest with the same arithmetic, so the
 * cuts between blocks leave no trace in the sound.
 */
#include "effects/echo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "effects/echo_sums.h"
#include "effects/echo_vectors.h"
#include "effects/parameter_block.h"
#include "effects/volume_params.h"
#include "formats/sample_access.h"

namespace tessarune {

static_assert(echoParamsBytes <= std::tuple_size_v<ParameterBlock>);

EchoParams echoParams = startupEchoParams;

void resetEchoParams() {
    echoParams = startupEchoParams;
}

ParameterBlock toParameters(const EchoParams& params) {
    return ParameterWriter()
        .float32(params.repeatVolume)
        .int32(params.delayMs)
        .int8(params.linearDecay)
        .block();
}

// Takes the fields in the order toParameters packs them.
EchoParams echoParamsFrom(const ParameterBlock& block) {
    ParameterReader reader(block);
    EchoParams params{};
    params.repeatVolume = reader.float32();
    params.delayMs = reader.int32();
    params.linearDecay = reader.int8();
    return params;
}

// The same linear slider as the fade dialog's.
int repeatVolumePosition(float repeatVolume) {
    return fadeSliderPosition(repeatVolume);
}

float repeatVolumeAtPosition(int position) {
    return fadeVolumeAtPosition(position);
}

// A negative delay counts as 0, and a part of a frame is dropped: 1 ms at 44100 Hz is 44.1, so 44
// frames. The product is formed in 64 bits, where even the largest rate times the largest delay
// fits.
std::int64_t echoDelayFrames(std::uint32_t sampleRate, std::int32_t delayMs) {
    const std::int64_t product = std::int64_t{sampleRate} * std::max(delayMs, 0);
    return static_cast<std::int64_t>(static_cast<double>(product) * 0.001);
}

namespace {

// Replaces each sample x from sample `first` on by rule(x, i), i counting from 0 at the first
// sample: the scalar rule, for what the vector loops leave.
template <bool wide, class Rule>
void updateSamples(std::uint8_t* samples, std::size_t first, std::size_t count, Rule rule) {
    // The index goes on from where the vector loop stopped instead of starting at 0, so a rule
    // that looks up the history with it stays in line with the samples.
    for (std::size_t i = first; i < count; ++i) {
        std::uint8_t* at = samples + i * sampleBytes<wide>;
        storeSample<wide>(at, rule(loadSample<wide>(at), i));
    }
}

// Each rule's vector loop gives its scalar lambda's values eight samples at a time and returns
// how many samples it took; without SSE2 it takes none.
#if defined(__SSE2__)

// The sums of two samples of the geometric rule, and the carried sums they replace.
inline __m128d geometricSums(__m128d gains, double* carry, __m128d values) {
    __m128d sums = _mm_mul_pd(gains, _mm_loadu_pd(carry));
    sums = _mm_add_pd(sums, values);
    // What is carried on is the sum as a double, before it is converted to a sample, so rounding
    // and clipping of the output do not build up from repeat to repeat.
    _mm_storeu_pd(carry, sums);
    return sums;
}

template <bool wide>
std::size_t geometricVectors(std::uint8_t* samples, std::size_t count, double gain, double* carry) {
    const __m128d gains = _mm_set1_pd(gain);
    // Each call handles four samples as two pairs of doubles, so the second pair's carried sums
    // start two entries further on.
    return updateSampleSums<wide>(samples, count, [gains, carry](__m128i values, std::size_t i) {
        return QuadSums{geometricSums(gains, carry + i, lowPairOf(values)),
                        geometricSums(gains, carry + i + 2, highPairOf(values))};
    });
}

template <bool wide>
std::size_t linearVectors(std::uint8_t* samples, std::size_t count, double gain, int* earlier) {
    const __m128d gains = _mm_set1_pd(gain);
    return updateSampleSums<wide>(samples, count, [gains, earlier](__m128i values, std::size_t i) {
        auto* at = reinterpret_cast<__m128i*>(earlier + i);
        // The earlier samples must be loaded before the next line puts the current ones in their
        // place.
        const __m128i before = _mm_loadu_si128(at);
        _mm_storeu_si128(at, values);
        return QuadSums{_mm_add_pd(lowPairOf(values), _mm_mul_pd(gains, lowPairOf(before))),
                        _mm_add_pd(highPairOf(values), _mm_mul_pd(gains, highPairOf(before)))};
    });
}

template <bool wide>
std::size_t seriesLimitVectors(std::uint8_t* samples, std::size_t count, double factor) {
    const __m128d factors = _mm_set1_pd(factor);
    return updateSampleSums<wide>(samples, count, [factors](__m128i values, std::size_t) {
        return QuadSums{_mm_mul_pd(lowPairOf(values), factors),
                        _mm_mul_pd(highPairOf(values), factors)};
    });
}

template <bool wide>
std::size_t selfRepeatVectors(std::uint8_t* samples, std::size_t count, double gain) {
    const __m128d gains = _mm_set1_pd(gain);
    return updateSampleSums<wide>(samples, count, [gains](__m128i values, std::size_t) {
        const __m128d low = lowPairOf(values);
        const __m128d high = highPairOf(values);
        return QuadSums{_mm_add_pd(low, _mm_mul_pd(gains, low)),
                        _mm_add_pd(high, _mm_mul_pd(gains, high))};
    });
}

// The highest value where x > 0, the lowest where x < 0, 0 where x is 0.
template <bool wide>
std::size_t endlessRepeatsVectors(std::uint8_t* samples, std::size_t count) {
    const __m128i highest = _mm_set1_epi32(highestSample<wide>);
    const __m128i lowest = _mm_set1_epi32(lowestSample<wide>);
    return updateSampleQuads<wide>(samples, count, [highest, lowest](__m128i values, std::size_t) {
        const __m128i zero = _mm_setzero_si128();
        // Each comparison gives all ones or all zeros per sample and so works as a mask. A sample
        // of 0 matches neither and stays 0.
        return _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi32(values, zero), highest),
                            _mm_and_si128(_mm_cmplt_epi32(values, zero), lowest));
    });
}

#else

template <bool>
std::size_t geometricVectors(std::uint8_t*, std::size_t, double, double*) {
    return 0;
}
template <bool>
std::size_t linearVectors(std::uint8_t*, std::size_t, double, int*) {
    return 0;
}
template <bool>
std::size_t seriesLimitVectors(std::uint8_t*, std::size_t, double) {
    return 0;
}
template <bool>
std::size_t selfRepeatVectors(std::uint8_t*, std::size_t, double) {
    return 0;
}
template <bool>
std::size_t endlessRepeatsVectors(std::uint8_t*, std::size_t) {
    return 0;
}

#endif

}  // namespace

// A range no longer than the delay hears no repeat, and a linear repeat without
// a positive gain adds nothing.
EchoStream::Rule EchoStream::ruleFor(std::int64_t delay, std::int64_t rangeFrames, double gain,
                                     bool linear) {
    // Tested before the zero delay, so that an empty range is unchanged whatever the delay.
    if (delay >= rangeFrames || (linear && !(gain > 0.0))) {
        return Rule::unchanged;
    }
    if (delay == 0) {
        // With no delay every repeat falls on the sample itself. Repeats that each shrink by the
        // gain add up to 1 + g + g^2 and so on, which is 1 / (1 - g) for a gain from 0 to below 1
        // and has no limit from 1 on. The linear kind adds one repeat, 1 + g.
        return linear ? Rule::selfRepeat : gain >= 1.0 ? Rule::endlessRepeats : Rule::seriesLimit;
    }
    return linear ? Rule::linear : Rule::geometric;
}

// Reserves one entry per sample of the delay, all channels interleaved. A delay of 22050 frames in
// stereo takes 44100 entries, which is 352800 bytes of 8-byte sums. False, when the limit or the
// memory does not allow it, leaves the caller to reset the stream.
bool EchoStream::carryHistory(std::int64_t delay, int channels, std::size_t maxHistoryBytes) {
    // The geometric rule carries a running sum with its fraction; the linear rule needs just the
    // earlier sample as it was.
    const std::size_t entryBytes = rule_ == Rule::geometric ? sizeof(double) : sizeof(int);
    // Divided rather than multiplied: a delay of years of frames must not wrap.
    if (static_cast<std::uint64_t>(delay) > maxHistoryBytes / (entryBytes * channels)) {
        return false;
    }
    const std::size_t samples = static_cast<std::size_t>(delay) * channels;
    try {
        if (rule_ == Rule::geometric) {
            sums_.resize(samples);
        } else {
            originals_.resize(samples);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    historySamples_ = samples;
    return true;
}

// Sets the stream up from scratch, so it can be used again for another range. The order matters:
// the rule depends on the gain and the delay, and the history's entry type depends on the rule. On
// failure the stream is back in its initial state.
bool EchoStream::begin(const WavHeader& header, const EchoParams& params, std::int64_t rangeFrames,
                       std::size_t maxHistoryBytes) {
    *this = EchoStream{};
    if (!isPackedLayout(header)) {
        return false;
    }
    const std::int64_t delay = echoDelayFrames(header.sampleRate, params.delayMs);
    gain_ = finiteGain(params.repeatVolume);
    rule_ = ruleFor(delay, rangeFrames, gain_, params.linearDecay != 0);
    // The other rules look at one sample at a time and reserve nothing. A delay as long as the
    // range or longer has already become the unchanged rule, so it costs no memory.
    const bool carries = rule_ == Rule::geometric || rule_ == Rule::linear;
    if (carries && !carryHistory(delay, header.channels, maxHistoryBytes)) {
        *this = EchoStream{};
        return false;
    }
    wide_ = header.bitsPerSample == 16;
    channels_ = header.channels;
    framesLeft_ = std::max<std::int64_t>(rangeFrames, 0);
    return true;
}

void EchoStream::process(std::uint8_t* frames, std::int64_t count) {
    // Frames past the range's end are left as they are, and a negative count is taken as 0.
    const std::int64_t inRange = std::clamp<std::int64_t>(count, 0, framesLeft_);
    framesLeft_ -= inRange;
    // Channels are counted in, since the history is interleaved like the samples: an entry comes
    // round again after delay x channels samples, so each channel repeats itself and not its
    // neighbour.
    const auto samples = static_cast<std::size_t>(inRange) * static_cast<std::size_t>(channels_);
    if (wide_) {
        processSamples<true>(frames, samples);
    } else {
        processSamples<false>(frames, samples);
    }
}

template <bool wide>
void EchoStream::processSamples(std::uint8_t* samples, std::size_t count) {
    const double gain = gain_;
    switch (rule_) {
        case Rule::unchanged:
            return;
        case Rule::seriesLimit: {
            // ruleFor lets just gains below 1 come here, so the divisor is above 0. A gain of 0.5
            // gives the factor 2, and a sample of 1000 becomes 2000.
            const double factor = 1.0 / (1.0 - gain);
            const std::size_t done = seriesLimitVectors<wide>(samples, count, factor);
            updateSamples<wide>(samples, done, count, [factor](int value, std::size_t) {
                return toChannelValue<wide>(value * factor);
            });
            return;
        }
        case Rule::endlessRepeats: {
            const std::size_t done = endlessRepeatsVectors<wide>(samples, count);
            updateSamples<wide>(samples, done, count, [](int value, std::size_t) {
                return endlessRepeatsOf<wide>(value);
            });
            return;
        }
        case Rule::selfRepeat: {
            const std::size_t done = selfRepeatVectors<wide>(samples, count, gain);
            updateSamples<wide>(samples, done, count, [gain](int value, std::size_t) {
                // A gain of 0.5 turns 1000 into 1500.
                return toChannelValue<wide>(value + gain * value);
            });
            return;
        }
        case Rule::geometric:
        case Rule::linear: {
            // The samples that go into the history have nothing before them to repeat and stay
            // unchanged; the mixing starts right after them, which may be in the middle of a
            // block.
            const std::size_t filled = fillHistory<wide>(samples, count);
            applyHistory<wide>(samples + filled * sampleBytes<wide>, count - filled);
            return;
        }
    }
}

template <bool wide>
std::size_t EchoStream::fillHistory(const std::uint8_t* samples, std::size_t count) {
    // Filling may take several blocks. With a history of 3 samples and blocks of 2, the first call
    // takes 2, the second takes 1 and leaves 1 to applyHistory; later calls take 0.
    const std::size_t taken = std::min(count, historySamples_ - filled_);
    for (std::size_t i = 0; i < taken; ++i) {
        const int value = loadSample<wide>(samples + i * sampleBytes<wide>);
        if (rule_ == Rule::geometric) {
            // The running sum starts as the sample itself, the first term of its series.
            sums_[filled_ + i] = value;
        } else {
            originals_[filled_ + i] = value;
        }
    }
    filled_ += taken;
    return taken;
}

// The ring is walked in stretches that do not wrap, so that each loop runs over plain arrays.
// A stretch is at most one delay long, so no sample of it depends on another: the vector loops
// take them eight at a time. A ring shorter than that leaves every stretch to the scalar loop.
template <bool wide>
void EchoStream::applyHistory(std::uint8_t* samples, std::size_t count) {
    const double gain = gain_;
    while (count > 0) {
        // With a ring of 5 entries, at_ at 3 and 7 samples to do, the stretches are 2 and then 5.
        // Since at_ stays below the ring's size, a stretch is at least one sample long and the
        // loop ends.
        const std::size_t stretch = std::min(count, historySamples_ - at_);
        if (rule_ == Rule::geometric) {
            double* carry = sums_.data() + at_;
            const std::size_t done = geometricVectors<wide>(samples, stretch, gain, carry);
            updateSamples<wide>(samples, done, stretch, [gain, carry](int value, std::size_t i) {
                // The carried sum scaled, then the value added, as the vector loop does.
                double sum = gain * carry[i];
                sum = sum + value;
                // Keeping the sum is what makes the repeats go on: with a gain of 0.5, a sample of
                // 1000 followed by silence is heard again as 500, 250, 125, one delay apart.
                carry[i] = sum;
                return toChannelValue<wide>(sum);
            });
        } else {
            int* earlier = originals_.data() + at_;
            const std::size_t done = linearVectors<wide>(samples, stretch, gain, earlier);
            updateSamples<wide>(samples, done, stretch, [gain, earlier](int value, std::size_t i) {
                const double sum = value + gain * earlier[i];
                // The sample goes in as it was, without its echo, so it is repeated once: with a
                // gain of 0.5, 1000 followed by silence gives 500 one delay later and then 0. It
                // must come after the sum, which still reads the old entry.
                earlier[i] = value;
                return toChannelValue<wide>(sum);
            });
        }
        // A stretch ends at the ring's end at the latest, so comparing for equality is enough to
        // wrap. The next entry is again the oldest one, exactly one delay back.
        at_ = at_ + stretch == historySamples_ ? 0 : at_ + stretch;
        samples += stretch * sampleBytes<wide>;
        count -= stretch;
    }
}

namespace {

// Fits the stream to the block interface, turning a block's bytes into a count of frames. It keeps
// the defaults of no first pass and forward order, because an echo needs just what came before.
class EchoBlocks final : public BlockEffect {
public:
    explicit EchoBlocks(std::int32_t blockAlign) : blockAlign_(blockAlign) {}
    EchoStream& stream() { return stream_; }
    void process(std::span<std::uint8_t> frames) override {
        stream_.process(frames.data(), static_cast<std::int64_t>(frames.size() / blockAlign_));
    }

private:
    std::int32_t blockAlign_;
    EchoStream stream_;
};

}  // namespace

std::unique_ptr<BlockEffect> echoBlocks(const WavHeader& header, const ParameterBlock& params,
                                        const ParameterBlock& /*params2*/,
                                        std::int64_t rangeFrames) {
    auto effect = std::make_unique<EchoBlocks>(header.blockAlign);
    // Started before the effect is handed out, so that no block reaches a stream without a rule.
    // No limit is set on the history here; the effect is refused when the layout is not packed or
    // the memory for the history cannot be had.
    if (!effect->stream().begin(header, echoParamsFrom(params), rangeFrames,
                                std::numeric_limits<std::size_t>::max())) {
        return nullptr;
    }
    return effect;
}

}  // namespace tessarune
