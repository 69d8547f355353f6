// An effect as a block processor: the range it changes is fed to it in order, in blocks of
// whole frames of any size (the whole range may be one block), and it carries its own state
// from one block to the next, so that the bytes come out the same however the range is cut.
// The edit executor feeds it a document's range in memory; the batch tool's streamed jobs feed
// it the blocks they read from a file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "document/edit_record.h"
#include "formats/wav_header.h"

namespace tessarune {

class BlockEffect {
public:
    virtual ~BlockEffect() = default;

    // Whether the effect reads the whole range once, unchanged, before it changes any of it
    // (a baseline found from the range).
    virtual bool needsFirstPass() const { return false; }
    // The first pass: the range's blocks in order.
    virtual void scan(std::span<const std::uint8_t> /*frames*/) {}
    // Whether the blocks are fed from the range's end to its start, the last block first, each
    // to be written where the one before it went (Reverse).
    virtual bool runsBackward() const { return false; }
    // The next block, changed in place.
    virtual void process(std::span<std::uint8_t> frames) = 0;
};

// Makes an effect for a range of rangeFrames frames in header's layout, with the parameters as
// the edit record holds them (an effect whose settings pass 14 bytes goes on in params2); null
// when the effect has no block form for them.
using BlockEffectFactory = std::unique_ptr<BlockEffect> (*)(const WavHeader& header,
                                                            const ParameterBlock& params,
                                                            const ParameterBlock& params2,
                                                            std::int64_t rangeFrames);

// An effect whose change of a block needs only the block and where it lies in the range:
// change(first, frames, offset), offset the block's first frame counted from the range's.
template <typename Change>
class ChangeEachBlock final : public BlockEffect {
public:
    ChangeEachBlock(std::int32_t blockAlign, Change change)
        : blockAlign_(blockAlign), change_(std::move(change)) {}

    void process(std::span<std::uint8_t> frames) override {
        const auto count = static_cast<std::int32_t>(frames.size() / blockAlign_);
        change_(frames.data(), count, done_);
        done_ += count;
    }

private:
    std::int32_t blockAlign_;
    Change change_;
    std::int64_t done_ = 0;
};

template <typename Change>
std::unique_ptr<BlockEffect> changeEachBlock(const WavHeader& header, Change change) {
    return std::make_unique<ChangeEachBlock<Change>>(header.blockAlign, std::move(change));
}

// How a range in memory is fed to its effect: as one block, or, for long work, in slices
// whose ends are the work's steps, so that it shows progress and stops when cancelled (the
// range is then left part done, for the caller to put back).
enum class Feeding { whole, inSteps };

// Runs the effect over a range held in memory, frames of blockAlign bytes. An effect that
// runs backward takes the range as one block.
void runOnRange(BlockEffect& effect, std::span<std::uint8_t> range, std::int32_t blockAlign,
                Feeding feeding);

// Runs the effect over start, a copy of the first frames of range, as runOnRange would change
// them: the first pass, when there is one, reads the whole range as it stands. False, with
// start as it was, for an effect that runs backward, whose first frames come from the range's
// end.
bool runOnStartOfRange(BlockEffect& effect, std::span<const std::uint8_t> range,
                       std::span<std::uint8_t> start);

}  // namespace tessarune
