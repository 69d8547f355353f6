// Conversion of runs of frames between the four sample layouts, in place or from one buffer to
// another. Two channels become one, and one becomes two, as the MixOptions say. Each reports its
// steps to the running work and stops when it is cancelled, the run then part converted.
#pragma once

#include <cstdint>

#include "formats/mixing.h"
#include "formats/sample_cursor.h"
#include "formats/wav_header.h"

namespace tessarune {

// The layout between a conversion's two steps: the bit depth changes before the channels do.
constexpr FormatCode afterBitDepth(FormatCode fromCode, FormatCode toCode) {
    return static_cast<FormatCode>((fromCode & 1) | (toCode & 2));
}

// Converts `frames` frames from the source to the target layout of `conversionCode`, front to
// back. The buffers may be one when the target starts at or before the source and its frames are
// no larger, or when the source has been moved to the end of the target region. Stereo to mono
// scans the source once and combines at the source width; mono to stereo halves at the target
// width when options.monoToStereoMode is 1.
void convertFrames(std::uint8_t* target, const std::uint8_t* source, std::int32_t frames,
                   ConversionCode conversionCode, const MixOptions& options);

// The same with the scale of a scan made before: a run converted in pieces combines its sums in
// every piece as the scan of the whole run set them. Leaves mixScale as it was.
void convertFramesAtScale(std::uint8_t* target, const std::uint8_t* source, std::int32_t frames,
                          ConversionCode conversionCode, const MixOptions& options, MixScale run);

// Turns the 8-bit frames [startFrame, startFrame + frames) described by `header` into 16-bit
// frames at the same start; the buffer holds twice the run's bytes from there. Returns false.
bool widenInPlace(std::uint8_t* buffer, const WavHeader& header, std::int32_t startFrame,
                  std::int32_t frames);

// Turns the 16-bit frames described by `header` into 8-bit frames at the same start, each
// sample keeping its upper byte. Returns false.
bool narrowInPlace(std::uint8_t* buffer, const WavHeader& header, std::int32_t startFrame,
                   std::int32_t frames);

// Converts frames in place from fromHeader's layout to toHeader's (channels and bits), starting
// at byte startFrame * fromHeader.blockAlign, under the global mixOptions. When the result is
// larger, the buffer must hold it. Returns false.
bool convertChannels(std::uint8_t* buffer, const WavHeader& fromHeader, const WavHeader& toHeader,
                     std::int32_t startFrame, std::int32_t frames);

}  // namespace tessarune
