/*
 * Ties each effect opcode to the code that carries it out and runs that code on an operation's
 * range of frames, in place. A table row offers either a block form, a factory whose BlockEffect
 * is then fed frames, or a routine that is handed the operation and its bytes at once; two rows
 * have neither. The entry points look the row up by opcode, take layout and samples from the
 * shared documentTable through operation.doc, and prefer the routine where there is one. Block
 * effects keep what they need from the header and parameters at creation, so one instance serves
 * one pass over one range.
 */
#include "effects/effect_table.h"

#include <array>
#include <memory>
#include <span>

#include "document/document_table.h"
#include "effects/channel_run.h"
#include "effects/echo.h"
#include "effects/filter.h"
#include "effects/fix_distortion.h"
#include "effects/invert.h"
#include "effects/noise_removal.h"
#include "effects/quick_effects.h"
#include "effects/silence_and_filter.h"
#include "effects/vibrate.h"
#include "effects/waveform_effects.h"
#include "effects/volume_baseline.h"
#include "effects/volume_params.h"
#include "formats/sample_cursor.h"
#include "platform/progress.h"

namespace tessarune {

namespace {

// The result refers into the shared table, and operation.doc is used as the index as it stands, so
// it must name an existing entry.
const WavHeader& headerOf(const EditOperation& operation) {
    return documentTable.headers[static_cast<std::size_t>(operation.doc)];
}

// The range's bytes, for the block forms.
std::span<std::uint8_t> framesOf(const EditOperation& operation) {
    const WavHeader& header = headerOf(operation);
    // The start is widened to 64 bits before the product is formed: frame 600,000,000 at 4 bytes a
    // frame is byte 2,400,000,000, more than a 32-bit int holds.
    std::uint8_t* first = documentTable.documents[static_cast<std::size_t>(operation.doc)]
                              .samples.data() +
                          std::int64_t{operation.start} * header.blockAlign;
    // The span views the document's own samples, so writing through it changes the document, and
    // it holds only while that storage stays where it is.
    return {first, static_cast<std::size_t>(std::int64_t{operation.count} * header.blockAlign)};
}

// The channel of frames in the operation's layout: its first sample and the frames stride
// bytes apart.
ChannelRun channelOf(const EditOperation& operation, std::span<std::uint8_t> frames,
                     int channel) {
    const WavHeader& header = headerOf(operation);
    // The length comes from the span and not from operation.count, so a routine handed only part
    // of a range stays within it: 4,000 bytes at 4 bytes a frame make a run of 1,000 frames.
    return channelRunOf(frames.data(), static_cast<std::int32_t>(frames.size() / header.blockAlign),
                        header, channel);
}

bool isStereoDocument(int doc) {
    return documentTable.headers[static_cast<std::size_t>(doc)].channels == 2;
}

using ChannelEffect = void (*)(const ChannelRun&, const EditOperation&);
using Frames = std::span<std::uint8_t>;

// Channel 0 completely, then channel 1, each half of the work; a run cancelled in channel 0
// leaves channel 1 alone.
template <typename Each>
void forBothChannels(const EditOperation& operation, Each each) {
    // A mono document takes no share, so its single channel counts as the whole of the work.
    if (!isStereoDocument(operation.doc)) {
        each(0);
        return;
    }
    {
        // The inner braces end this share before the cancel check and before the second share is
        // made, so the two never exist together.
        const WorkShare first(0.0, 0.5);
        each(0);
    }
    if (!workCancelled()) {
        const WorkShare second(0.5, 1.0);
        each(1);
    }
}

// Turns a function for one channel into the signature the table stores for routines. The effect is
// a template argument, so each instance is a plain function that needs no state of its own.
template <ChannelEffect effect>
void forEachChannel(const EditOperation& operation, Frames frames) {
    forBothChannels(operation, [&operation, frames](int channel) {
        effect(channelOf(operation, frames, channel), operation);
    });
}

// Each channel vibrates with the source's matching channel; a mono source serves both. A
// source that is the document itself is the frames being changed, read as they are rewritten.
void vibrateChannels(const EditOperation& operation, Frames frames) {
    const int source = vibrateSourceDocument(operation);
    const WavHeader& sourceHeader = documentTable.headers[static_cast<std::size_t>(source)];
    // Byte distance from the source's first channel to its second: 2 for 16-bit stereo, 1 for
    // 8-bit stereo. For a mono source it is 0, which makes both target channels read the same
    // samples.
    const std::int32_t secondOffset =
        sourceHeader.channels != 2 ? 0 : (sourceHeader.bitsPerSample == 16 ? 2 : 1);
    const bool ownSource = source == operation.doc;
    forBothChannels(operation, [&](int channel) {
        const ChannelRun target = channelOf(operation, frames, channel);
        const std::int32_t offset = channel == 0 ? 0 : secondOffset;
        if (ownSource) {
            // The run is built over frames and not over the document's storage, because
            // applyEffectToStart passes a span of its caller's. Channel 0's run supplies the
            // length and stride, and only its first sample is moved to the wanted channel.
            ChannelRun own = channelOf(operation, frames, 0);
            own.first = frames.data() + offset;
            vibrate(target, own, operation);
        } else {
            vibrate(target, vibrateSourceChannel(operation, offset), operation);
        }
    });
}

FormatCode layoutOf(const WavHeader& header) {
    return formatCodeOf(header.channels, header.bitsPerSample);
}

// The block forms of the frame-wise effects.

std::unique_ptr<BlockEffect> muteBlocks(const WavHeader& header, const ParameterBlock&,
                                        const ParameterBlock& /*params2*/,
                                        std::int64_t) {
    // The layout is worked out once and captured by value, so the effect does not depend on the
    // header outliving this call.
    return changeEachBlock(header, [layout = layoutOf(header)](std::uint8_t* first,
                                                               std::int32_t frames, std::int64_t) {
        muteFrames(first, frames, layout);
    });
}

template <bool fadeIn>
std::unique_ptr<BlockEffect> quickFadeBlocks(const WavHeader& header, const ParameterBlock&,
                                             const ParameterBlock& /*params2*/,
                                             std::int64_t rangeFrames) {
    // Each block is told the whole range's length and its own first frame, so the fade joins up
    // across blocks: in a range of 1,000 frames the block at frame 400 gets {1000, 400}. Both
    // numbers are narrowed to 32 bits, so the range's length must fit in that.
    return changeEachBlock(header, [layout = layoutOf(header), rangeFrames](
                                       std::uint8_t* first, std::int32_t frames, std::int64_t at) {
        quickFadePart(first, frames, layout, fadeIn,
                      {static_cast<std::int32_t>(rangeFrames), static_cast<std::int32_t>(at)});
    });
}

std::unique_ptr<BlockEffect> invertBlocks(const WavHeader& header, const ParameterBlock&,
                                          const ParameterBlock& /*params2*/,
                                          std::int64_t) {
    return changeEachBlock(header,
                           [header](std::uint8_t* first, std::int32_t frames, std::int64_t) {
                               invertSamples(first, header, frames);
                           });
}

template <bool leftToRight>
std::unique_ptr<BlockEffect> panBlocks(const WavHeader& header, const ParameterBlock&,
                                       const ParameterBlock& /*params2*/,
                                       std::int64_t rangeFrames) {
    // Takes the same pair of range length and block position as the quick fade, for the same
    // reason.
    return changeEachBlock(header, [layout = layoutOf(header), rangeFrames](
                                       std::uint8_t* first, std::int32_t frames, std::int64_t at) {
        panPart(first, frames, layout, leftToRight,
                {static_cast<std::int32_t>(rangeFrames), static_cast<std::int32_t>(at)});
    });
}

// Fed from the range's end, each block reversed in itself.
class ReverseBlocks final : public BlockEffect {
public:
    explicit ReverseBlocks(const WavHeader& header) : header_(header) {}
    // Reversing blocks singly reverses the range only if the blocks also come last to first:
    // frames 1 2 3 4 in blocks of two arrive as 3 4 and 1 2, and leave as 4 3 and 2 1.
    bool runsBackward() const override { return true; }
    void process(std::span<std::uint8_t> frames) override {
        reverseFrames(frames.data(), static_cast<std::int32_t>(frames.size() / header_.blockAlign),
                      layoutOf(header_));
    }

private:
    WavHeader header_;
};

std::unique_ptr<BlockEffect> reverseBlocks(const WavHeader& header, const ParameterBlock&,
                                           const ParameterBlock& /*params2*/,
                                           std::int64_t) {
    return std::make_unique<ReverseBlocks>(header);
}

std::unique_ptr<BlockEffect> swapBlocks(const WavHeader& header, const ParameterBlock&,
                                        const ParameterBlock& /*params2*/,
                                        std::int64_t) {
    return changeEachBlock(header, [layout = layoutOf(header)](std::uint8_t* first,
                                                               std::int32_t frames, std::int64_t) {
        swapChannels(first, frames, layout);
    });
}

std::unique_ptr<BlockEffect> volumeBlocks(const WavHeader& header, const ParameterBlock& params,
                                          const ParameterBlock& /*params2*/,
                                          std::int64_t) {
    // The factor is read from the parameter block once, here, so later changes to the block do not
    // reach an effect already made.
    return changeEachBlock(header, [layout = layoutOf(header),
                                    factor = double{volumeParamsFrom(params).factor}](
                                       std::uint8_t* first, std::int32_t frames, std::int64_t) {
        scaleFrames(first, frames, layout, factor);
    });
}

// The fade's running factor goes on from one block to the next.
std::unique_ptr<BlockEffect> fadeBlocks(const WavHeader& header, const ParameterBlock& params,
                                        const ParameterBlock& /*params2*/,
                                        std::int64_t rangeFrames) {
    const FadeParams fade = fadeParamsFrom(params);
    // The ramp is built for the whole range and lives inside the lambda, which is mutable so that
    // it can advance. Blocks must therefore arrive in order and once each, and a second run needs
    // a new effect.
    return changeEachBlock(
        header, [layout = layoutOf(header),
                 ramp = fadeRampOf(static_cast<std::int32_t>(rangeFrames), fade.startVolume,
                                   fade.endVolume)](std::uint8_t* first, std::int32_t frames,
                                                    std::int64_t) mutable {
            fadePart(first, frames, layout, ramp);
        });
}

// No row sets both forms. A trailing true sets reportsSteps, which makes applyEffect feed a block
// form in steps. The lookup takes the first row that matches, so an opcode should appear once.
constexpr std::array effects{
    EffectRow{opMute, muteBlocks, nullptr, "Mute"},
    EffectRow{opQuickFadeIn, quickFadeBlocks<true>, nullptr, "Quick Fade In"},
    EffectRow{opQuickFadeOut, quickFadeBlocks<false>, nullptr, "Quick Fade Out"},
    EffectRow{opFixDistortion, nullptr, forEachChannel<fixDistortion>, "Fix Distortion"},
    EffectRow{opInvert, invertBlocks, nullptr, "Invert"},
    EffectRow{opPanLeftToRight, panBlocks<true>, nullptr, "Pan Left to Right"},
    EffectRow{opPanRightToLeft, panBlocks<false>, nullptr, "Pan Right to Left"},
    EffectRow{opReverse, reverseBlocks, nullptr, "Reverse"},
    EffectRow{opSwapChannels, swapBlocks, nullptr, "Swap Channels"},
    EffectRow{opVolumeBaseline, baselineBlocks, nullptr, "Adjust Volume Baseline"},
    EffectRow{opChangeFrequency, nullptr, nullptr, "Change Frequency", true},
    EffectRow{opEcho, echoBlocks, nullptr, "Echo", true},
    EffectRow{opFade, fadeBlocks, nullptr, "Fade"},
    EffectRow{opFilter, filterBlocks, nullptr, "Filter", true},
    EffectRow{opInsertSilence, nullptr, nullptr, "Insert Silence"},
    EffectRow{opNoiseRemoval, nullptr, forEachChannel<removeNoise>, "Noise Removal", true},
    EffectRow{opVibrate, nullptr, vibrateChannels, "Vibrate", true},
    EffectRow{opVolume, volumeBlocks, nullptr, "Volume"},
    EffectRow{opMixWaveform, mixWaveformBlocks, nullptr, "Mix Waveform", true},
    EffectRow{opSubtractWaveform, subtractWaveformBlocks, nullptr, "Subtract Waveform", true},
    EffectRow{opModulate, modulateBlocks, nullptr, "Modulate", true},
};

}  // namespace

std::span<const EffectRow> effectTable() { return effects; }

// The pointer refers to the constant table and stays good for the whole run; an opcode without a
// row gives null.
const EffectRow* effectOfOpcode(std::int8_t opcode) {
    for (const EffectRow& row : effects) {
        if (row.opcode == opcode) {
            return &row;
        }
    }
    return nullptr;
}

// Null can mean an unknown opcode, a row without a block form, or a factory that could not set its
// effect up, as echoBlocks when its history cannot be had. The caller cannot tell these apart from
// the result.
std::unique_ptr<BlockEffect> makeBlockEffect(std::int8_t opcode, const WavHeader& header,
                                             const ParameterBlock& params,
                                             const ParameterBlock& params2,
                                             std::int64_t rangeFrames) {
    const EffectRow* row = effectOfOpcode(opcode);
    if (row == nullptr || row->blockForm == nullptr) {
        return nullptr;
    }
    return row->blockForm(header, params, params2, rangeFrames);
}

// Having a row is not enough: opChangeFrequency and opInsertSilence are in the table but have
// neither form, so they answer false.
bool isEffect(std::int8_t opcode) {
    const EffectRow* row = effectOfOpcode(opcode);
    return row != nullptr && (row->blockForm != nullptr || row->routine != nullptr);
}

bool reportsSteps(std::int8_t opcode) {
    const EffectRow* row = effectOfOpcode(opcode);
    return row != nullptr && row->reportsSteps;
}

// False is returned only when a block form yields no effect. An empty range or an opcode without a
// row counts as done, with nothing changed.
bool applyEffect(const EditOperation& operation) {
    if (operation.count <= 0) {
        return true;
    }
    const EffectRow* row = effectOfOpcode(operation.opcode);
    if (row == nullptr) {
        return true;
    }
    if (row->routine != nullptr) {
        row->routine(operation, framesOf(operation));
        // Also reached when forBothChannels skipped channel 1 after a cancel, so true does not
        // mean that the work was completed.
        return true;
    }
    const WavHeader& header = headerOf(operation);
    const std::unique_ptr<BlockEffect> effect =
        row->blockForm(header, operation.params, operation.params2, operation.count);
    // This comes before any frame is fed, so a refused effect leaves the range as it was.
    if (effect == nullptr) {
        return false;
    }
    runOnRange(*effect, framesOf(operation), header.blockAlign,
               row->reportsSteps ? Feeding::inSteps : Feeding::whole);
    return true;
}

// Works on the caller's frames while the operation still describes the full range. Unlike
// applyEffect, it answers false for an opcode without a row; a known one with nothing to do gives
// true.
bool applyEffectToStart(const EditOperation& operation, std::span<std::uint8_t> frames) {
    const EffectRow* row = effectOfOpcode(operation.opcode);
    if (row == nullptr || operation.count <= 0 || frames.empty()) {
        return row != nullptr;
    }
    if (row->routine != nullptr) {
        row->routine(operation, frames);
        return true;
    }
    const WavHeader& header = headerOf(operation);
    // The factory gets the full count, not the length of frames, so effects that depend on
    // position keep their true course: for 1,000 frames of a 100,000-frame fade the ramp is still
    // built for 100,000.
    const std::unique_ptr<BlockEffect> effect =
        row->blockForm(header, operation.params, operation.params2, operation.count);
    // The whole range is passed along with frames because a backward effect such as Reverse draws
    // the start of its result from the range's end. A null effect gives false without running
    // anything.
    return effect != nullptr && runOnStartOfRange(*effect, framesOf(operation), frames);
}

}  // namespace tessarune
