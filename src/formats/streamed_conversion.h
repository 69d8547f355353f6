// Converting a run of frames to another rate and layout block by block, byte for byte what the
// conversion of the whole run gives (the rate first, then the bit depth, then the channels), in
// memory bounded by the blocks rather than by the run.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/mixing.h"
#include "formats/resampling.h"
#include "formats/sample_cursor.h"
#include "formats/wav_header.h"

namespace tessarune {

class StreamedConversion {
  public:
    // from: the input's header; to: the result's (rate, channels, bits, blockAlign); frames: the
    // input's frames in all. Takes antiAliasMode and mixOptions as they are now. False when the
    // whole run's conversion would refuse it (a header that is not 8- or 16-bit mono or stereo,
    // a zero rate, a result too large for it), so that the caller takes that path and its
    // message.
    bool begin(const WavHeader& from, const WavHeader& to, std::int64_t frames);
    // The frames the whole run's conversion gives.
    std::int64_t outputFrames() const { return resampling_.targetFrames(); }
    // A mix of two channels into one that scales by the run's peak: every block goes to scan,
    // in order, before the first goes to feed.
    bool needsFirstPass() const;
    void scan(std::span<const std::uint8_t> input);
    // The next input bytes, in order, in any pieces (a frame may be split between two); appends
    // the result bytes that are now final to out.
    void feed(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out);
    // After the last input: appends the rest, so that out has outputFrames() frames in all.
    // False when the input was not the promised frames (fewer, more, or a partial frame) or the
    // first pass did not see them all; the result is then not the whole run's.
    bool finish(std::vector<std::uint8_t>& out);

  private:
    void scanFrames(std::span<const std::uint8_t> frames);
    void feedFrames(std::span<const std::uint8_t> frames, std::vector<std::uint8_t>& out);
    void startFeeding();
    void convertLayout(std::span<const std::uint8_t> frames, std::vector<std::uint8_t>& out);
    void feedSilence(std::vector<std::uint8_t>& out);

    FormatCode fromCode_ = mono8;
    FormatCode middleCode_ = mono8;  // after the bit depth, before the channels
    FormatCode toCode_ = mono8;
    MixOptions options_ = startupMixOptions;
    std::int64_t frames_ = 0;
    ResamplingStream resampling_;
    ResamplingStream scanning_;
    std::int64_t scanned_ = 0;
    std::int64_t fed_ = 0;
    int peak_ = 0;
    MixScale scale_{1.0f, 0.0f};
    bool feeding_ = false;
    bool faulty_ = false;
    std::vector<std::uint8_t> scanPartial_;
    std::vector<std::uint8_t> partial_;
    std::vector<std::uint8_t> resampled_;
    std::vector<std::uint8_t> middle_;
};

}  // namespace tessarune
