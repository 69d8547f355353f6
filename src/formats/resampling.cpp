#include "formats/resampling.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <utility>
#include <vector>

#include "formats/parabola.h"
#include "formats/sample_cursor.h"
#include "platform/progress.h"

namespace tessarune {

std::int8_t antiAliasMode = startupAntiAliasMode;

void resetResampling() {
    antiAliasMode = startupAntiAliasMode;
}

namespace {

template <int mode>
int interpolateAs(int s0, int s1, int s2, int s3, double fraction) {
    if constexpr (mode == 0) {
        return fraction < 0.5 ? s1 : s2;
    } else if constexpr (mode == 1) {
        Parabola line;
        line.fitLine(s1, s2);
        return line.evaluate(fraction);
    } else {
        Parabola early;
        Parabola late;
        early.fitEqualSpaced(s0, s1, s2);
        late.fitEqualSpaced(s1, s2, s3);
        const std::int64_t sum =
            std::int64_t{early.evaluate(fraction + 2.0)} + late.evaluate(fraction + 1.0);
        return static_cast<int>(sum / 2);
    }
}

// The position after i target frames is i additions of the step. When every such sum is exact
// it equals i * step, which can be computed for each frame without waiting on the one before.
bool positionsAreExact(double step, std::int64_t count) {
    int exponent = 0;
    auto bits = static_cast<std::uint64_t>(std::ldexp(std::frexp(step, &exponent), 53));
    bits >>= std::countr_zero(bits);
    return bits < (std::uint64_t{1} << 53) / static_cast<std::uint64_t>(count + 1);
}

struct AddedPositions {
    double step;
    double p = 0.0;
    double at(std::int64_t) const { return p; }
    void advance() { p += step; }
};

struct MultipliedPositions {
    double step;
    double at(std::int64_t i) const { return static_cast<double>(i) * step; }
    void advance() {}
};

// Target frames are made in pieces of this many, the running work asked after each.
constexpr std::int64_t pieceFrames = std::int64_t{1} << 16;

// Where target frame i goes: to base + (i - first) frames.
struct Results {
    std::uint8_t* base;
    std::int64_t first;
};

// Where source frame j lies: at base + (j - first) frames.
struct Window {
    const std::uint8_t* base;
    std::int64_t first;
};

// Lowering the rate: target frame i copies source frame floor(p). Copies target frames from i on
// while i < stop and p < end; returns the next target frame.
template <std::ptrdiff_t frameSize, class Positions>
std::int64_t thinPiece(Results results, Window window, std::int64_t i, std::int64_t stop,
                       double end, Positions& positions) {
    for (; i < stop; ++i) {
        const double p = positions.at(i);
        if (!(p < end)) {
            return i;
        }
        const auto k = static_cast<std::int64_t>(p);
        std::memmove(results.base + (i - results.first) * frameSize,
                     window.base + (k - window.first) * frameSize, frameSize);
        positions.advance();
    }
    return i;
}

// floor(p) >= i, which nothing has overwritten yet, so the run can be thinned in place from the
// front (target and source the same), or into another block. False when the work was
// cancelled, the target part written.
template <std::ptrdiff_t frameSize, class Positions>
bool thin(std::uint8_t* target, const std::uint8_t* source, std::int64_t n, std::int64_t m,
          Positions positions) {
    const auto end = static_cast<double>(n);
    WorkMeter meter(m);
    for (std::int64_t i = 0; i < m;) {
        const std::int64_t stop = std::min(m, i + pieceFrames);
        const std::int64_t next =
            thinPiece<frameSize>(Results{target, 0}, Window{source, 0}, i, stop, end, positions);
        i = next < stop ? m : next;
        if (!meter.advance(pieceFrames)) {
            return false;
        }
    }
    std::memmove(target + (m - 1) * frameSize, source + (n - 1) * frameSize, frameSize);
    return true;
}

template <std::ptrdiff_t frameSize>
bool thinFrames(std::uint8_t* target, const std::uint8_t* source, std::int64_t n, std::int64_t m,
                double step) {
    if (positionsAreExact(step, m)) {
        return thin<frameSize>(target, source, n, m, MultipliedPositions{step});
    }
    return thin<frameSize>(target, source, n, m, AddedPositions{step});
}

bool thinLayout(std::uint8_t* target, const std::uint8_t* source, std::int64_t n, std::int64_t m,
                double step, FormatCode layout) {
    switch (frameBytes(layout)) {
        case 1:
            return thinFrames<1>(target, source, n, m, step);
        case 2:
            return thinFrames<2>(target, source, n, m, step);
        default:
            return thinFrames<4>(target, source, n, m, step);
    }
}

// Produces target frames from i on while i < m, p < n and floor(p) < kEnd, from the source
// frames floor(p) - 1 ... floor(p) + 2 of the window; returns the next target frame. A
// cancelled work returns m, so that no later window is read from a place it does not hold;
// without a meter nothing is counted and nothing cancels.
template <FormatCode layout, int mode, class Positions>
std::int64_t interpolateFrames(Results results, Window window, std::int64_t i, std::int64_t m,
                               std::int64_t n, std::int64_t kEnd, Positions& positions,
                               WorkMeter* meter) {
    constexpr bool wide = isWide(layout);
    constexpr int channels = isStereo(layout) ? 2 : 1;
    constexpr int limit = wide ? 32767 : 127;
    const auto end = static_cast<double>(n);
    while (i < m) {
        const std::int64_t begun = i;
        const std::int64_t stop = std::min(m, i + pieceFrames);
        for (; i < stop; ++i) {
            const double p = positions.at(i);
            if (!(p < end)) {
                return i;
            }
            const auto k = static_cast<std::int64_t>(p);
            if (k >= kEnd) {
                return i;
            }
            const double fraction = p - static_cast<double>(k);
            const std::uint8_t* frames = window.base + (k - 1 - window.first) * frameBytes(layout);
            std::uint8_t* target = results.base + (i - results.first) * frameBytes(layout);
            for (int c = 0; c < channels; ++c) {
                const int v = interpolateAs<mode>(
                    sampleValueAt<wide>(frames, c), sampleValueAt<wide>(frames, channels + c),
                    sampleValueAt<wide>(frames, 2 * channels + c),
                    sampleValueAt<wide>(frames, 3 * channels + c), fraction);
                storeSampleValue<wide>(target, c, std::clamp(v, -limit, limit));
            }
            positions.advance();
        }
        if (meter != nullptr && !meter->advance(i - begun)) {
            return m;
        }
    }
    return i;
}

// (a x + b y + c z) / d truncated, with the common factor of the four constants taken out first,
// which leaves the same quotient and cheaper products.
template <int a, int b, int c, int d>
constexpr int reducedSum(int x, int y, int z) {
    constexpr int g = std::gcd(std::gcd(a, b), std::gcd(c, d));
    return ((a / g) * x + (b / g) * y + (c / g) * z) / (d / g);
}

// interpolateAs at fraction f = phase / q, in integers. With a fraction of so few bits every
// double operation of the parabolas and the line is exact, so truncating the exact values gives
// the same results. Times 2 q^2, the parabola through s0, s1, s2 at 2 + f is
// w0 s0 + w1 s1 + w2 s2, and the one through s1, s2, s3 at 1 + f is v1 s1 + v2 s2 + v3 s3.
template <int mode, int q, int phase>
constexpr int phaseValue(int s0, int s1, int s2, int s3) {
    if constexpr (mode == 0) {
        return 2 * phase < q ? s1 : s2;
    } else if constexpr (mode == 1) {
        return (q * s1 + (s2 - s1) * phase) / q;
    } else {
        constexpr int scale = 2 * q * q;
        constexpr int pq = phase * q;
        constexpr int pp = phase * phase;
        constexpr int w0 = pp - pq, w1 = scale - 2 * pp, w2 = pq + pp;
        constexpr int v1 = scale - 3 * pq + pp, v2 = 4 * pq - 2 * pp, v3 = pp - pq;
        const int early = reducedSum<w0, w1, w2, scale>(s0, s1, s2);
        const int late = reducedSum<v1, v2, v3, scale>(s1, s2, s3);
        return (early + late) / 2;
    }
}

// Every phase of a block: sample u of phase p's result interpolates at p / q between the samples
// u + channels and u + 2 * channels of `frames`, which start one frame before the block.
template <FormatCode layout, int mode, int q, int... phases>
[[gnu::always_inline]] inline void interpolatePhases(const std::uint8_t* frames,
                                                     std::uint8_t* const* results,
                                                     std::ptrdiff_t samples,
                                                     std::integer_sequence<int, phases...>) {
    constexpr bool wide = isWide(layout);
    constexpr int channels = isStereo(layout) ? 2 : 1;
    constexpr int limit = wide ? 32767 : 127;
    for (std::ptrdiff_t u = 0; u < samples; ++u) {
        const int s0 = sampleValueAt<wide>(frames, u);
        const int s1 = sampleValueAt<wide>(frames, u + channels);
        const int s2 = sampleValueAt<wide>(frames, u + 2 * channels);
        const int s3 = sampleValueAt<wide>(frames, u + 3 * channels);
        (storeSampleValue<wide>(
             results[phases], u,
             std::clamp(phaseValue<mode, q, phases>(s0, s1, s2, s3), -limit, limit)),
         ...);
    }
}

// Target frames q * k ... q * k + q - 1 of a block of source frames from k on, each phase
// computed over the block into a buffer and then interleaved frame by frame; the block is read
// whole before anything is written.
template <FormatCode layout, int mode, int q>
class PhaseBlocks {
  public:
    static constexpr std::int64_t blockFrames = 2048;

    // `count` (at most blockFrames) source frames; `frames` is at the one before the first.
    // Inlined, with the phases, where the buffers are a local object: the compiler then knows
    // that they alias no frames and vectorises the phases, as when the in-place raise alone
    // called them.
    [[gnu::always_inline]] void make(const std::uint8_t* frames, std::ptrdiff_t count,
                                     std::uint8_t* out) {
        std::array<std::uint8_t*, q> results;
        for (int phase = 0; phase < q; ++phase) {
            results[phase] = phaseFrames_[phase].data();
        }
        interpolatePhases<layout, mode, q>(frames, results.data(), count * channels,
                                           std::make_integer_sequence<int, q>{});
        for (std::ptrdiff_t j = 0; j < count; ++j) {
            for (int phase = 0; phase < q; ++phase) {
                std::memcpy(out + (j * q + phase) * frameSize, results[phase] + j * frameSize,
                            frameSize);
            }
        }
    }

  private:
    static constexpr int channels = isStereo(layout) ? 2 : 1;
    static constexpr std::ptrdiff_t frameSize = frameBytes(layout);
    std::array<std::array<std::uint8_t, blockFrames * frameSize>, q> phaseFrames_;
};

// The target frames of the source frames [kBegin, kEnd) in place. The last block goes first: a
// block from source frame k0 on writes from target frame q * k0 on, and the blocks after it read
// source frames up to k0 + 1 only, which lies below q * k0 whenever such a block exists.
template <FormatCode layout, int mode, int q>
void interpolateByPhases(std::uint8_t* run, std::int64_t kBegin, std::int64_t kEnd,
                         WorkMeter& meter) {
    constexpr std::ptrdiff_t frameSize = frameBytes(layout);
    PhaseBlocks<layout, mode, q> blocks;
    for (std::int64_t k1 = kEnd; k1 > kBegin; k1 -= blocks.blockFrames) {
        const std::int64_t k0 = std::max(kBegin, k1 - blocks.blockFrames);
        const std::ptrdiff_t count = k1 - k0;
        blocks.make(run + (k0 - 1) * frameSize, count, run + k0 * q * frameSize);
        if (!meter.advance(count * q)) {
            return;
        }
    }
}

// Raising the rate by exactly 2 or 4, where every position is known without the additions: the
// result is written from the back, in place, without moving the source (see
// interpolateByPhases). The targets of the first source frame and of the last two, which read
// the silent frames before and after the run, are made from small copies; the last two are
// written first, at target frame q * (n - 2) >= n, past the whole source.
template <FormatCode layout, int mode, int q>
void raiseByPhases(std::uint8_t* run, std::int64_t n, WorkMeter& meter) {
    constexpr std::int64_t frameSize = frameBytes(layout);
    constexpr std::uint8_t silence = isWide(layout) ? 0 : 128;
    const std::int64_t m = q * n;
    std::array<std::uint8_t, 4 * frameSize> headFrames;  // frames -1 to 2
    headFrames.fill(silence);
    std::memcpy(headFrames.data() + frameSize, run, 3 * frameSize);
    std::array<std::uint8_t, 6 * frameSize> tailFrames;  // frames n - 3 to n + 2
    tailFrames.fill(silence);
    std::memcpy(tailFrames.data(), run + (n - 3) * frameSize, 3 * frameSize);

    MultipliedPositions positions{1.0 / q};
    interpolateFrames<layout, mode>(Results{run, 0}, Window{tailFrames.data(), n - 3}, q * (n - 2),
                                    m, n, std::numeric_limits<std::int64_t>::max(), positions,
                                    &meter);
    interpolateByPhases<layout, mode, q>(run, 1, n - 2, meter);
    interpolateFrames<layout, mode>(Results{run, 0}, Window{headFrames.data(), -1}, 0, m, n, 1,
                                    positions, &meter);
    std::memcpy(run + (m - 1) * frameSize, tailFrames.data() + 2 * frameSize, frameSize);
}

// Source frames [0, safe) are never overwritten before their last reading. Frame j, moved to
// target position moved + j, is overwritten by target frame moved + j; every later target reads
// frames from floor(p) - 1 on, with p >= (moved + j + 1) * step - drift.
std::int64_t safeFrames(std::int64_t n, std::int64_t moved, double step, double drift) {
    const double last = ((static_cast<double>(moved) + 1.0) * step - 2.0 - drift) / (1.0 - step);
    // Two frames of margin for the rounding of this estimate.
    const double count = std::floor(last) - 1.0;
    if (!(count > 0.0)) {
        return 0;
    }
    return count >= static_cast<double>(n - 1) ? n - 1 : static_cast<std::int64_t>(count);
}

// Frames kept aside during one call: on the stack when they are few, so that the resampling of
// a playback refill does not allocate.
class SideCopy {
  public:
    explicit SideCopy(std::size_t bytes) {
        if (bytes > local_.size()) {
            heap_.resize(bytes);
            data_ = heap_.data();
        }
    }
    SideCopy(const SideCopy&) = delete;
    SideCopy& operator=(const SideCopy&) = delete;
    std::uint8_t* data() { return data_; }

  private:
    std::array<std::uint8_t, 4096> local_;
    std::vector<std::uint8_t> heap_;
    std::uint8_t* data_ = local_.data();
};

template <FormatCode layout, int mode, class Positions>
void interpolateRun(std::uint8_t* run, std::int64_t n, std::int64_t m, std::int64_t safe,
                    Window head, Window middle, Window tail, Positions positions,
                    WorkMeter& meter) {
    const Results results{run, 0};
    std::int64_t i = interpolateFrames<layout, mode>(results, head, 0, m, n, 1, positions, &meter);
    i = interpolateFrames<layout, mode>(results, middle, i, m, n, safe - 2, positions, &meter);
    interpolateFrames<layout, mode>(results, tail, i, m, n,
                                    std::numeric_limits<std::int64_t>::max(), positions, &meter);
}

// Raising the rate: the source moves to the end of the m-frame region and the result is written
// from the front. Near the end the writing overtakes source frames still to be read; those
// (from frame `safe` on, all of them when the rates are close) are read from a copy instead.
template <FormatCode layout, int mode>
bool raise(std::uint8_t* run, std::int64_t n, std::int64_t m, double step) {
    constexpr std::int64_t frameSize = frameBytes(layout);
    constexpr std::uint8_t silence = isWide(layout) ? 0 : 128;
    WorkMeter meter(m);
    if (n >= 4 && (step == 0.5 || step == 0.25)) {
        if (step == 0.5) {
            raiseByPhases<layout, mode, 2>(run, n, meter);
        } else {
            raiseByPhases<layout, mode, 4>(run, n, meter);
        }
        return workCancelled();
    }
    const bool exact = positionsAreExact(step, m);
    const double drift =
        exact ? 0.0 : static_cast<double>(m) * (static_cast<double>(n) + 1.0) * 0x1p-52;
    const std::int64_t moved = m - n;
    const std::int64_t safe = safeFrames(n, moved, step, drift);
    // The copy starts three frames early so that any window that needs it lies wholly inside,
    // and ends with three frames of silence for the windows past the last frame.
    const std::int64_t copyFirst = std::max<std::int64_t>(0, safe - 3);
    const std::int64_t copyFrames = n - copyFirst;

    std::array<std::uint8_t, 4 * frameSize> headFrames;  // frames -1 to 2
    headFrames.fill(silence);
    std::memcpy(headFrames.data() + frameSize, run,
                static_cast<std::size_t>(std::min<std::int64_t>(n, 3) * frameSize));
    try {
        SideCopy tailFrames(static_cast<std::size_t>((copyFrames + 3) * frameSize));
        std::uint8_t* tail = tailFrames.data();
        std::memcpy(tail, run + copyFirst * frameSize,
                    static_cast<std::size_t>(copyFrames * frameSize));
        std::memset(tail + copyFrames * frameSize, silence, 3 * frameSize);
        std::memmove(run + moved * frameSize, run, static_cast<std::size_t>(safe * frameSize));

        const Window head{headFrames.data(), -1};
        const Window middle{run + moved * frameSize, 0};
        const Window rest{tail, copyFirst};
        if (exact) {
            interpolateRun<layout, mode>(run, n, m, safe, head, middle, rest,
                                         MultipliedPositions{step}, meter);
        } else {
            interpolateRun<layout, mode>(run, n, m, safe, head, middle, rest, AddedPositions{step},
                                         meter);
        }
        std::memcpy(run + (m - 1) * frameSize, tail + (copyFrames - 1) * frameSize, frameSize);
    } catch (const std::bad_alloc&) {
        return true;
    }
    return workCancelled();
}

template <FormatCode layout>
bool raiseLayout(std::uint8_t* run, std::int64_t n, std::int64_t m, double step) {
    switch (antiAliasMode) {
        case 0:
            return raise<layout, 0>(run, n, m, step);
        case 1:
            return raise<layout, 1>(run, n, m, step);
        default:
            return raise<layout, 2>(run, n, m, step);
    }
}

// Runs `make` with the run's positions; an added sum is kept for the next piece.
template <class Make>
std::int64_t withPositions(bool exact, double step, double& sum, Make make) {
    if (exact) {
        MultipliedPositions positions{step};
        return make(positions);
    }
    AddedPositions positions{step, sum};
    const std::int64_t next = make(positions);
    sum = positions.p;
    return next;
}

// Raising by exactly 2 or 4 as raiseByPhases does: the target frames of whole source frames by
// phases, the few others one by one.
template <FormatCode layout, int mode, int q>
std::int64_t interpolatePhasedPiece(Results results, Window window, std::int64_t i,
                                    std::int64_t stop, std::int64_t n, std::int64_t kEnd) {
    constexpr std::ptrdiff_t frameSize = frameBytes(layout);
    MultipliedPositions positions{1.0 / q};
    const std::int64_t aligned = std::min(stop, (i + q - 1) / q * q);
    i = interpolateFrames<layout, mode>(results, window, i, aligned, n, kEnd, positions, nullptr);
    if (i == aligned && i % q == 0) {
        // Source frames k < kEnd and k < n have their window and every phase before the end.
        const std::int64_t kStop = std::min({kEnd, n, i / q + (stop - i) / q});
        PhaseBlocks<layout, mode, q> blocks;
        for (std::int64_t k = i / q; k < kStop; k += blocks.blockFrames) {
            const std::ptrdiff_t count = std::min(blocks.blockFrames, kStop - k);
            blocks.make(window.base + (k - 1 - window.first) * frameSize, count,
                        results.base + (q * k - results.first) * frameSize);
        }
        i = std::max(i, q * kStop);
    }
    return interpolateFrames<layout, mode>(results, window, i, stop, n, kEnd, positions, nullptr);
}

template <FormatCode layout, int mode>
std::int64_t interpolatePieceAtMode(Results results, Window window, std::int64_t i,
                                    std::int64_t stop, std::int64_t n, std::int64_t kEnd,
                                    bool exact, double step, double& sum) {
    if (exact && step == 0.5) {
        return interpolatePhasedPiece<layout, mode, 2>(results, window, i, stop, n, kEnd);
    }
    if (exact && step == 0.25) {
        return interpolatePhasedPiece<layout, mode, 4>(results, window, i, stop, n, kEnd);
    }
    return withPositions(exact, step, sum, [&](auto& positions) {
        return interpolateFrames<layout, mode>(results, window, i, stop, n, kEnd, positions,
                                               nullptr);
    });
}

template <FormatCode layout>
std::int64_t interpolatePiece(int mode, Results results, Window window, std::int64_t i,
                              std::int64_t stop, std::int64_t n, std::int64_t kEnd, bool exact,
                              double step, double& sum) {
    switch (mode) {
        case 0:
            return interpolatePieceAtMode<layout, 0>(results, window, i, stop, n, kEnd, exact, step,
                                                     sum);
        case 1:
            return interpolatePieceAtMode<layout, 1>(results, window, i, stop, n, kEnd, exact, step,
                                                     sum);
        default:
            return interpolatePieceAtMode<layout, 2>(results, window, i, stop, n, kEnd, exact, step,
                                                     sum);
    }
}

template <std::ptrdiff_t frameSize>
std::int64_t thinPieceAt(Results results, Window window, std::int64_t i, std::int64_t stop,
                         double end, bool exact, double step, double& sum) {
    return withPositions(exact, step, sum, [&](auto& positions) {
        return thinPiece<frameSize>(results, window, i, stop, end, positions);
    });
}

// A stream makes its target frames in pieces of this many, so that its output grows by no
// more than it makes.
constexpr std::int64_t streamPieceFrames = std::int64_t{1} << 14;

}  // namespace

std::int32_t scaleFloor(std::int64_t a, std::int64_t b, std::int64_t c) {
    const double ratio = static_cast<double>(c) / static_cast<double>(b);
    const double v = std::floor(ratio * static_cast<double>(a));
    if (v >= 2147483647.0) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (v <= -2147483648.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return v == v ? static_cast<std::int32_t>(v) : 0;
}

int interpolate(int s0, int s1, int s2, int s3, double fraction) {
    switch (antiAliasMode) {
        case 0:
            return interpolateAs<0>(s0, s1, s2, s3, fraction);
        case 1:
            return interpolateAs<1>(s0, s1, s2, s3, fraction);
        default:
            return interpolateAs<2>(s0, s1, s2, s3, fraction);
    }
}

bool resample(std::uint8_t* buffer, const WavHeader& header, std::uint32_t newRate,
              std::int32_t startFrame, std::int32_t frames) {
    const std::uint32_t rate = header.sampleRate;
    if (frames <= 0 || rate == 0 || newRate == 0 || rate == newRate) {
        return false;
    }
    const std::int64_t n = frames;
    const std::int64_t m = scaleFloor(n, rate, newRate);
    if (m <= 0) {
        return false;
    }
    const FormatCode layout = formatCodeOf(header.channels, header.bitsPerSample);
    std::uint8_t* run = buffer + std::int64_t{startFrame} * frameBytes(layout);
    const double step = static_cast<double>(rate) / static_cast<double>(newRate);
    if (rate > newRate) {
        return !thinLayout(run, run, n, m, step, layout);
    }
    return withLayout(layout, [&]<FormatCode code>() {
        return raiseLayout<code>(run, n, m, step);
    });
}

bool resampleInto(std::uint8_t* target, const std::uint8_t* source, const WavHeader& header,
                  std::uint32_t newRate, std::int32_t frames) {
    const std::uint32_t rate = header.sampleRate;
    const FormatCode layout = formatCodeOf(header.channels, header.bitsPerSample);
    const std::int64_t m =
        frames > 0 && rate != 0 && newRate != 0 ? scaleFloor(frames, rate, newRate) : 0;
    if (rate > newRate && m > 0) {
        return !thinLayout(target, source, frames, m, static_cast<double>(rate) / newRate, layout);
    }
    // Raising works in place from the frames at the start of the region.
    std::memcpy(target, source, static_cast<std::size_t>(std::max(frames, 0)) * frameBytes(layout));
    return resample(target, header, newRate, 0, frames);
}

void ResamplingStream::begin(const WavHeader& header, std::uint32_t newRate, std::int64_t frames) {
    const std::uint32_t rate = header.sampleRate;
    *this = ResamplingStream{};
    layout_ = formatCodeOf(header.channels, header.bitsPerSample);
    mode_ = antiAliasMode == 0 || antiAliasMode == 1 ? antiAliasMode : 2;
    sourceFrames_ = std::max<std::int64_t>(frames, 0);
    if (rate == 0 || newRate == 0) {
        kind_ = Kind::thin;
        return;
    }
    targetFrames_ = sourceFrames_ > 0 ? scaleFloor(sourceFrames_, rate, newRate) : 0;
    step_ = static_cast<double>(rate) / static_cast<double>(newRate);
    exact_ = positionsAreExact(step_, targetFrames_);
    if (rate == newRate) {
        kind_ = Kind::copy;
    } else if (rate > newRate) {
        kind_ = Kind::thin;
    } else {
        kind_ = Kind::raise;
        // The frame before the run, read by the first target frames.
        held_.assign(static_cast<std::size_t>(frameBytes(layout_)), isWide(layout_) ? 0 : 128);
        heldFirst_ = -1;
    }
}

void ResamplingStream::feed(std::span<const std::uint8_t> frames, std::vector<std::uint8_t>& out) {
    const std::int64_t frameSize = frameBytes(layout_);
    const std::int64_t count =
        std::min(static_cast<std::int64_t>(frames.size()) / frameSize, sourceFrames_ - received_);
    if (count <= 0) {
        return;
    }
    const auto taken = frames.first(static_cast<std::size_t>(count * frameSize));
    received_ += count;
    if (kind_ == Kind::copy) {
        out.insert(out.end(), taken.begin(), taken.end());
        next_ = received_;
        return;
    }
    if (received_ == sourceFrames_) {
        std::memcpy(lastFrame_.data(), taken.data() + (count - 1) * frameSize,
                    static_cast<std::size_t>(frameSize));
    }
    if (next_ >= targetFrames_) {
        return;
    }
    held_.insert(held_.end(), taken.begin(), taken.end());
    if (kind_ == Kind::raise && received_ == sourceFrames_) {
        // The frames after the run, read by the last target frames.
        held_.insert(held_.end(), static_cast<std::size_t>(3 * frameSize),
                     isWide(layout_) ? 0 : 128);
    }
    make(out);
    dropReadFrames();
}

// Every target frame but the last as far as the frames held allow, then the last, which is the
// run's last frame, as the whole run's resampling writes it.
void ResamplingStream::make(std::vector<std::uint8_t>& out) {
    const std::int64_t frameSize = frameBytes(layout_);
    const std::int64_t last = targetFrames_ - 1;
    while (next_ < last) {
        const std::int64_t stop = std::min(last, next_ + streamPieceFrames);
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>((stop - next_) * frameSize));
        const std::int64_t made = makePiece(out.data() + at, stop);
        out.resize(at + static_cast<std::size_t>((made - next_) * frameSize));
        next_ = made;
        if (made < stop) {
            break;
        }
    }
    if (received_ < sourceFrames_) {
        return;
    }
    // Positions that drifted to the end of the run before the last target frame leave the
    // whole run's frames there unwritten; here they are silent.
    out.resize(out.size() + static_cast<std::size_t>((last - next_) * frameSize),
               isWide(layout_) ? 0 : 128);
    out.insert(out.end(), lastFrame_.begin(), lastFrame_.begin() + frameSize);
    next_ = targetFrames_;
}

std::int64_t ResamplingStream::makePiece(std::uint8_t* target, std::int64_t stop) {
    const Results results{target, next_};
    const Window window{held_.data(), heldFirst_};
    if (kind_ == Kind::thin) {
        const auto end = static_cast<double>(received_);
        switch (frameBytes(layout_)) {
            case 1:
                return thinPieceAt<1>(results, window, next_, stop, end, exact_, step_, sum_);
            case 2:
                return thinPieceAt<2>(results, window, next_, stop, end, exact_, step_, sum_);
            default:
                return thinPieceAt<4>(results, window, next_, stop, end, exact_, step_, sum_);
        }
    }
    // A target frame reads up to two source frames past floor(p); past the run they are held.
    const std::int64_t kEnd =
        received_ == sourceFrames_ ? std::numeric_limits<std::int64_t>::max() : received_ - 2;
    return withLayout(layout_, [&]<FormatCode code>() {
        return interpolatePiece<code>(mode_, results, window, next_, stop, sourceFrames_, kEnd,
                                      exact_, step_, sum_);
    });
}

// Keeps the source frames from the first one the next target frame reads.
void ResamplingStream::dropReadFrames() {
    const std::int64_t frameSize = frameBytes(layout_);
    const std::int64_t heldFrames = static_cast<std::int64_t>(held_.size()) / frameSize;
    std::int64_t keepFrom = heldFirst_ + heldFrames;
    if (next_ < targetFrames_) {
        const double p = exact_ ? static_cast<double>(next_) * step_ : sum_;
        const auto k = static_cast<std::int64_t>(std::min(p, static_cast<double>(sourceFrames_)));
        keepFrom = std::min(keepFrom, kind_ == Kind::raise ? k - 1 : k);
    }
    const std::int64_t dropped = std::max<std::int64_t>(keepFrom - heldFirst_, 0);
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(dropped * frameSize));
    heldFirst_ += dropped;
}

}  // namespace tessarune
