#include "effects/effect_table.h"

#include <array>
#include <memory>
#include <span>

#include "document/command_ids.h"
#include "document/document_table.h"
#include "effects/channel_run.h"
#include "effects/echo.h"
#include "effects/fix_distortion.h"
#include "effects/invert.h"
#include "effects/noise_removal.h"
#include "effects/quick_effects.h"
#include "effects/silence_and_filter.h"
#include "effects/vibrate.h"
#include "effects/volume_baseline.h"
#include "effects/volume_params.h"
#include "formats/sample_cursor.h"
#include "platform/progress.h"

namespace tessarune {

namespace {

const WavHeader& headerOf(const EditOperation& operation) {
    return documentTable.headers[static_cast<std::size_t>(operation.doc)];
}

// The range's bytes, for the block forms.
std::span<std::uint8_t> framesOf(const EditOperation& operation) {
    const WavHeader& header = headerOf(operation);
    std::uint8_t* first = documentTable.documents[static_cast<std::size_t>(operation.doc)]
                              .samples.data() +
                          std::int64_t{operation.start} * header.blockAlign;
    return {first, static_cast<std::size_t>(std::int64_t{operation.count} * header.blockAlign)};
}

// The range's channel: its first sample and the frames stride bytes apart.
ChannelRun channelOf(const EditOperation& operation, int channel) {
    AudioDocument& document = documentTable.documents[static_cast<std::size_t>(operation.doc)];
    const WavHeader& header = headerOf(operation);
    return channelRunOf(document.samples.data() + std::int64_t{operation.start} * header.blockAlign,
                        operation.count, header, channel);
}

bool isStereoDocument(int doc) {
    return documentTable.headers[static_cast<std::size_t>(doc)].channels == 2;
}

using ChannelEffect = void (*)(const ChannelRun&, const EditOperation&);

// Channel 0 completely, then channel 1, each half of the work; a run cancelled in channel 0
// leaves channel 1 alone.
template <typename Each>
void forBothChannels(const EditOperation& operation, Each each) {
    if (!isStereoDocument(operation.doc)) {
        each(0);
        return;
    }
    {
        const WorkShare first(0.0, 0.5);
        each(0);
    }
    if (!workCancelled()) {
        const WorkShare second(0.5, 1.0);
        each(1);
    }
}

template <ChannelEffect effect>
void forEachChannel(const EditOperation& operation) {
    forBothChannels(
        operation, [&operation](int channel) { effect(channelOf(operation, channel), operation); });
}

// Each channel vibrates with the source's matching channel; a mono source serves both.
void vibrateChannels(const EditOperation& operation) {
    const int source = vibrateSourceDocument(operation);
    const WavHeader& sourceHeader = documentTable.headers[static_cast<std::size_t>(source)];
    const std::int32_t secondOffset =
        sourceHeader.channels != 2 ? 0 : (sourceHeader.bitsPerSample == 16 ? 2 : 1);
    forBothChannels(operation, [&operation, secondOffset](int channel) {
        vibrate(channelOf(operation, channel), operation, channel == 0 ? 0 : secondOffset);
    });
}

FormatCode layoutOf(const WavHeader& header) {
    return formatCodeOf(header.channels, header.bitsPerSample);
}

// The block forms of the frame-wise effects.

std::unique_ptr<BlockEffect> muteBlocks(const WavHeader& header, const ParameterBlock&,
                                        std::int64_t) {
    return changeEachBlock(header, [layout = layoutOf(header)](std::uint8_t* first,
                                                               std::int32_t frames, std::int64_t) {
        muteFrames(first, frames, layout);
    });
}

template <bool fadeIn>
std::unique_ptr<BlockEffect> quickFadeBlocks(const WavHeader& header, const ParameterBlock&,
                                             std::int64_t rangeFrames) {
    return changeEachBlock(header, [layout = layoutOf(header), rangeFrames](
                                       std::uint8_t* first, std::int32_t frames, std::int64_t at) {
        quickFadePart(first, frames, layout, fadeIn,
                      {static_cast<std::int32_t>(rangeFrames), static_cast<std::int32_t>(at)});
    });
}

std::unique_ptr<BlockEffect> invertBlocks(const WavHeader& header, const ParameterBlock&,
                                          std::int64_t) {
    return changeEachBlock(header, [header](std::uint8_t* first, std::int32_t frames,
                                            std::int64_t) { invertSamples(first, header, frames); });
}

template <bool leftToRight>
std::unique_ptr<BlockEffect> panBlocks(const WavHeader& header, const ParameterBlock&,
                                       std::int64_t rangeFrames) {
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
    bool runsBackward() const override { return true; }
    void process(std::span<std::uint8_t> frames) override {
        reverseFrames(frames.data(), static_cast<std::int32_t>(frames.size() / header_.blockAlign),
                      layoutOf(header_));
    }

private:
    WavHeader header_;
};

std::unique_ptr<BlockEffect> reverseBlocks(const WavHeader& header, const ParameterBlock&,
                                           std::int64_t) {
    return std::make_unique<ReverseBlocks>(header);
}

std::unique_ptr<BlockEffect> swapBlocks(const WavHeader& header, const ParameterBlock&,
                                        std::int64_t) {
    return changeEachBlock(header, [layout = layoutOf(header)](std::uint8_t* first,
                                                               std::int32_t frames, std::int64_t) {
        swapChannels(first, frames, layout);
    });
}

std::unique_ptr<BlockEffect> volumeBlocks(const WavHeader& header, const ParameterBlock& params,
                                          std::int64_t) {
    return changeEachBlock(header, [layout = layoutOf(header),
                                    factor = double{volumeParamsFrom(params).factor}](
                                       std::uint8_t* first, std::int32_t frames, std::int64_t) {
        scaleFrames(first, frames, layout, factor);
    });
}

// The fade's running factor goes on from one block to the next.
std::unique_ptr<BlockEffect> fadeBlocks(const WavHeader& header, const ParameterBlock& params,
                                        std::int64_t rangeFrames) {
    const FadeParams fade = fadeParamsFrom(params);
    return changeEachBlock(
        header, [layout = layoutOf(header),
                 ramp = fadeRampOf(static_cast<std::int32_t>(rangeFrames), fade.startVolume,
                                   fade.endVolume)](std::uint8_t* first, std::int32_t frames,
                                                    std::int64_t) mutable {
            fadePart(first, frames, layout, ramp);
        });
}

constexpr std::array effects{
    // The Quick Effects submenu: run at once.
    EffectRow{opMute, command::mute, "mute", 0, muteBlocks, nullptr, "Mute"},
    EffectRow{opQuickFadeIn, command::quickFadeIn, "quick-fade-in", 0, quickFadeBlocks<true>,
              nullptr, "Quick Fade In"},
    EffectRow{opQuickFadeOut, command::quickFadeOut, "quick-fade-out", 0,
              quickFadeBlocks<false>, nullptr, "Quick Fade Out"},
    EffectRow{opFixDistortion, command::fixDistortion, "fix-distortion", 0, nullptr,
              forEachChannel<fixDistortion>, "Fix Distortion"},
    EffectRow{opInvert, command::invert, "invert", 0, invertBlocks, nullptr, "Invert"},
    EffectRow{opPanLeftToRight, command::panLeftToRight, "pan-left-to-right", 0,
              panBlocks<true>, nullptr, "Pan Left to Right"},
    EffectRow{opPanRightToLeft, command::panRightToLeft, "pan-right-to-left", 0,
              panBlocks<false>, nullptr, "Pan Right to Left"},
    EffectRow{opReverse, command::reverse, "reverse", 0, reverseBlocks, nullptr, "Reverse"},
    EffectRow{opSwapChannels, command::swapChannels, "swap-channels", 0, swapBlocks, nullptr,
              "Swap Channels"},
    // The Effects menu's dialogs.
    EffectRow{opVolumeBaseline, command::adjustVolumeBaseline, "baseline", dialog::volumeBaseline,
              baselineBlocks, nullptr, "Adjust Volume Baseline"},
    EffectRow{opChangeFrequency, command::changeFrequency, "change-frequency",
              dialog::changeFrequency, nullptr, nullptr, "Change Frequency", true},
    EffectRow{opEcho, command::echo, "echo", dialog::echo, echoBlocks, nullptr, "Echo", true},
    EffectRow{opFade, command::fade, "fade", dialog::fade, fadeBlocks, nullptr, "Fade"},
    // The menu's Filter... says the feature is unavailable; its dialog is not reached yet.
    EffectRow{opFilter, 0, "", dialog::filter, nullptr, forEachChannel<filterChannel>, "Filter"},
    EffectRow{opInsertSilence, command::insertSilence, "insert-silence", dialog::insertSilence,
              nullptr, nullptr, "Insert Silence"},
    EffectRow{opNoiseRemoval, command::noiseRemoval, "noise-removal", dialog::noiseRemoval,
              nullptr, forEachChannel<removeNoise>, "Noise Removal", true},
    EffectRow{opVibrate, command::vibrate, "vibrate", dialog::vibrate, nullptr, vibrateChannels,
              "Vibrate", true},
    EffectRow{opVolume, command::volume, "volume", dialog::volume, volumeBlocks, nullptr,
              "Volume"},
};

template <typename Matches>
const EffectRow* findEffect(Matches matches) {
    for (const EffectRow& row : effects) {
        if (matches(row)) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

std::span<const EffectRow> effectTable() { return effects; }

const EffectRow* effectOfOpcode(std::int8_t opcode) {
    return findEffect([opcode](const EffectRow& row) { return row.opcode == opcode; });
}

const EffectRow* effectOfCommand(CommandWord command) {
    return command == 0 ? nullptr : findEffect([command](const EffectRow& row) {
        return row.command == command;
    });
}

const EffectRow* effectOfCliName(std::string_view name) {
    return name.empty() ? nullptr : findEffect([name](const EffectRow& row) {
        return row.cliName == name;
    });
}

std::unique_ptr<BlockEffect> makeBlockEffect(std::int8_t opcode, const WavHeader& header,
                                             const ParameterBlock& params,
                                             std::int64_t rangeFrames) {
    const EffectRow* row = effectOfOpcode(opcode);
    if (row == nullptr || row->blockForm == nullptr) {
        return nullptr;
    }
    return row->blockForm(header, params, rangeFrames);
}

bool isEffect(std::int8_t opcode) {
    const EffectRow* row = effectOfOpcode(opcode);
    return row != nullptr && (row->blockForm != nullptr || row->routine != nullptr);
}

bool reportsSteps(std::int8_t opcode) {
    const EffectRow* row = effectOfOpcode(opcode);
    return row != nullptr && row->reportsSteps;
}

bool applyEffect(const EditOperation& operation) {
    if (operation.count <= 0) {
        return true;
    }
    const EffectRow* row = effectOfOpcode(operation.opcode);
    if (row == nullptr) {
        return true;
    }
    if (row->routine != nullptr) {
        row->routine(operation);
        return true;
    }
    const WavHeader& header = headerOf(operation);
    const std::unique_ptr<BlockEffect> effect =
        row->blockForm(header, operation.params, operation.count);
    if (effect == nullptr) {
        return false;
    }
    runOnRange(*effect, framesOf(operation), header.blockAlign,
               row->reportsSteps ? Feeding::inSteps : Feeding::whole);
    return true;
}

}  // namespace tessarune
