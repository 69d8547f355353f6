/*
 * Pushes a run of PCM frames through the rate, bit depth and channel steps one block at a time.
 * begin resets everything and fixes the format codes. Where needsFirstPass says so, the whole
 * input goes through scan, which only gathers peak_; the first feed, or finish if none came, then
 * turns that peak into the one scale_ used for every block. Both passes cut their input into whole
 * frames with takeWholeFrames and have a resampler of their own, but share the work buffers
 * resampled_ and middle_. finish makes up missing frames and reports whether the counts agreed.
 */
#include "formats/streamed_conversion.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "formats/sample_conversion.h"

namespace tessarune {

namespace {

bool isPcmLayout(const WavHeader& header) {
    return isPackedLayout(header) && header.sampleRate != 0;
}

// The bounds the whole run's conversion holds to: a header whose byteRate fits, and a largest
// step that fits in one block.
bool fitsWholeConversion(const WavHeader& to, std::int64_t frames, std::int64_t resultFrames,
                         std::int64_t largestFrameBytes) {
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    // sampleRate is widened before it is multiplied, so the product cannot wrap in 32 bits. With
    // 4-byte frames, 600,000,000 result frames would need 2,400,000,000 bytes, past the limit of
    // 2,147,483,647, and are refused.
    return std::int64_t{to.sampleRate} * to.blockAlign <= limit && frames <= limit &&
           resultFrames * largestFrameBytes <= limit;
}

// Passes the whole frames of `input` to `take`, a frame split between two inputs joined first;
// keeps the partial frame at the end in `partial`.
template <class Take>
void takeWholeFrames(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& partial,
                     std::size_t frameSize, Take take) {
    // With 4-byte frames, an input of 6 bytes passes on 4 and keeps 2. A following input of 5
    // gives 2 bytes to complete that frame, which is passed on alone, and its last 3 become the
    // new partial.
    if (!partial.empty()) {
        const std::size_t wanted = std::min(frameSize - partial.size(), input.size());
        partial.insert(partial.end(), input.begin(), input.begin() + wanted);
        input = input.subspan(wanted);
        if (partial.size() < frameSize) {
            return;
        }
        take(std::span<const std::uint8_t>(partial));
        // Only cleared after take returns, because the span handed to take looks into this vector.
        partial.clear();
    }
    const std::size_t whole = input.size() / frameSize * frameSize;
    if (whole > 0) {
        take(input.first(whole));
    }
    partial.assign(input.begin() + static_cast<std::ptrdiff_t>(whole), input.end());
}

// Appends room for `bytes` to out and returns where it starts.
std::uint8_t* grow(std::vector<std::uint8_t>& out, std::size_t bytes) {
    // The old size is kept rather than a pointer, since resize may move the storage. For the same
    // reason the returned pointer holds only until out next grows.
    const std::size_t at = out.size();
    out.resize(at + bytes);
    return out.data() + at;
}

}  // namespace

bool StreamedConversion::begin(const WavHeader& from, const WavHeader& to, std::int64_t frames) {
    *this = StreamedConversion{};
    if (!isPcmLayout(from) || !isPcmLayout(to) || frames < 0) {
        return false;
    }
    fromCode_ = formatCodeOf(from.channels, from.bitsPerSample);
    toCode_ = formatCodeOf(to.channels, to.bitsPerSample);
    // From 16-bit stereo to 8-bit mono the middle format is 8-bit stereo: the new depth with the
    // old channels.
    middleCode_ = afterBitDepth(fromCode_, toCode_);
    options_ = mixOptions;
    frames_ = frames;
    resampling_.begin(from, to.sampleRate, frames);
    // A second stream with the same settings, so that the first pass leaves the state of the
    // feeding stream untouched.
    scanning_.begin(from, to.sampleRate, frames);
    // The peak starts at the limit and scanning can only raise it, so a quiet run, or one never
    // scanned, gives startFeeding exactly the limit.
    peak_ = isWide(middleCode_) ? channelLimit<true> : channelLimit<false>;
    const std::int64_t largest =
        std::max({frameBytes(fromCode_), frameBytes(middleCode_), frameBytes(toCode_)});
    // outputFrames asks resampling_, so this check has to come after its begin.
    return fitsWholeConversion(to, frames, outputFrames(), largest);
}

bool StreamedConversion::needsFirstPass() const {
    const MixMode mode = options_.stereoToMonoMode;
    return isStereo(fromCode_) && !isStereo(toCode_) &&
           (mode == mixSmart || mode == mixVolumeTweak);
}

void StreamedConversion::scan(std::span<const std::uint8_t> input) {
    // Callers may scan without asking needsFirstPass. Once feeding has begun the scale is fixed,
    // so later blocks are ignored.
    if (!needsFirstPass() || feeding_) {
        return;
    }
    takeWholeFrames(input, scanPartial_, static_cast<std::size_t>(frameBytes(fromCode_)),
                    [this](std::span<const std::uint8_t> frames) { scanFrames(frames); });
}

// The peak of the sums as the channel step will see them: resampled, at the new bit depth.
void StreamedConversion::scanFrames(std::span<const std::uint8_t> frames) {
    // Counts input frames, before the resampler changes their number, because startFeeding
    // compares the total with frames_.
    scanned_ += static_cast<std::int64_t>(frames.size()) / frameBytes(fromCode_);
    std::span<const std::uint8_t> resampled = frames;
    if (!scanning_.passesThrough()) {
        resampled_.clear();
        scanning_.feed(frames, resampled_);
        resampled = resampled_;
    }
    const auto count = static_cast<std::int32_t>(resampled.size() / frameBytes(fromCode_));
    const std::uint8_t* stereo = resampled.data();
    if (middleCode_ != fromCode_) {
        middle_.resize(static_cast<std::size_t>(count) * frameBytes(middleCode_));
        // A conversion code packs two format codes, source + 4 * target: source 1 and target 2
        // give 9.
        convertFrames(middle_.data(), resampled.data(), count,
                      static_cast<ConversionCode>(fromCode_ + 4 * middleCode_), options_);
        stereo = middle_.data();
    }
    const MixMode mode = options_.stereoToMonoMode;
    // The channels are interleaved, so the second starts one sample in: two bytes at 16 bits, one
    // at 8.
    const int peak = isWide(middleCode_) ? scanPeak16(stereo, stereo + 2, count, 2, mode)
                                         : scanPeak8(stereo, stereo + 1, count, 2, mode);
    peak_ = std::max(peak_, peak);
}

// The channel step's scale, from the first pass or, for the modes that need none, as a scan
// sets it. It is carried here, never through the editor's global mixScale.
void StreamedConversion::startFeeding() {
    feeding_ = true;
    // An incomplete first pass does not stop the conversion. It goes on with the peak found so
    // far, and finish returns false.
    if (needsFirstPass() && (scanned_ != frames_ || !scanPartial_.empty())) {
        faulty_ = true;
    }
    // Wider than needsFirstPass: every mix mode gets its scale here, those without a scan from the
    // starting peak_.
    if (isStereo(middleCode_) && !isStereo(toCode_)) {
        const int limit = isWide(middleCode_) ? channelLimit<true> : channelLimit<false>;
        scale_ = scaleForPeak(peak_, options_.stereoToMonoMode, limit);
    }
}

void StreamedConversion::feed(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out) {
    if (!feeding_) {
        startFeeding();
    }
    takeWholeFrames(input, partial_, static_cast<std::size_t>(frameBytes(fromCode_)),
                    [&](std::span<const std::uint8_t> frames) { feedFrames(frames, out); });
}

void StreamedConversion::feedFrames(std::span<const std::uint8_t> frames,
                                    std::vector<std::uint8_t>& out) {
    const std::int64_t count = static_cast<std::int64_t>(frames.size()) / frameBytes(fromCode_);
    // Frames beyond the promised number are dropped but still counted. With frames_ at 100 and
    // fed_ at 90, a block of 20 converts 10 and leaves fed_ at 110, which finish sees as a
    // mismatch.
    const std::int64_t taken = std::min(count, frames_ - fed_);
    fed_ += count;
    if (taken <= 0) {
        return;
    }
    frames = frames.first(static_cast<std::size_t>(taken * frameBytes(fromCode_)));
    if (resampling_.passesThrough()) {
        convertLayout(frames, out);
        return;
    }
    resampled_.clear();
    resampling_.feed(frames, resampled_);
    convertLayout(resampled_, out);
}

// The bit depth first, then the channels, as the whole run's steps go.
void StreamedConversion::convertLayout(std::span<const std::uint8_t> frames,
                                       std::vector<std::uint8_t>& out) {
    const auto count = static_cast<std::int32_t>(frames.size() / frameBytes(fromCode_));
    const std::size_t resultBytes = static_cast<std::size_t>(count) * frameBytes(toCode_);
    // A block can resample to no frames at all, for instance a single joined frame when the rate
    // goes down.
    if (count == 0) {
        return;
    }
    if (fromCode_ == toCode_) {
        out.insert(out.end(), frames.begin(), frames.end());
        return;
    }
    const std::uint8_t* source = frames.data();
    if (middleCode_ != fromCode_) {
        std::uint8_t* target = nullptr;
        // When only the depth changes, the result goes straight into out. Otherwise the channel
        // step still has to read it, so it goes to middle_: 1000 frames of 16-bit stereo to 8-bit
        // mono take 4000 bytes in, 2000 in middle_ and 1000 in out.
        if (middleCode_ == toCode_) {
            target = grow(out, resultBytes);
        } else {
            middle_.resize(static_cast<std::size_t>(count) * frameBytes(middleCode_));
            target = middle_.data();
        }
        convertFrames(target, source, count,
                      static_cast<ConversionCode>(fromCode_ + 4 * middleCode_), options_);
        source = target;
    }
    if (middleCode_ != toCode_) {
        convertFramesAtScale(grow(out, resultBytes), source, count,
                             static_cast<ConversionCode>(middleCode_ + 4 * toCode_), options_,
                             scale_);
    }
}

bool StreamedConversion::finish(std::vector<std::uint8_t>& out) {
    // A run that was never fed still needs its scale, for the silence below, and the check of its
    // first pass.
    if (!feeding_) {
        startFeeding();
    }
    // Settled before feedSilence, which brings fed_ up to frames_ and would make a short input
    // look complete.
    const bool complete = fed_ == frames_ && partial_.empty();
    if (fed_ < frames_) {
        feedSilence(out);
    }
    return complete && !faulty_;
}

// Silence for the frames that never came, so that the result still has its length.
void StreamedConversion::feedSilence(std::vector<std::uint8_t>& out) {
    constexpr std::int64_t silenceFrames = 4096;
    const std::int64_t frameSize = frameBytes(fromCode_);
    // Unsigned 8-bit samples rest at 128, 16-bit ones at zero.
    const std::vector<std::uint8_t> silence(static_cast<std::size_t>(silenceFrames * frameSize),
                                            isWide(fromCode_) ? 0 : 128);
    // feedFrames advances fed_, which ends the loop: 10,000 missing frames go as 4096, 4096 and
    // 1808.
    while (fed_ < frames_) {
        const std::int64_t count = std::min(silenceFrames, frames_ - fed_);
        feedFrames(std::span(silence).first(static_cast<std::size_t>(count * frameSize)), out);
    }
}

}  // namespace tessarune
