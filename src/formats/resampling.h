// Changing the sample rate of a run of frames in place, and the interpolation it uses when the
// rate rises.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/sample_cursor.h"
#include "formats/wav_header.h"

namespace tessarune {

// How a rising rate interpolates: 0 takes the nearer sample, 1 a line, 2 two parabolas (any other
// value counts as 2). Set by the Change Sample Frequency dialog, read by every resampling.
extern std::int8_t antiAliasMode;
inline constexpr std::int8_t startupAntiAliasMode = 2;
void resetResampling();

// floor(c / b * a) in double, the division first. Saturates to the int32 range; a zero b gives
// the saturated infinity, or 0 when a or c is 0.
std::int32_t scaleFloor(std::int64_t a, std::int64_t b, std::int64_t c);

// A value between s1 and s2 at `fraction` (0 <= fraction < 1) of four consecutive channel
// values, by antiAliasMode.
int interpolate(int s0, int s1, int s2, int s3, double fraction);

// Replaces the `frames` frames at startFrame, sampled at header.sampleRate, by
// scaleFloor(frames, sampleRate, newRate) frames at newRate in the same layout and place, always
// computed from the frames as they were before the call. A rising rate needs room for the longer
// result. Returns true when it did not finish: when memory for the frames that the writing would
// overtake cannot be had (nothing changed then), or when the running work was cancelled (the
// region is then part written, for the caller to put back). A zero rate writes nothing.
bool resample(std::uint8_t* buffer, const WavHeader& header, std::uint32_t newRate,
              std::int32_t startFrame, std::int32_t frames);

// The same from the `frames` frames at source into target, which holds the result; the
// source stays as it was. Equal rates copy the frames; a zero rate, or a run too short for one
// frame at the new rate, writes nothing.
bool resampleInto(std::uint8_t* target, const std::uint8_t* source, const WavHeader& header,
                  std::uint32_t newRate, std::int32_t frames);

// The one resampling, of a run whose frames arrive in pieces in order: resample and
// resampleInto feed it the whole run in slices, the streamed conversion the blocks it reads,
// so that both make the same frames. A piece is read during its call only; the last three
// frames are kept for the windows that reach back into it, so that the stream never allocates.
class ResamplingStream {
  public:
    // A run of `frames` frames in header's layout at header.sampleRate, made at newRate under
    // the antiAliasMode of now. Equal rates pass the frames through; a zero rate gives nothing.
    void begin(const WavHeader& header, std::uint32_t newRate, std::int64_t frames);
    // The frames the whole run gives: scaleFloor(frames, sampleRate, newRate).
    std::int64_t targetFrames() const { return targetFrames_; }
    // The target frames made so far.
    std::int64_t madeFrames() const { return next_; }
    bool passesThrough() const { return kind_ == Kind::copy; }
    // The next source frames, in order; whole frames only, and none past the run's count.
    // Appends to out the target frames that no later source frame changes; the last of them
    // comes with the run's last frame.
    void feed(std::span<const std::uint8_t> frames, std::vector<std::uint8_t>& out);
    // The same, writing target frame i at result + i frames, where result has room for
    // targetFrames(). The frames may lie in result only where no target frame made by this
    // call lands on one before it is read, as resample arranges.
    void feed(std::span<const std::uint8_t> frames, std::uint8_t* result);

  private:
    enum class Kind : std::uint8_t { copy, thin, raise };
    // Where the frames made go: appended, or at their place in the whole result.
    struct Output {
        std::vector<std::uint8_t>* appended;
        std::uint8_t* result;
    };

    void take(std::span<const std::uint8_t> frames, Output output);
    void raiseFrom(const std::uint8_t* frames, std::int64_t first, std::int64_t count,
                   Output output);
    void make(const std::uint8_t* window, std::int64_t windowFirst, std::int64_t kEnd,
              Output output);
    std::int64_t makePiece(std::uint8_t* target, std::int64_t targetFirst,
                           const std::uint8_t* window, std::int64_t windowFirst, std::int64_t stop,
                           std::int64_t kEnd);
    void finish(Output output);
    std::uint8_t silence() const { return isWide(layout_) ? 0 : 128; }

    Kind kind_ = Kind::copy;
    FormatCode layout_ = mono8;
    std::int8_t mode_ = 0;
    bool exact_ = true;
    double step_ = 1.0;
    double sum_ = 0.0;  // the added positions so far, when they are not exact
    std::int64_t sourceFrames_ = 0;
    std::int64_t targetFrames_ = 0;
    std::int64_t received_ = 0;
    std::int64_t next_ = 0;  // the next target frame
    // Source frames received_ - 3 to received_ - 1, silence before the run.
    std::array<std::uint8_t, 3 * 4> tail_{};
    std::array<std::uint8_t, 4> lastFrame_{};
};

}  // namespace tessarune
