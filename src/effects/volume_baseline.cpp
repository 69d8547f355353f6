/*
 * Shifts a channel's samples by one constant so that its values centre on 0, taking the constant
 * from the operation's parameter block or deriving it from the channel. Deriving reduces the
 * samples to extremes and a sum, turns these with the first and last values into candidates, and
 * picks one baseline among them. adjustBaseline does this for one channel held whole, while
 * BaselineBlocks gets the range in pieces, gathers the same figures through scan and settles its
 * baselines at the first process call. Both end in subtractChannelBaseline. Scanning has to be
 * finished before samples are rewritten, because the subtraction works in place.
 */
#include "effects/volume_baseline.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <tuple>
#include <type_traits>

#include "effects/parameter_block.h"
#include "effects/volume_params.h"

namespace tessarune {

// The record is one int8 and one int32, 1 + 4 = 5 bytes, and has to fit the fixed-size block.
static_assert(baselineParamsBytes <= std::tuple_size_v<ParameterBlock>);

// The effect reads its settings from the operation's block, so changing this record leaves an
// operation already built as it was.
BaselineParams baselineParams = startupBaselineParams;

void resetBaselineParams() {
    baselineParams = startupBaselineParams;
}

// The fields are written in the order baselineParamsFrom reads them; a change to one needs the
// same change in the other and in baselineParamsBytes.
ParameterBlock toParameters(const BaselineParams& params) {
    return ParameterWriter().int8(params.useExactValue).int32(params.baselineValue).block();
}

BaselineParams baselineParamsFrom(const ParameterBlock& block) {
    ParameterReader reader(block);
    BaselineParams params{};
    params.useExactValue = reader.int8();
    params.baselineValue = reader.int32();
    return params;
}

namespace {

// Whole blocks of frames go through loops that the compiler can vectorize; the frames after the
// last whole block, and layouts those loops do not know, go sample by sample.
constexpr std::int32_t blockFrames = 256;

// A block reads each frame as one word starting at the channel's sample, and for the second
// channel of a stereo frame that word reaches into the next frame: a block is taken only when
// the frame after it is in the range.
std::int32_t wholeBlocks(std::int32_t frames) {
    // Taking one frame off keeps a frame in the range behind the last block: 256 frames give 255 /
    // 256 = 0 blocks, 257 give 1.
    return frames > 0 ? (frames - 1) / blockFrames : 0;
}

// The channel's sample in the low bits of a frame's word (a little-endian host); 8-bit samples
// stay as their stored bytes.
template <typename Sample, typename Word>
Sample sampleOfWord(const std::uint8_t* at) {
    // Copying through memcpy allows a word at an odd address, as the second channel of an 8-bit
    // stereo frame has.
    Word word;
    std::memcpy(&word, at, sizeof word);
    return static_cast<Sample>(word);
}

// The layouts are handed over as empty type_identity objects, and a generic lambda gets the types
// back from its arguments through this alias.
template <typename T>
using TypeOf = typename T::type;

// Calls visit with the Sample and Word types of the channel's layout; false when the words
// cannot be used.
template <typename Visit>
bool visitWordLayout(const ChannelRun& channel, Visit visit) {
    using std::type_identity;
    // On a big-endian host the low bits of the word would not be the channel's sample, so
    // everything goes sample by sample there.
    if constexpr (std::endian::native != std::endian::little) {
        return false;
    } else if (channel.wide && channel.stride == 2) {
        visit(type_identity<std::int16_t>{}, type_identity<std::uint16_t>{});
    } else if (channel.wide && channel.stride == 4) {
        // Stereo frames: the word spans both channels' samples, starting at the one being worked
        // on.
        visit(type_identity<std::int16_t>{}, type_identity<std::uint32_t>{});
    } else if (!channel.wide && channel.stride == 1) {
        visit(type_identity<std::uint8_t>{}, type_identity<std::uint8_t>{});
    } else if (!channel.wide && channel.stride == 2) {
        visit(type_identity<std::uint8_t>{}, type_identity<std::uint16_t>{});
    } else {
        return false;
    }
    return true;
}

// Works on stored samples and takes the bias off once per block, which keeps the inner loop free
// of it. Starting lo and hi at the bias, the stored form of 0, gives extremes that include 0 as
// ChannelLevels requires.
template <typename Sample, typename Word>
void addBlockLevels(const std::uint8_t* first, std::int32_t blocks, ChannelLevels& levels) {
    constexpr int bias = std::is_signed_v<Sample> ? 0 : 128;
    for (std::int32_t b = 0; b < blocks; ++b) {
        const std::uint8_t* words = first + std::ptrdiff_t{b} * blockFrames * sizeof(Word);
        Sample lo = bias;
        Sample hi = bias;
        int sum = 0;  // 256 samples cannot overflow it
        for (int k = 0; k < blockFrames; ++k) {
            const Sample x = sampleOfWord<Sample, Word>(words + k * sizeof(Word));
            lo = std::min(lo, x);
            hi = std::max(hi, x);
            sum += x;
        }
        levels.lo = std::min(levels.lo, lo - bias);
        levels.hi = std::max(levels.hi, hi - bias);
        // Each of the 256 samples carried the bias, so 8-bit blocks lose 128 * 256 = 32768: a
        // block of stored 130s sums to 33280 and adds 512, which is 256 times the value 2.
        levels.sum += sum - bias * blockFrames;
    }
}

// Takes the frames from index from to the end, adding to the same totals as the blocks; with from
// at 0 it does the whole channel.
void addFrameLevels(const ChannelRun& channel, std::int32_t from, ChannelLevels& levels) {
    for (std::int32_t i = from; i < channel.frames; ++i) {
        const int v = channel.load(i);
        levels.lo = std::min(levels.lo, v);
        levels.hi = std::max(levels.hi, v);
        levels.sum += v;
    }
}

// Clamping to [low, high] first keeps x - baseline within the sample type, so the subtraction
// may wrap in the type's width; the word's other bits are written back as they were.
template <typename Sample, typename Word>
void subtractInBlocks(std::uint8_t* first, std::int32_t blocks, int baseline) {
    using Bits = std::make_unsigned_t<Sample>;
    constexpr int bottom = std::is_signed_v<Sample> ? -32768 : 0;
    constexpr int top = std::is_signed_v<Sample> ? 32767 : 255;
    constexpr Word otherBits =
        static_cast<Word>(~static_cast<Word>(std::numeric_limits<Bits>::max()));
    // With a 16-bit baseline of 1000, low becomes -31768, so a sample of -32000 is raised to it
    // and ends at -32768 instead of wrapping. The casts lose nothing because boundedBaseline has
    // limited the baseline: at 65535 both bounds are 32767. Stored 8-bit samples need no bias
    // handling, since a difference leaves it in place.
    const Sample low = static_cast<Sample>(std::max(bottom, bottom + baseline));
    const Sample high = static_cast<Sample>(std::min(top, top + baseline));
    const Bits shift = static_cast<Bits>(baseline);
    for (std::int32_t b = 0; b < blocks; ++b) {
        std::uint8_t* words = first + std::ptrdiff_t{b} * blockFrames * sizeof(Word);
        for (int k = 0; k < blockFrames; ++k) {
            std::uint8_t* at = words + k * sizeof(Word);
            Word word;
            std::memcpy(&word, at, sizeof word);
            const Sample x = std::clamp(static_cast<Sample>(word), low, high);
            const Bits y = static_cast<Bits>(static_cast<Bits>(x) - shift);
            // In stereo the other bits hold a sample of the other channel, possibly one of the
            // next frame, which has to survive this write.
            word = static_cast<Word>((word & otherBits) | y);
            std::memcpy(at, &word, sizeof word);
        }
    }
}

// The bounded baseline keeps the int difference from overflowing before storeClamped saturates it.
void subtractFromFrames(const ChannelRun& channel, std::int32_t from, int baseline) {
    for (std::int32_t i = from; i < channel.frames; ++i) {
        channel.storeClamped(i, channel.load(i) - baseline);
    }
}

// Among channel values a baseline beyond the width of the range saturates every result just
// as the range's width does, so it can be bounded before int arithmetic.
int boundedBaseline(std::int32_t baseline, bool wide) {
    // The width is the distance between the ends of the range: 32767 - 65535 is already -32768, so
    // a larger baseline could not change a result.
    const std::int32_t width = wide ? 65535 : 255;
    return std::clamp(baseline, -width, width);
}

void subtractBaseline(const ChannelRun& channel, int baseline) {
    std::int32_t from = 0;
    visitWordLayout(channel, [&](auto sample, auto word) {
        const std::int32_t blocks = wholeBlocks(channel.frames);
        subtractInBlocks<TypeOf<decltype(sample)>, TypeOf<decltype(word)>>(channel.first, blocks,
                                                                           baseline);
        // Frames done in blocks must not be subtracted twice. For 1000 frames there are 3 blocks,
        // and the loop below starts at 768; when the layout is not taken, from stays 0.
        from = blocks * blockFrames;
    });
    subtractFromFrames(channel, from, baseline);
}

// Counts the other candidates equal to this one; the 1 taken off is the candidate itself.
int agreementsOf(std::span<const std::int32_t> candidates, std::size_t index) {
    return static_cast<int>(std::count(candidates.begin(), candidates.end(), candidates[index])) -
           1;
}

}  // namespace

// The sums are whole numbers, so the split between blocks and single frames does not affect the
// result.
ChannelLevels channelLevels(const ChannelRun& channel) {
    ChannelLevels levels;
    std::int32_t from = 0;
    visitWordLayout(channel, [&](auto sample, auto word) {
        const std::int32_t blocks = wholeBlocks(channel.frames);
        addBlockLevels<TypeOf<decltype(sample)>, TypeOf<decltype(word)>>(channel.first, blocks,
                                                                         levels);
        from = blocks * blockFrames;
    });
    addFrameLevels(channel, from, levels);
    return levels;
}

// The span must not be empty, as the mean divides by its size.
std::int32_t baselineFromCandidates(std::span<const std::int32_t> candidates) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (agreementsOf(candidates, i) >= 2) {
            return candidates[i];
        }
    }
    // Looks for two separate pairs: 3, 3, 7, 7 gives (3 + 7) / 2 = 5. A single pair is not enough,
    // so 3, 3, 7, 9 falls through to the mean, 22 / 4 = 5.
    const std::int32_t* pairValue = nullptr;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (agreementsOf(candidates, i) != 1) {
            continue;
        }
        if (pairValue == nullptr) {
            pairValue = &candidates[i];
        } else if (candidates[i] != *pairValue) {
            return static_cast<std::int32_t>((std::int64_t{*pairValue} + candidates[i]) / 2);
        }
    }
    std::int64_t sum = 0;
    for (const std::int32_t candidate : candidates) {
        sum += candidate;
    }
    // The size is cast to a signed type because an unsigned divisor would turn a negative sum into
    // a huge positive one.
    return static_cast<std::int32_t>(sum / static_cast<std::int64_t>(candidates.size()));
}

std::int32_t baselineFromLevels(int first, int last, const ChannelLevels& levels,
                                std::int64_t frames, bool wide) {
    // A loud edge says little about the centre: a first value of 5000 in a 16-bit channel is left
    // out, while 10 counts. With first 10, last 12, extremes -480 and 500 and a mean of 10, the
    // value 10 occurs three times and is chosen.
    const int quiet = wide ? 1024 : 4;
    const auto isQuiet = [quiet](int v) { return v >= -quiet && v <= quiet; };
    std::array<std::int32_t, 4> candidates{};
    std::size_t count = 0;
    if (isQuiet(first)) {
        candidates[count++] = first;
    }
    if (isQuiet(last)) {
        candidates[count++] = last;
    }
    // The middle and the mean are added whatever the edges are, so there are at least two
    // candidates.
    candidates[count++] = (levels.lo + levels.hi) / 2;
    candidates[count++] = static_cast<std::int32_t>(levels.sum / frames);
    return baselineFromCandidates(std::span(candidates.data(), count));
}

// Default levels, all 0, change nothing when combined, since extremes are taken from 0; a running
// total can start from them.
ChannelLevels combinedLevels(const ChannelLevels& a, const ChannelLevels& b) {
    return {std::min(a.lo, b.lo), std::max(a.hi, b.hi), a.sum + b.sum};
}

// The check comes before loading the first and last values and dividing by the frame count,
// neither of which works without frames.
std::int32_t automaticBaseline(const ChannelRun& channel) {
    if (channel.frames <= 0) {
        return 0;
    }
    return baselineFromLevels(channel.load(0), channel.load(channel.frames - 1),
                              channelLevels(channel), channel.frames, channel.wide);
}

void subtractChannelBaseline(const ChannelRun& channel, std::int32_t baseline) {
    // A baseline of 0 would change no value, so the samples are not touched.
    if (channel.frames <= 0 || baseline == 0) {
        return;
    }
    subtractBaseline(channel, boundedBaseline(baseline, channel.wide));
}

void adjustBaseline(const ChannelRun& channel, const EditOperation& operation) {
    if (channel.frames <= 0) {
        return;
    }
    const BaselineParams params = baselineParamsFrom(operation.params);
    // The automatic baseline is an argument, so the whole channel is scanned before the first
    // sample is rewritten.
    subtractChannelBaseline(channel, params.useExactValue != 0 ? params.baselineValue
                                                               : automaticBaseline(channel));
}

namespace {

// What the first pass finds of a channel: its first and last values and its levels.
struct ChannelScan {
    int first = 0;
    int last = 0;
    ChannelLevels levels;
};

// Pieces are to be scanned in the range's order, all of them before the first process call, and
// together they must cover exactly rangeFrames frames, because the mean is taken over that number.
class BaselineBlocks final : public BlockEffect {
public:
    BaselineBlocks(const WavHeader& header, const BaselineParams& params, std::int64_t rangeFrames)
        : header_(header),
          channels_(header.channels == 2 ? 2 : 1),
          found_(params.useExactValue == 0),
          rangeFrames_(rangeFrames) {
        // An exact value serves both channels at once; when the baselines are to be found,
        // findBaselines replaces these entries.
        baselines_.fill(params.baselineValue);
    }

    bool needsFirstPass() const override { return found_; }

    void scan(std::span<const std::uint8_t> frames) override {
        const std::int32_t count = framesIn(frames);
        // An empty piece has no first or last value to load and must not count as the first piece.
        if (count == 0) {
            return;
        }
        // The run only reads: its pointer is not const because effects also write through it.
        auto* first = const_cast<std::uint8_t*>(frames.data());
        for (int channel = 0; channel < channels_; ++channel) {
            const ChannelRun run = channelRunOf(first, count, header_, channel);
            ChannelScan& scan = scans_[static_cast<std::size_t>(channel)];
            // scanned_ is still 0 only for the first piece with frames, whose first value is the
            // range's; last is overwritten by each later piece.
            if (scanned_ == 0) {
                scan.first = run.load(0);
            }
            scan.last = run.load(count - 1);
            scan.levels = combinedLevels(scan.levels, channelLevels(run));
        }
        scanned_ += count;
    }

    void process(std::span<std::uint8_t> frames) override {
        // Found once and then kept, so every piece is shifted by the same amount and no step
        // appears between pieces.
        if (found_ && !baselinesFound_) {
            findBaselines();
        }
        const std::int32_t count = framesIn(frames);
        for (int channel = 0; channel < channels_; ++channel) {
            subtractChannelBaseline(channelRunOf(frames.data(), count, header_, channel),
                                    baselines_[static_cast<std::size_t>(channel)]);
        }
    }

private:
    std::int32_t framesIn(std::span<const std::uint8_t> frames) const {
        // Division drops an incomplete frame at the end of the span.
        return static_cast<std::int32_t>(frames.size() / header_.blockAlign);
    }

    void findBaselines() {
        baselinesFound_ = true;
        for (int channel = 0; channel < channels_; ++channel) {
            const ChannelScan& scan = scans_[static_cast<std::size_t>(channel)];
            baselines_[static_cast<std::size_t>(channel)] =
                rangeFrames_ <= 0 ? 0
                                  : baselineFromLevels(scan.first, scan.last, scan.levels,
                                                       rangeFrames_, header_.bitsPerSample == 16);
        }
    }

    WavHeader header_;
    int channels_;
    // True when the baselines come from the channels themselves; baselinesFound_ tells whether
    // that has been done.
    bool found_;
    std::int64_t rangeFrames_;
    std::array<ChannelScan, 2> scans_{};
    std::int64_t scanned_ = 0;
    bool baselinesFound_ = false;
    std::array<std::int32_t, 2> baselines_{};
};

}  // namespace

std::unique_ptr<BlockEffect> baselineBlocks(const WavHeader& header, const ParameterBlock& params,
                                            const ParameterBlock& /*params2*/,
                                            std::int64_t rangeFrames) {
    return std::make_unique<BaselineBlocks>(header, baselineParamsFrom(params), rangeFrames);
}

}  // namespace tessarune
