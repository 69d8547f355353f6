/*
 * Converts runs of frames among four layouts of width and channel count through a table of
 * template instantiations, one for each pair of source and target layout. A call picks its table
 * entry from the conversion code; stereo to mono first gets a mix scale, given or scanned, and
 * then the run goes through a stack block at a time. The in-place functions choose the direction,
 * or move the source first, so that no unread sample is overwritten. The cursor methods at the end
 * apply the channel change to a single frame already read, under the global mix options.
 */
#include "formats/sample_conversion.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/progress.h"

namespace tessarune {

namespace {

// Every loop reads a block of source bytes into this much stack before writing its results:
// that keeps the in-place cases exact (nothing is read after it was overwritten) and lets the
// compiler vectorise, since the block cannot alias the target.
constexpr std::ptrdiff_t blockFrames = 1024;

// Widening spreads -128..127 over -32768..32512, so full scale is not quite reached at the top.
// Narrowing rounds down, not toward zero: 255 gives 0 and -1 stays -1.
template <bool fromWide, bool toWide>
constexpr int changeWidth(int v) {
    if constexpr (fromWide == toWide) {
        return v;
    } else if constexpr (toWide) {
        return v * 256;
    } else {
        return v >> 8;
    }
}

// Mode and halving are template parameters, so the loop holds no run-time choice between them. The
// run scale is read only when two channels become one.
template <FormatCode from, FormatCode to, MixMode mode, bool halve>
void convertBlock(std::uint8_t* target, const std::uint8_t* source, std::ptrdiff_t frames,
                  MixScale run) {
    constexpr bool fromWide = isWide(from);
    constexpr bool toWide = isWide(to);
    for (std::ptrdiff_t i = 0; i < frames; ++i) {
        if constexpr (isStereo(from) && !isStereo(to)) {
            // The channels are added and combined at the source width, before the depth changes,
            // because the scale was measured on source samples.
            const int sum =
                sampleValueAt<fromWide>(source, 2 * i) + sampleValueAt<fromWide>(source, 2 * i + 1);
            const int v = combineAs<mode, fromWide>(sum, run);
            storeSampleValue<toWide>(target, i, changeWidth<fromWide, toWide>(v));
        } else if constexpr (!isStereo(from) && isStereo(to)) {
            int v = changeWidth<fromWide, toWide>(sampleValueAt<fromWide>(source, i));
            // Halving after the width change keeps the lost half when the depth rises: 101 widens
            // to 25856 and halves to 12928, where halving first would give 50 * 256 = 12800.
            if constexpr (halve) {
                v >>= 1;
            }
            storeSampleValue<toWide>(target, 2 * i, v);
            storeSampleValue<toWide>(target, 2 * i + 1, v);
        } else {
            constexpr int channels = isStereo(from) ? 2 : 1;
            for (int c = 0; c < channels; ++c) {
                const std::ptrdiff_t k = channels * i + c;
                storeSampleValue<toWide>(
                    target, k, changeWidth<fromWide, toWide>(sampleValueAt<fromWide>(source, k)));
            }
        }
    }
}

// A run of 2500 frames goes as 1024, 1024 and 452. When the meter refuses a step the loop ends,
// leaving the frames from there on unconverted.
template <FormatCode from, FormatCode to, MixMode mode, bool halve>
void convertRun(std::uint8_t* target, const std::uint8_t* source, std::int32_t frames,
                MixScale run) {
    constexpr std::ptrdiff_t sourceBytes = frameBytes(from);
    constexpr std::ptrdiff_t targetBytes = frameBytes(to);
    std::array<std::uint8_t, blockFrames * sourceBytes> block;
    WorkMeter meter(frames);
    for (std::ptrdiff_t first = 0; first < frames && meter.advance(blockFrames);
         first += blockFrames) {
        const std::ptrdiff_t count = std::min<std::ptrdiff_t>(blockFrames, frames - first);
        std::memcpy(block.data(), source + first * sourceBytes,
                    static_cast<std::size_t>(count * sourceBytes));
        convertBlock<from, to, mode, halve>(target + first * targetBytes, block.data(), count, run);
    }
}

// The scale of a scan of the run itself, as mixScale keeps it.
template <FormatCode from>
MixScale scanStereo(const std::uint8_t* source, std::int32_t frames, MixMode mode) {
    // The second channel starts one sample after the first, two bytes on for 16-bit and one for
    // 8-bit. The scan's result is returned as a copy of the shared mixScale.
    if constexpr (isWide(from)) {
        scanPeak16(source, source + 2, frames, 2, mode);
    } else {
        scanPeak8(source, source + 1, frames, 2, mode);
    }
    return mixScale;
}

// Turns the run-time mode into a template argument. Half mode ignores the scale; smart and volume
// tweak need their own loop only when the scale does not keep the sums, and otherwise share the
// raw loop with the remaining modes.
template <FormatCode from, FormatCode to>
void convertStereoToMono(std::uint8_t* target, const std::uint8_t* source, std::int32_t frames,
                         MixMode mode, MixScale run) {
    switch (mode) {
        case mixHalf:
            convertRun<from, to, mixHalf, false>(target, source, frames, run);
            return;
        case mixSmart:
            if (!keepsSums(run)) {
                convertRun<from, to, mixSmart, false>(target, source, frames, run);
                return;
            }
            break;
        case mixVolumeTweak:
            if (!keepsSums(run)) {
                convertRun<from, to, mixVolumeTweak, false>(target, source, frames, run);
                return;
            }
            break;
        default:
            break;
    }
    convertRun<from, to, mixRaw, false>(target, source, frames, run);
}

// `scanned` is the scale of a scan made before, or null for a scan of the source.
template <FormatCode from, FormatCode to>
void convertCode(std::uint8_t* target, const std::uint8_t* source, std::int32_t frames,
                 const MixOptions& options, const MixScale* scanned) {
    // A negative count must stop here, since the cast to size_t in the copy below would make it
    // huge.
    if (frames <= 0) {
        return;
    }
    // Equal layouts are copied in one go, with overlap allowed, and without steps on a meter.
    if constexpr (from == to) {
        std::memmove(target, source, static_cast<std::size_t>(frames) * frameBytes(from));
    } else if constexpr (isStereo(from) && !isStereo(to)) {
        const MixMode mode = options.stereoToMonoMode;
        // The scan has to finish before the first write, because in-place conversion overwrites
        // the stereo samples it reads.
        const MixScale run = scanned != nullptr ? *scanned : scanStereo<from>(source, frames, mode);
        convertStereoToMono<from, to>(target, source, frames, mode, run);
    } else if constexpr (!isStereo(from) && isStereo(to)) {
        // The mixScale handed on in this branch and the next only fills the parameter; without a
        // stereo to mono step nothing reads it.
        if (options.monoToStereoMode == 1) {
            convertRun<from, to, mixRaw, true>(target, source, frames, mixScale);
        } else {
            convertRun<from, to, mixRaw, false>(target, source, frames, mixScale);
        }
    } else {
        convertRun<from, to, mixRaw, false>(target, source, frames, mixScale);
    }
}

using Converter = void (*)(std::uint8_t*, const std::uint8_t*, std::int32_t, const MixOptions&,
                           const MixScale*);

// The low two bits of an index are the source layout and the next two the target, so entry 9
// converts layout 1 to layout 2. This order must agree with the conversion codes callers pass.
template <std::size_t... codes>
constexpr std::array<Converter, 16> makeConverters(std::index_sequence<codes...>) {
    return {
        &convertCode<static_cast<FormatCode>(codes & 3), static_cast<FormatCode>(codes >> 2)>...};
}

constexpr std::array<Converter, 16> converters = makeConverters(std::make_index_sequence<16>{});

}  // namespace

void convertFrames(std::uint8_t* target, const std::uint8_t* source, std::int32_t frames,
                   ConversionCode conversionCode, const MixOptions& options) {
    // The mask keeps the index inside the 16 entries. The null scale makes a stereo to mono
    // conversion scan its source, which a run delivered in pieces must avoid, or each piece would
    // get its own scale.
    converters[static_cast<std::size_t>(conversionCode & 15)](target, source, frames, options,
                                                              nullptr);
}

void convertFramesAtScale(std::uint8_t* target, const std::uint8_t* source, std::int32_t frames,
                          ConversionCode conversionCode, const MixOptions& options, MixScale run) {
    converters[static_cast<std::size_t>(conversionCode & 15)](target, source, frames, options,
                                                              &run);
}

bool widenInPlace(std::uint8_t* buffer, const WavHeader& header, std::int32_t startFrame,
                  std::int32_t frames) {
    std::uint8_t* run = buffer + std::ptrdiff_t{startFrame} * header.blockAlign;
    // The header still describes 8-bit frames, so blockAlign is also the samples per frame.
    const std::ptrdiff_t samples = std::ptrdiff_t{frames} * header.blockAlign;
    // Back to front, so no move is needed: sample i lands at bytes 2i and 2i + 1, past every
    // sample still to be read.
    std::array<std::uint8_t, blockFrames> block;
    WorkMeter meter(samples);
    // With 3000 samples the blocks are 1976..2999, 952..1975 and 0..951. The last one writes bytes
    // 0..1903 over its own source, which is why it is copied out first. A cancelled run keeps its
    // front 8-bit and its tail 16-bit.
    for (std::ptrdiff_t end = samples; end > 0 && meter.advance(blockFrames); end -= blockFrames) {
        const std::ptrdiff_t first = std::max<std::ptrdiff_t>(0, end - blockFrames);
        const std::ptrdiff_t count = end - first;
        std::memcpy(block.data(), run + first, static_cast<std::size_t>(count));
        std::uint8_t* wide = run + 2 * first;
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            storeSampleValue<true>(wide, i, sampleValueAt<false>(block.data(), i) * 256);
        }
    }
    return false;
}

// Front to back works here because sample i moves from byte 2i down to byte i, never past what is
// still unread.
bool narrowInPlace(std::uint8_t* buffer, const WavHeader& header, std::int32_t startFrame,
                   std::int32_t frames) {
    std::uint8_t* run = buffer + std::ptrdiff_t{startFrame} * header.blockAlign;
    const std::ptrdiff_t samples = std::ptrdiff_t{frames} * header.blockAlign / 2;
    std::array<std::uint8_t, 2 * blockFrames> block;
    WorkMeter meter(samples);
    for (std::ptrdiff_t first = 0; first < samples && meter.advance(blockFrames);
         first += blockFrames) {
        const std::ptrdiff_t count = std::min(blockFrames, samples - first);
        std::memcpy(block.data(), run + 2 * first, static_cast<std::size_t>(2 * count));
        std::uint8_t* narrow = run + first;
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            storeSampleValue<false>(narrow, i, sampleValueAt<true>(block.data(), i) >> 8);
        }
    }
    return false;
}

bool convertChannels(std::uint8_t* buffer, const WavHeader& fromHeader, const WavHeader& toHeader,
                     std::int32_t startFrame, std::int32_t frames) {
    if (frames <= 0) {
        return false;
    }
    std::uint8_t* region = buffer + std::ptrdiff_t{startFrame} * fromHeader.blockAlign;
    const std::ptrdiff_t sourceBytes = std::ptrdiff_t{frames} * fromHeader.blockAlign;
    const std::ptrdiff_t targetBytes = std::ptrdiff_t{frames} * toHeader.blockAlign;
    const std::uint8_t* source = region;
    // Three frames growing from 1 to 4 bytes have their source moved 9 bytes up, to the end of the
    // 12-byte region; writing from the front then reaches unread frames only once they are in the
    // block. Whatever lay in the bytes after the run is overwritten. Equal sizes, as from stereo
    // 8-bit to mono 16-bit, need no move.
    if (targetBytes > sourceBytes) {
        std::uint8_t* moved = region + (targetBytes - sourceBytes);
        std::memmove(moved, region, static_cast<std::size_t>(sourceBytes));
        source = moved;
    }
    convertFrames(region, source, frames,
                  conversionCodeOf(fromHeader.channels, fromHeader.bitsPerSample, toHeader.channels,
                                   toHeader.bitsPerSample),
                  mixOptions);
    return false;
}

// Halves at the cursor's present depth, so when the depth is to rise it must do so before this
// call to match the run conversion. Layouts that are already stereo are left alone.
void SampleCursor::toStereo() {
    if (layout != mono8 && layout != mono16) {
        return;
    }
    int v = value();
    if (mixOptions.monoToStereoMode == 1) {
        v >>= 1;
    }
    left = v;
    right = v;
    layout = static_cast<FormatCode>(layout + 1);
}

void SampleCursor::toMono() {
    if (layout != stereo8 && layout != stereo16) {
        return;
    }
    // The second channel is wrapped to the layout's range before the sum. The layout changes last,
    // since the wrapping and combining take the stereo one.
    left = combine(value() + wrapped(right, layout), mixOptions.stereoToMonoMode, layout);
    layout = static_cast<FormatCode>(layout - 1);
}

}  // namespace tessarune
