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
#include "platform/open_file.h"

namespace tessarune {

namespace {

// One channel's chain of sign changes. Only the frame index of each change matters, so the
// scan below finds the changes in bulk and feeds them here one by one.
struct PeriodTracker {
    bool halfPeriod = false;
    std::int64_t lastPeriodFrame = 0;
    std::int64_t shortestPeriod = std::numeric_limits<std::int64_t>::max();

    void signChangedAt(std::int64_t frame) {
        if (halfPeriod) {
            shortestPeriod = std::min(shortestPeriod, frame - lastPeriodFrame);
            lastPeriodFrame = frame;
        }
        halfPeriod = !halfPeriod;
    }
};

constexpr int signOf(int v) { return (v > 0) - (v < 0); }

// Samples per block: small enough for the flags to stay in the first-level cache.
constexpr std::size_t blockSamples = 4096;

// Hands the sign change at sample j, counted from the scan's first sample, to its channel's
// tracker; samples alternate between the channels, so a shift takes the place of a division.
struct ChangeFeed {
    std::array<PeriodTracker, 2>& trackers;
    std::int64_t firstFrame;
    unsigned shift;  // 0 for one channel, 1 for two

    void operator()(std::size_t j) const {
        trackers[j & shift].signChangedAt(firstFrame + static_cast<std::int64_t>(j >> shift));
    }
};

#if defined(__SSE2__)
// Sign-change masks of eight 16-bit samples against the eight one frame earlier: a change
// where the earlier sample was not zero and the sign is another now.
inline __m128i changesOfEight(__m128i now, __m128i before) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i beforePositive = _mm_cmpgt_epi16(before, zero);
    const __m128i beforeNegative = _mm_cmpgt_epi16(zero, before);
    const __m128i nowPositive = _mm_cmpgt_epi16(now, zero);
    const __m128i nowNegative = _mm_cmpgt_epi16(zero, now);
    return _mm_or_si128(_mm_andnot_si128(nowPositive, beforePositive),
                        _mm_andnot_si128(nowNegative, beforeNegative));
}

// The 16-bit pass sixteen samples at a time from k = first on, as many whole groups as fit
// before length, each change handed to feed(k) in order; returns where it stopped. The peak
// is kept as the largest and the smallest value, since |-32768| does not fit 16 bits.
template <typename Feed>
std::size_t scanSixteenAtATime(const std::uint8_t* current, const std::uint8_t* previous,
                               std::size_t first, std::size_t length, int& peak, Feed feed) {
    __m128i largest = _mm_setzero_si128();
    __m128i smallest = _mm_setzero_si128();
    std::size_t k = first;
    for (; k + 16 <= length; k += 16) {
        const std::size_t i = k - first;
        const auto* now = reinterpret_cast<const __m128i*>(current + 2 * i);
        const auto* before = reinterpret_cast<const __m128i*>(previous + 2 * i);
        const __m128i low = _mm_loadu_si128(now);
        const __m128i high = _mm_loadu_si128(now + 1);
        largest = _mm_max_epi16(largest, _mm_max_epi16(low, high));
        smallest = _mm_min_epi16(smallest, _mm_min_epi16(low, high));
        const __m128i changes = _mm_packs_epi16(changesOfEight(low, _mm_loadu_si128(before)),
                                                changesOfEight(high, _mm_loadu_si128(before + 1)));
        // Changes are rare next to samples: most groups have none.
        for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(changes)); bits != 0;
             bits &= bits - 1) {
            feed(k + static_cast<std::size_t>(std::countr_zero(bits)));
        }
    }
    alignas(16) std::int16_t highest[8];
    alignas(16) std::int16_t lowest[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(highest), largest);
    _mm_store_si128(reinterpret_cast<__m128i*>(lowest), smallest);
    for (int lane = 0; lane < 8; ++lane) {
        peak = std::max({peak, int{highest[lane]}, -int{lowest[lane]}});
    }
    return k;
}
#endif

// Walks the interleaved samples once for all channels. A sign change at sample j compares
// it with the sample one frame earlier (j - channels) of the same channel; the first frame
// has such a predecessor, in the bytes before samples, only when the scan is continued.
// Frames are counted from firstFrame on.
template <bool wide>
void scanSamples(const std::uint8_t* samples, std::size_t count, int channels,
                 std::int64_t firstFrame, bool continued, int& peak,
                 std::array<PeriodTracker, 2>& trackers) {
    const auto stride = static_cast<std::size_t>(channels);
    // Room for a word of flags past the last sample.
    alignas(8) std::array<std::uint8_t, blockSamples + 8> changed{};
    const ChangeFeed feed{trackers, firstFrame, stride == 2 ? 1u : 0u};
    int blockPeak = peak;
    for (std::size_t begin = 0; begin < count; begin += blockSamples) {
        const std::size_t end = std::min(count, begin + blockSamples);
        const std::size_t length = end - begin;
        // The first frame has no predecessor, so it never counts as a change; keeping it
        // out of the main loop leaves that loop free of branches for the vectoriser.
        const std::size_t first = begin == 0 && !continued ? std::min(stride, length) : 0;
        for (std::size_t k = 0; k < first; ++k) {
            const int v = sampleValueAt<wide>(samples, k);
            blockPeak = std::max(blockPeak, v < 0 ? -v : v);
        }
        const std::uint8_t* current = samples + (begin + first) * (wide ? 2 : 1);
        const std::uint8_t* previous = current - stride * (wide ? 2 : 1);
        std::size_t k = first;
#if defined(__SSE2__)
        if constexpr (wide) {
            k = scanSixteenAtATime(current, previous, first, length, blockPeak,
                                   [&](std::size_t at) { feed(begin + at); });
        }
#endif
        // From here on the changes are flagged, then handed on.
        const std::size_t flagged = k;
        for (; k < length; ++k) {
            const std::size_t i = k - first;
            const int v = sampleValueAt<wide>(current, i);
            blockPeak = std::max(blockPeak, v < 0 ? -v : v);
            const int before = signOf(sampleValueAt<wide>(previous, i));
            const int now = signOf(v);
            changed[k] = static_cast<std::uint8_t>((before != 0) & (now != before));
        }
        std::fill_n(changed.begin() + static_cast<std::ptrdiff_t>(length), 8, std::uint8_t{0});
        // Eight flags at a time, skipping words without a change.
        for (std::size_t w = flagged; w < length; w += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, &changed[w], sizeof word);
            while (word != 0) {
                const auto bit = static_cast<std::size_t>(std::countr_zero(word));
                feed(begin + w + bit / 8);
                word &= word - 1;
            }
        }
    }
    peak = blockPeak;
}

}  // namespace

struct AttributeScan::Trackers {
    std::array<PeriodTracker, 2> channels{};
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
    const auto scan = [&](const std::uint8_t* samples, std::size_t count,
                          std::int64_t firstFrame, bool continued) {
        if (wide_) {
            scanSamples<true>(samples, count, channels_, firstFrame, continued, peak_,
                              trackers_->channels);
        } else {
            scanSamples<false>(samples, count, channels_, firstFrame, continued, peak_,
                               trackers_->channels);
        }
    };
    const std::size_t count = frameCount * static_cast<std::size_t>(channels_);
    if (framesSeen_ == 0) {
        scan(frames.data(), count, 0, false);
    } else {
        // The first frame's predecessor ended the part before: both side by side.
        std::array<std::uint8_t, 8> joined{};
        std::copy_n(lastFrame_.begin(), frameSize, joined.begin());
        std::copy_n(frames.begin(), frameSize, joined.begin() + static_cast<std::ptrdiff_t>(frameSize));
        scan(joined.data() + frameSize, static_cast<std::size_t>(channels_), framesSeen_, true);
        scan(frames.data() + frameSize, count - static_cast<std::size_t>(channels_),
             framesSeen_ + 1, true);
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
    const std::array<PeriodTracker, 2>& trackers = trackers_->channels;
    const std::int64_t shortest = std::min(trackers[0].shortestPeriod, trackers[1].shortestPeriod);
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

namespace {

constexpr std::size_t pieceBytes = std::size_t{1} << 20;

// The data read piece by piece, each scanned while it is in the cache. Pieces are whole
// frames, so periods run on across them. Reading rather than mapping: a file cut short
// meanwhile is then a short read, where a mapped page past its new end would kill the
// process; measured, reading is no slower.
bool scanByReading(int fd, std::int64_t dataOffset, std::int64_t dataBytes, AttributeScan& scan) {
    std::vector<std::uint8_t> piece(pieceBytes);
    for (std::int64_t done = 0; done < dataBytes;) {
        const auto size =
            static_cast<std::size_t>(std::min<std::int64_t>(pieceBytes, dataBytes - done));
        if (readAt(fd, std::span(piece).first(size), dataOffset + done) !=
            static_cast<std::int64_t>(size)) {
            return false;
        }
        scan.add(std::span(piece).first(size));
        done += static_cast<std::int64_t>(size);
    }
    return true;
}

}  // namespace

bool computeFileAttributes(int fd, std::int64_t dataOffset, std::int64_t dataBytes,
                           const WavHeader& header, AttributeBlock& attributes) {
    AttributeScan scan(header, attributes);
    if (!scanByReading(fd, dataOffset, dataBytes, scan)) {
        return false;
    }
    scan.finish(attributes);
    return true;
}

}  // namespace tessarune
