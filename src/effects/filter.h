// The Filter effect (opcode 22): "Simple low-pass" removes what lies above the max frequency;
// "Frequency isolation" keeps the band between the min and the max frequency (only a min: a
// high-pass, only a max: a low-pass). Each bound is a 4th-order Butterworth filter, two biquad
// sections (24 dB per octave), computed in double with its state carried from block to block.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/edit_record.h"
#include "effects/block_effect.h"
#include "effects/silence_and_filter.h"
#include "formats/wav_header.h"

namespace tessarune {

// The bounds the method uses, in Hz; 0 is no bound.
struct FilterBand {
    double low = 0.0;   // the high-pass corner
    double high = 0.0;  // the low-pass corner
};

FilterBand filterBandOf(const FilterParams& params);

// Why a filter cannot run.
enum class FilterFault { none, noBound, boundTooHigh, boundsCrossed };

FilterFault filterFaultOf(const FilterParams& params, std::uint32_t sampleRate);
// What the user is told of the fault.
std::string filterFaultText(FilterFault fault, const FilterParams& params,
                            std::uint32_t sampleRate);

// The Filter Sample dialog's OK: an empty box is no bound; a typed bound below 1 Hz is raised
// to 1 Hz.
void confirmFilter(FilterParams& params, std::string_view maxText, std::string_view minText);
// The same with the bounds already read as numbers.
void confirmFilter(FilterParams& params, std::optional<double> maxHz, std::optional<double> minHz);

// One biquad section: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
struct Biquad {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// The sections of the band at sampleRate, two for each bound that lies between 0 and half the
// rate; count says how many of them are used.
struct FilterSections {
    std::array<Biquad, 4> sections{};
    int count = 0;
};

FilterSections filterSectionsOf(const FilterBand& band, std::uint32_t sampleRate);

std::unique_ptr<BlockEffect> filterBlocks(const WavHeader& header, const ParameterBlock& params,
                                          const ParameterBlock& /*params2*/,
                                          std::int64_t rangeFrames);

}  // namespace tessarune
