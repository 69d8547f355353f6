// The volume baseline effect (opcode 20): subtracts the value a channel is centred on, given
// by the user or found from the channel itself, so that the signal centres on 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include <memory>

#include "document/edit_record.h"
#include "effects/block_effect.h"
#include "effects/channel_run.h"

namespace tessarune {

struct BaselineParams {
    std::int8_t useExactValue;   // 0 "Automatically determine", 1 "Set exact baseline value..."
    std::int32_t baselineValue;  // channel-value units, never negative as the dialog stores it
};

// Bytes of the record in a parameter block.
inline constexpr std::size_t baselineParamsBytes = 5;

inline constexpr BaselineParams startupBaselineParams{0, 0};

// The dialog's record, remembered between showings.
extern BaselineParams baselineParams;

void resetBaselineParams();

ParameterBlock toParameters(const BaselineParams& params);
BaselineParams baselineParamsFrom(const ParameterBlock& block);

// What one scan of a channel gives: its extremes, each taken from 0 (so hi >= 0 >= lo), and
// the exact sum of its values.
struct ChannelLevels {
    int lo = 0;
    int hi = 0;
    std::int64_t sum = 0;
};

ChannelLevels channelLevels(const ChannelRun& channel);

// The baseline chosen among two to four candidates: the first one that two others agree with;
// else the middle of the first two different values that one other agrees with; else their
// mean. Divisions truncate toward zero.
std::int32_t baselineFromCandidates(std::span<const std::int32_t> candidates);

// The automatic baseline of a channel, from the candidates its first and last values (when they
// are quiet), the middle of its extremes and its mean; 0 for a channel without frames.
std::int32_t automaticBaseline(const ChannelRun& channel);
// The same from what a scan found: the first and last of frames values (frames > 0) and their
// levels, which scans of consecutive parts give when their extremes and sums are combined.
std::int32_t baselineFromLevels(int first, int last, const ChannelLevels& levels,
                                std::int64_t frames, bool wide);
// The levels of two parts of one channel, as a scan of both would give them.
ChannelLevels combinedLevels(const ChannelLevels& a, const ChannelLevels& b);

// Subtracts baseline from every value of the channel, saturating to its range.
void subtractChannelBaseline(const ChannelRun& channel, std::int32_t baseline);

// Subtracts the baseline from every value of the channel, saturating to its range.
void adjustBaseline(const ChannelRun& channel, const EditOperation& operation);

// The effect in blocks: an exact baseline subtracted from every channel, or each channel's
// own, found in a first pass over the range.
std::unique_ptr<BlockEffect> baselineBlocks(const WavHeader& header, const ParameterBlock& params,
                                            const ParameterBlock& /*params2*/,
                                            std::int64_t rangeFrames);

}  // namespace tessarune
