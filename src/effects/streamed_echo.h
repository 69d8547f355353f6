// The echo for the batch tool's streamed path, which reads a file through a bounded buffer.
// A block's frames are one run of samples whose delay is d frames' worth of them, so both
// channels of a stereo block go through one loop and each keeps to its own history.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/block_effect.h"
#include "effects/echo.h"
#include "formats/wav_header.h"

namespace tessarune {

// Echo over a range that arrives block by block, in order: the delay's history is carried from
// one block to the next, so that the bytes are those of echo() over the whole range.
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

// The most history the echo's block form carries: 8 MB, some 12 seconds of 44.1 kHz stereo.
inline constexpr std::size_t echoHistoryBytes = std::size_t{8} << 20;

// The echo in blocks, as an EchoStream; null when its history would pass echoHistoryBytes.
std::unique_ptr<BlockEffect> echoBlocks(const WavHeader& header, const ParameterBlock& params,
                                        std::int64_t rangeFrames);

}  // namespace tessarune
