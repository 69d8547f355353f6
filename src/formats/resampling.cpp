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

#include "formats/interpolation_batch.h"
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

// A whole run is fed to its stream in slices of about this many target frames, the running
// work asked after each.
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
    // Bound by memory speed, the copy pays for the window's offset and the loop's count unless
    // the loop is unrolled.
#pragma GCC unroll 8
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

// Produces target frames from i on while i < m, p < n and floor(p) < kEnd, from the source
// frames floor(p) - 1 ... floor(p) + 2 of the window; returns the next target frame.
template <FormatCode layout, int mode, class Positions>
std::int64_t interpolateFramesOneByOne(Results results, Window window, std::int64_t i,
                                       std::int64_t m, std::int64_t n, std::int64_t kEnd,
                                       Positions& positions) {
    constexpr bool wide = isWide(layout);
    constexpr int channels = isStereo(layout) ? 2 : 1;
    constexpr int limit = wide ? 32767 : 127;
    const auto end = static_cast<double>(n);
    for (; i < m; ++i) {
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
    return i;
}

// The same a batch of target frames at a time: their positions and windows gathered in order,
// the line or the parabolas computed for the batch's samples together, then the frames
// written. A batch reads all its source frames before it writes, which the callers allow.
template <FormatCode layout, int mode, class Positions>
std::int64_t interpolateFrames(Results results, Window window, std::int64_t i, std::int64_t m,
                               std::int64_t n, std::int64_t kEnd, Positions& positions) {
    if constexpr (mode == 0) {
        // The nearer sample needs no arithmetic worth batching.
        return interpolateFramesOneByOne<layout, mode>(results, window, i, m, n, kEnd, positions);
    } else {
        constexpr bool wide = isWide(layout);
        constexpr int channels = isStereo(layout) ? 2 : 1;
        constexpr int limit = wide ? 32767 : 127;
        constexpr std::int64_t batchFrames = interpolationBatchSamples / channels;
        const auto end = static_cast<double>(n);
        InterpolationBatch batch;
        bool stopped = false;
        while (i < m && !stopped) {
            const std::int64_t batchEnd = std::min(m, i + batchFrames);
            int samples = 0;
            std::int64_t j = i;
            for (; j < batchEnd; ++j) {
                const double p = positions.at(j);
                if (!(p < end)) {
                    stopped = true;
                    break;
                }
                const auto k = static_cast<std::int64_t>(p);
                if (k >= kEnd) {
                    stopped = true;
                    break;
                }
                const double fraction = p - static_cast<double>(k);
                const std::uint8_t* frames =
                    window.base + (k - 1 - window.first) * frameBytes(layout);
                for (int c = 0; c < channels; ++c, ++samples) {
                    const auto u = static_cast<std::size_t>(samples);
                    batch.s0[u] = sampleValueAt<wide>(frames, c);
                    batch.s1[u] = sampleValueAt<wide>(frames, channels + c);
                    batch.s2[u] = sampleValueAt<wide>(frames, 2 * channels + c);
                    batch.s3[u] = sampleValueAt<wide>(frames, 3 * channels + c);
                    batch.fraction[u] = fraction;
                }
                positions.advance();
            }
            if constexpr (mode == 1) {
                interpolateLines(batch, samples);
            } else {
                interpolateParabolas(batch, samples);
            }
            std::uint8_t* target = results.base + (i - results.first) * frameBytes(layout);
            for (int u = 0; u < samples; ++u) {
                storeSampleValue<wide>(target, u,
                                       std::clamp(batch.value[static_cast<std::size_t>(u)],
                                                  -limit, limit));
            }
            i = j;
        }
        return i;
    }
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
    // that they alias no frames and vectorises the phases.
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

// Raising in place, the source moved to the end of the result: source frames [0, safe) are
// never overwritten before their last reading. Frame j, moved to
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

// Raising by exactly 2 or 4, where every position is known without the additions: the target
// frames of whole source frames by phases, the few others one by one.
template <FormatCode layout, int mode, int q>
std::int64_t interpolatePhasedPiece(Results results, Window window, std::int64_t i,
                                    std::int64_t stop, std::int64_t n, std::int64_t kEnd) {
    constexpr std::ptrdiff_t frameSize = frameBytes(layout);
    MultipliedPositions positions{1.0 / q};
    const std::int64_t aligned = std::min(stop, (i + q - 1) / q * q);
    i = interpolateFrames<layout, mode>(results, window, i, aligned, n, kEnd, positions);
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
    return interpolateFrames<layout, mode>(results, window, i, stop, n, kEnd, positions);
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
        return interpolateFrames<layout, mode>(results, window, i, stop, n, kEnd, positions);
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

// A whole run fed to its stream in slices of about pieceFrames target frames, each target
// frame written at its place in the result, the running work asked after every slice.
class SlicedRun {
  public:
    SlicedRun(const WavHeader& header, std::uint32_t newRate, std::int64_t frames,
              std::uint8_t* result)
        : frameSize_(frameBytes(formatCodeOf(header.channels, header.bitsPerSample))),
          sliceFrames_(sliceFramesOf(static_cast<double>(header.sampleRate) / newRate, frames)),
          result_(result),
          meter_((frames + sliceFrames_ - 1) / sliceFrames_ + 1, 1) {
        stream_.begin(header, newRate, frames);
    }

    // The next `count` frames of the run; false when the work is to stop.
    bool feed(const std::uint8_t* frames, std::int64_t count) {
        for (std::int64_t at = 0; at < count; at += sliceFrames_) {
            const std::int64_t slice = std::min(sliceFrames_, count - at);
            stream_.feed({frames + at * frameSize_, static_cast<std::size_t>(slice * frameSize_)},
                         result_);
            if (!meter_.advance(1)) {
                return false;
            }
        }
        return true;
    }

  private:
    static std::int64_t sliceFramesOf(double step, std::int64_t frames) {
        const double slice = std::floor(static_cast<double>(pieceFrames) * step);
        return slice >= static_cast<double>(frames)
                   ? std::max<std::int64_t>(frames, 1)
                   : std::max(static_cast<std::int64_t>(slice), std::int64_t{1});
    }

    ResamplingStream stream_;
    std::int64_t frameSize_;
    std::int64_t sliceFrames_;
    std::uint8_t* result_;
    WorkMeter meter_;
};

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
    const std::int64_t frameSize = frameBytes(formatCodeOf(header.channels, header.bitsPerSample));
    std::uint8_t* run = buffer + std::int64_t{startFrame} * frameSize;
    const double step = static_cast<double>(rate) / static_cast<double>(newRate);
    const auto bytes = [frameSize](std::int64_t count) {
        return static_cast<std::size_t>(count * frameSize);
    };
    SlicedRun slices(header, newRate, n, run);
    if (rate > newRate) {
        // Target frame i reads source frame floor(p) >= i, which nothing has overwritten yet.
        return !slices.feed(run, n);
    }
    // Raising: the source moves to the end of the m-frame region and the result is written
    // from the front. Near the end the writing overtakes source frames still to be read; those
    // (from frame `safe` on, all of them when the rates are close) are fed from a copy instead.
    const double drift = positionsAreExact(step, m)
                             ? 0.0
                             : static_cast<double>(m) * (static_cast<double>(n) + 1.0) * 0x1p-52;
    const std::int64_t moved = m - n;
    const std::int64_t safe = safeFrames(n, moved, step, drift);
    try {
        SideCopy rest(bytes(n - safe));
        std::memcpy(rest.data(), run + safe * frameSize, bytes(n - safe));
        std::memmove(run + moved * frameSize, run, bytes(safe));
        return !slices.feed(run + moved * frameSize, safe) || !slices.feed(rest.data(), n - safe);
    } catch (const std::bad_alloc&) {
        return true;
    }
}

bool resampleInto(std::uint8_t* target, const std::uint8_t* source, const WavHeader& header,
                  std::uint32_t newRate, std::int32_t frames) {
    const std::uint32_t rate = header.sampleRate;
    const std::int64_t frameSize = frameBytes(formatCodeOf(header.channels, header.bitsPerSample));
    if (frames <= 0 || rate == 0 || newRate == 0) {
        return false;
    }
    const auto sourceBytes = static_cast<std::size_t>(frames * frameSize);
    if (rate == newRate) {
        std::memcpy(target, source, sourceBytes);
        return false;
    }
    const std::int64_t m = scaleFloor(frames, rate, newRate);
    if (m <= 0) {
        return false;
    }
    SlicedRun slices(header, newRate, frames, target);
    return !slices.feed(source, frames);
}

void ResamplingStream::begin(const WavHeader& header, std::uint32_t newRate, std::int64_t frames) {
    const std::uint32_t rate = header.sampleRate;
    *this = ResamplingStream{};
    layout_ = formatCodeOf(header.channels, header.bitsPerSample);
    mode_ = antiAliasMode == 0 || antiAliasMode == 1 ? antiAliasMode : 2;
    sourceFrames_ = std::max<std::int64_t>(frames, 0);
    // The frames before the run, read by the first target frames.
    tail_.fill(silence());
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
    }
}

void ResamplingStream::feed(std::span<const std::uint8_t> frames, std::vector<std::uint8_t>& out) {
    take(frames, Output{&out, nullptr});
}

void ResamplingStream::feed(std::span<const std::uint8_t> frames, std::uint8_t* result) {
    take(frames, Output{nullptr, result});
}

void ResamplingStream::take(std::span<const std::uint8_t> frames, Output output) {
    const std::int64_t frameSize = frameBytes(layout_);
    const std::int64_t count =
        std::min(static_cast<std::int64_t>(frames.size()) / frameSize, sourceFrames_ - received_);
    if (count <= 0) {
        return;
    }
    const std::uint8_t* data = frames.data();
    const std::int64_t first = received_;
    received_ += count;
    const auto bytes = static_cast<std::size_t>(count * frameSize);
    if (kind_ == Kind::copy) {
        if (output.appended != nullptr) {
            output.appended->insert(output.appended->end(), data, data + bytes);
        } else {
            std::memmove(output.result + first * frameSize, data, bytes);
        }
        next_ = received_;
        return;
    }
    const bool ends = received_ == sourceFrames_;
    if (ends) {
        std::memcpy(lastFrame_.data(), data + (count - 1) * frameSize,
                    static_cast<std::size_t>(frameSize));
    }
    if (next_ >= targetFrames_) {
        return;
    }
    if (kind_ == Kind::thin) {
        make(data, first, 0, output);
    } else {
        raiseFrom(data, first, count, output);
    }
    if (ends) {
        finish(output);
    }
}

// A target frame reads the source frames floor(p) - 1 ... floor(p) + 2. Those whose window
// reaches back before `first` read the three frames kept from before and the first of these;
// those whose window lies inside these read them where they are; after the run's last frame,
// those whose window reaches past it read the last three and silence.
void ResamplingStream::raiseFrom(const std::uint8_t* frames, std::int64_t first, std::int64_t count,
                                 Output output) {
    const std::int64_t frameSize = frameBytes(layout_);
    const auto bytes = [frameSize](std::int64_t n) {
        return static_cast<std::size_t>(n * frameSize);
    };
    constexpr std::int64_t unbounded = std::numeric_limits<std::int64_t>::max();
    const std::int64_t head = std::min<std::int64_t>(count, 3);
    const bool ends = received_ == sourceFrames_;
    std::array<std::uint8_t, 9 * 4> edge;
    std::memcpy(edge.data(), tail_.data(), bytes(3));
    std::memcpy(edge.data() + bytes(3), frames, bytes(head));
    // Kept before any target frame is written: in place, one may land on them.
    std::memcpy(tail_.data(), count >= 3 ? frames + bytes(count - 3) : edge.data() + bytes(head),
                bytes(3));
    if (ends && head == count) {
        std::memset(edge.data() + bytes(3 + head), silence(), bytes(3));
        make(edge.data(), first - 3, unbounded, output);
        return;
    }
    make(edge.data(), first - 3, first + head - 2, output);
    if (head == count) {
        return;
    }
    make(frames, first, received_ - 2, output);
    if (ends) {
        std::memcpy(edge.data(), tail_.data(), bytes(3));
        std::memset(edge.data() + bytes(3), silence(), bytes(3));
        make(edge.data(), received_ - 3, unbounded, output);
    }
}

// Every target frame but the last whose source frames the window holds. Appended output grows
// in pieces.
void ResamplingStream::make(const std::uint8_t* window, std::int64_t windowFirst, std::int64_t kEnd,
                            Output output) {
    const std::int64_t frameSize = frameBytes(layout_);
    const std::int64_t last = targetFrames_ - 1;
    if (output.appended == nullptr) {
        if (next_ < last) {
            next_ = makePiece(output.result, 0, window, windowFirst, last, kEnd);
        }
        return;
    }
    std::vector<std::uint8_t>& out = *output.appended;
    while (next_ < last) {
        const std::int64_t stop = std::min(last, next_ + streamPieceFrames);
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>((stop - next_) * frameSize));
        const std::int64_t made =
            makePiece(out.data() + at, next_, window, windowFirst, stop, kEnd);
        out.resize(at + static_cast<std::size_t>((made - next_) * frameSize));
        next_ = made;
        if (made < stop) {
            break;
        }
    }
}

std::int64_t ResamplingStream::makePiece(std::uint8_t* target, std::int64_t targetFirst,
                                         const std::uint8_t* window, std::int64_t windowFirst,
                                         std::int64_t stop, std::int64_t kEnd) {
    const Results results{target, targetFirst};
    const Window frames{window, windowFirst};
    if (kind_ == Kind::thin) {
        const auto end = static_cast<double>(received_);
        switch (frameBytes(layout_)) {
            case 1:
                return thinPieceAt<1>(results, frames, next_, stop, end, exact_, step_, sum_);
            case 2:
                return thinPieceAt<2>(results, frames, next_, stop, end, exact_, step_, sum_);
            default:
                return thinPieceAt<4>(results, frames, next_, stop, end, exact_, step_, sum_);
        }
    }
    return withLayout(layout_, [&]<FormatCode code>() {
        return interpolatePiece<code>(mode_, results, frames, next_, stop, sourceFrames_, kEnd,
                                      exact_, step_, sum_);
    });
}

// After the run's last frame: positions that drifted to the end of the run before the last
// target frame leave the frames there silent, and the last target frame is the run's last.
void ResamplingStream::finish(Output output) {
    const std::int64_t frameSize = frameBytes(layout_);
    const std::int64_t last = targetFrames_ - 1;
    const auto gap = static_cast<std::size_t>((last - next_) * frameSize);
    if (output.appended != nullptr) {
        output.appended->resize(output.appended->size() + gap, silence());
        output.appended->insert(output.appended->end(), lastFrame_.begin(),
                                lastFrame_.begin() + frameSize);
    } else {
        std::memset(output.result + next_ * frameSize, silence(), gap);
        std::memcpy(output.result + last * frameSize, lastFrame_.data(),
                    static_cast<std::size_t>(frameSize));
    }
    next_ = targetFrames_;
}

}  // namespace tessarune
