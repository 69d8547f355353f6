#include "formats/attribute_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/sample_access.h"
#include "formats/sample_pieces.h"

namespace tessarune {

namespace {

// The scan takes the interleaved samples a word of 64 at a time: bit k of a word stands for
// its sample k, which belongs to channel k % channels. For each word it knows which samples
// are negative and which are zero; from those, which samples change sign against the one a
// frame earlier; and from those, which changes close a period.
constexpr std::size_t wordSamples = 64;

struct SignWords {
    std::uint64_t negative = 0;
    std::uint64_t zero = 0;
};

constexpr std::uint64_t lowBits(std::size_t count) {
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// Each sample's change against the one a stride (one frame) earlier, where earlier holds the
// word before: a change where the earlier sample was not zero and the sign is another now.
constexpr std::uint64_t changesOf(SignWords now, SignWords earlier, unsigned stride) {
    const unsigned carried = 64 - stride;
    const std::uint64_t negativeBefore = now.negative << stride | earlier.negative >> carried;
    const std::uint64_t zeroBefore = now.zero << stride | earlier.zero >> carried;
    return ~zeroBefore & (now.zero | (now.negative ^ negativeBefore));
}

// Every channel's chain of sign changes. Every second change of a channel closes a period
// that began at its previous closing, or at the channel's first frame; only the shortest of
// all periods, over both channels, is kept.
// A channel's samples in a word: all of them in mono, every other one in stereo.
constexpr std::uint64_t channelBits(unsigned channel, unsigned stride) {
    return stride == 1 ? ~std::uint64_t{0} : 0x5555555555555555u << channel;
}

struct PeriodChains {
    // The bits of the channels that are half through a period.
    std::uint64_t halfway = 0;
    std::array<std::int64_t, 2> lastPeriodFrame{};
    std::int64_t shortestPeriod = std::numeric_limits<std::int64_t>::max();

    // changes as changesOf gives them, for the word whose sample 0 is frame wordFrame's.
    void add(std::uint64_t changes, std::int64_t wordFrame, unsigned stride) {
        if (changes == 0) {
            return;
        }
        // Bit k of parity: an odd number of its channel's changes in the word up to sample k.
        std::uint64_t parity = changes;
        for (unsigned shift = stride; shift < 64; shift *= 2) {
            parity ^= parity << shift;
        }
        // A change closes a period where its channel had half of one before it.
        const std::uint64_t closing = changes & (parity ^ changes ^ halfway);
        for (unsigned channel = 0; channel < stride; ++channel) {
            const std::uint64_t odd = (parity >> (64 - stride + channel)) & 1;
            halfway ^= channelBits(channel, stride) & (0 - odd);
        }
        if (closing == 0) {
            return;
        }
        const unsigned frameShift = stride == 2 ? 1 : 0;
        for (unsigned channel = 0; channel < stride; ++channel) {
            const std::uint64_t own = closing & channelBits(channel, stride);
            if (own != 0) {
                const auto first = static_cast<std::int64_t>(std::countr_zero(own) >> frameShift);
                const auto last =
                    static_cast<std::int64_t>((63 - std::countl_zero(own)) >> frameShift);
                shortestPeriod =
                    std::min(shortestPeriod, wordFrame + first - lastPeriodFrame[channel]);
                lastPeriodFrame[channel] = wordFrame + last;
            }
        }
        if ((closing & (closing - 1)) != 0) {
            shortestPeriod = std::min(shortestPeriod, shortestGapIn(closing, stride));
        }
    }

    // The shortest period inside the word, looked for only below the shortest so far; two
    // closing changes have one between them, so none is below two frames. Bits a multiple
    // of the stride apart belong to the same channel.
    [[nodiscard]] std::int64_t shortestGapIn(std::uint64_t closing, unsigned stride) const {
        for (unsigned gap = 2; gap * stride < 64 && gap < shortestPeriod; ++gap) {
            if ((closing & (closing >> (gap * stride))) != 0) {
                return gap;
            }
        }
        return shortestPeriod;
    }
};

// The signs of count samples (at most a word) one by one, and their peak.
template <bool wide>
SignWords signsOneByOne(const std::uint8_t* samples, std::size_t count, int& peak) {
    SignWords signs{0, ~lowBits(count)};
    for (std::size_t k = 0; k < count; ++k) {
        const int v = sampleValueAt<wide>(samples, static_cast<std::ptrdiff_t>(k));
        peak = std::max(peak, v < 0 ? -v : v);
        signs.negative |= static_cast<std::uint64_t>(v < 0) << k;
        signs.zero |= static_cast<std::uint64_t>(v == 0) << k;
    }
    return signs;
}

#if defined(__SSE2__)
// The signs of a word of samples sixteen at a time, and their peak kept as the largest and
// smallest values (for 8-bit samples, bytes) seen, read out at the end. Narrowing 16-bit
// values to bytes with saturation keeps their signs.
template <bool wide>
class SixteenAtATime {
  public:
    SignWords word(const std::uint8_t* samples) {
        SignWords signs;
        for (unsigned group = 0; group < 4; ++group) {
            const __m128i values = valuesOfSixteen(samples + group * 16 * sampleBytes<wide>);
            const auto negative = static_cast<std::uint16_t>(_mm_movemask_epi8(values));
            const auto zero = static_cast<std::uint16_t>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(values, _mm_setzero_si128())));
            signs.negative |= std::uint64_t{negative} << (group * 16);
            signs.zero |= std::uint64_t{zero} << (group * 16);
        }
        return signs;
    }

    [[nodiscard]] int peak() const {
        alignas(16) std::array<std::uint8_t, 16> highest{};
        alignas(16) std::array<std::uint8_t, 16> lowest{};
        _mm_store_si128(reinterpret_cast<__m128i*>(highest.data()), largest_);
        _mm_store_si128(reinterpret_cast<__m128i*>(lowest.data()), smallest_);
        int peak = 0;
        for (std::size_t lane = 0; lane < 16; lane += sampleBytes<wide>) {
            peak = std::max(
                {peak, loadSample<wide>(&highest[lane]), -loadSample<wide>(&lowest[lane])});
        }
        return peak;
    }

  private:
    // Sixteen samples as signed bytes of the same signs.
    __m128i valuesOfSixteen(const std::uint8_t* samples) {
        const auto* at = reinterpret_cast<const __m128i*>(samples);
        if constexpr (wide) {
            const __m128i low = _mm_loadu_si128(at);
            const __m128i high = _mm_loadu_si128(at + 1);
            largest_ = _mm_max_epi16(largest_, _mm_max_epi16(low, high));
            smallest_ = _mm_min_epi16(smallest_, _mm_min_epi16(low, high));
            return _mm_packs_epi16(low, high);
        } else {
            const __m128i bytes = _mm_loadu_si128(at);
            largest_ = _mm_max_epu8(largest_, bytes);
            smallest_ = _mm_min_epu8(smallest_, bytes);
            return _mm_xor_si128(bytes, zeroValue());
        }
    }

    // The value zero in every lane.
    static __m128i zeroValue() {
        return wide ? _mm_setzero_si128() : _mm_set1_epi8(static_cast<char>(0x80));
    }

    __m128i largest_ = zeroValue();
    __m128i smallest_ = zeroValue();
};
#endif

// Walks the interleaved samples once for all channels, a word at a time. previousFrame, when
// not null, is the frame before the first one, against which it changes sign; without it the
// first frame has no change. Frames are counted from firstFrame on.
template <bool wide>
void scanSamples(const std::uint8_t* samples, std::size_t count, unsigned channels,
                 std::int64_t firstFrame, const std::uint8_t* previousFrame, int& peak,
                 PeriodChains& chains) {
    // The frame before as the last samples of a word; none is as zeros, which change nothing.
    SignWords earlier{0, ~std::uint64_t{0}};
    if (previousFrame != nullptr) {
        int unused = 0;
        const SignWords before = signsOneByOne<wide>(previousFrame, channels, unused);
        earlier = {before.negative << (64 - channels), before.zero << (64 - channels)};
    }
#if defined(__SSE2__)
    SixteenAtATime<wide> sixteen;
#endif
    for (std::size_t k = 0; k < count; k += wordSamples) {
        const std::size_t length = std::min(wordSamples, count - k);
        const std::uint8_t* word = samples + k * sampleBytes<wide>;
#if defined(__SSE2__)
        const SignWords now =
            length == wordSamples ? sixteen.word(word) : signsOneByOne<wide>(word, length, peak);
#else
        const SignWords now = signsOneByOne<wide>(word, length, peak);
#endif
        chains.add(changesOf(now, earlier, channels) & lowBits(length),
                   firstFrame + static_cast<std::int64_t>(k / channels), channels);
        earlier = now;
    }
#if defined(__SSE2__)
    peak = std::max(peak, sixteen.peak());
#endif
}

}  // namespace

struct AttributeScan::Trackers {
    PeriodChains chains;
};

AttributeScan::AttributeScan(const WavHeader& header, const AttributeBlock& attributes)
    : wide_(attributes.baseline != 128),
      channels_(header.channels == 2 ? 2 : 1),
      sampleRate_(header.sampleRate),
      trackers_(std::make_unique<Trackers>()) {}

AttributeScan::~AttributeScan() = default;

void AttributeScan::add(std::span<const std::uint8_t> frames) {
    const std::size_t frameSize = (wide_ ? 2u : 1u) * static_cast<std::size_t>(channels_);
    const std::size_t frameCount = frames.size() / frameSize;
    if (frameCount == 0) {
        return;
    }
    const std::size_t count = frameCount * static_cast<std::size_t>(channels_);
    const auto channels = static_cast<unsigned>(channels_);
    // The first frame's predecessor ended the part before.
    const std::uint8_t* previousFrame = framesSeen_ == 0 ? nullptr : lastFrame_.data();
    if (wide_) {
        scanSamples<true>(frames.data(), count, channels, framesSeen_, previousFrame, peak_,
                          trackers_->chains);
    } else {
        scanSamples<false>(frames.data(), count, channels, framesSeen_, previousFrame, peak_,
                           trackers_->chains);
    }
    std::copy_n(frames.begin() + static_cast<std::ptrdiff_t>((frameCount - 1) * frameSize),
                frameSize, lastFrame_.begin());
    framesSeen_ += static_cast<std::int64_t>(frameCount);
}

void AttributeScan::finish(AttributeBlock& attributes) const {
    attributes.topFrequency = 0;
    attributes.peakLevel = 0;
    if (framesSeen_ == 0) {
        return;
    }
    attributes.peakLevel = peak_;
    const std::int64_t shortest = trackers_->chains.shortestPeriod;
    if (shortest != std::numeric_limits<std::int64_t>::max()) {
        attributes.topFrequency = static_cast<std::int32_t>(sampleRate_ / shortest);
    }
}

void computeAttributes(std::span<const std::uint8_t> samples, const WavHeader& header,
                       AttributeBlock& attributes) {
    AttributeScan scan(header, attributes);
    scan.add(samples);
    scan.finish(attributes);
}


bool computeFileAttributes(int fd, std::int64_t dataOffset, std::int64_t dataBytes,
                           const WavHeader& header, AttributeBlock& attributes) {
    AttributeScan scan(header, attributes);
    if (!readSamplePieces(fd, dataOffset, dataBytes,
                          [&](std::span<const std::uint8_t> piece) { scan.add(piece); })) {
        return false;
    }
    scan.finish(attributes);
    return true;
}

}  // namespace tessarune
