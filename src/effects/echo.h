// Echo: delayed, quieter copies of a range's own sound added to it. The repeats die away
// geometrically (gains v, v^2, v^3 ...) or linearly (one repeat at gain v); repeats that would
// fall after the range's end are dropped, and nothing before its first frame contributes.
// Frame k becomes x[k] + v * S[k - d] (geometric, S the untruncated sum of the frame d
// earlier) or x[k] + v * x[k - d] (linear), truncated toward zero and saturated; without a
// delay the geometric series takes its limit, x / (1 - v), or for v >= 1 the limit of its sign.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "document/edit_record.h"
#include "effects/block_effect.h"
#include "formats/wav_header.h"

namespace tessarune {

struct EchoParams {
    float repeatVolume;       // gain v of the first repeat, 0 to 1
    std::int32_t delayMs;     // time between repeats, never negative
    std::int8_t linearDecay;  // 1: linear decay, 0: geometric
};

inline constexpr EchoParams startupEchoParams{0.5f, 50, 0};

// The Echo dialog's settings, kept for the whole run.
extern EchoParams echoParams;
void resetEchoParams();

// Bytes the record takes in a parameter block: float32, int32, int8.
inline constexpr std::size_t echoParamsBytes = 9;

ParameterBlock toParameters(const EchoParams& params);
EchoParams echoParamsFrom(const ParameterBlock& block);

// The repeat volume slider is linear, 0 to 16384 for 0 to 1. The position that shows a volume,
// truncated toward zero and kept on the slider; the volume a position stands for, positions
// beyond the slider counting as its ends.
int repeatVolumePosition(float repeatVolume);
float repeatVolumeAtPosition(int position);

// The delay in frames, truncated toward zero; a negative delay counts as 0. The product is
// formed in 64 bits, so a delay far beyond any range stays far beyond it.
std::int64_t echoDelayFrames(std::uint32_t sampleRate, std::int32_t delayMs);

// Echo over a range that arrives block by block, in order: the delay's history is carried from
// one block to the next, so that the bytes are those of the echo over the whole range.
class EchoStream {
  public:
    // For a range of rangeFrames frames in header's layout and at its rate, with the effect's
    // parameters as the edit record holds them. False when the history it must carry would pass
    // maxHistoryBytes (the caller then runs the whole-range path); also for a layout the editor
    // does not hold, or when the history cannot be had. A stream that was refused changes
    // nothing.
    bool begin(const WavHeader& header, const EchoParams& params, std::int64_t rangeFrames,
               std::size_t maxHistoryBytes);
    // The next count frames of the range (interleaved, header's layout), changed in place.
    // Frames past the range's end stay as they are.
    void process(std::uint8_t* frames, std::int64_t count);

  private:
    // What each sample becomes; the last two carry the delay's history.
    enum class Rule : std::uint8_t {
        unchanged,
        seriesLimit,     // no delay, |v| < 1 or below: x / (1 - v)
        endlessRepeats,  // no delay, v >= 1: the limit of x's sign
        selfRepeat,      // no delay, linear: x + v * x
        geometric,       // x + v * S, S the untruncated sum one delay earlier
        linear,          // x + v * x', x' the original value one delay earlier
    };

    static Rule ruleFor(std::int64_t delay, std::int64_t rangeFrames, double gain, bool linear);
    // The ring for the rule, unless it would pass the bound or cannot be had.
    bool carryHistory(std::int64_t delay, int channels, std::size_t maxHistoryBytes);
    template <bool wide>
    void processSamples(std::uint8_t* samples, std::size_t count);
    // The samples whose history one delay earlier lies outside the range: they only fill it.
    template <bool wide>
    std::size_t fillHistory(const std::uint8_t* samples, std::size_t count);
    template <bool wide>
    void applyHistory(std::uint8_t* samples, std::size_t count);

    Rule rule_ = Rule::unchanged;
    bool wide_ = false;
    int channels_ = 1;
    double gain_ = 0.0;
    std::int64_t framesLeft_ = 0;
    // A ring of one delay's samples, both channels interleaved: the sums for the geometric
    // rule, the original values for the linear one.
    std::vector<double> sums_;
    std::vector<int> originals_;
    std::size_t historySamples_ = 0;
    std::size_t filled_ = 0;  // samples of the ring filled so far, up to historySamples_
    std::size_t at_ = 0;      // where the sample one delay before the next one sits
};

// The echo in blocks, as an EchoStream whose history is bounded only by memory; null when the
// history cannot be had.
std::unique_ptr<BlockEffect> echoBlocks(const WavHeader& header, const ParameterBlock& params,
                                        const ParameterBlock& /*params2*/,
                                        std::int64_t rangeFrames);

}  // namespace tessarune
