/*
 * Keeps one table row per effect and answers every lookup from it, whether by opcode, menu command
 * or command-line name. applyEffect finds the row of an operation's opcode and calls its routine,
 * which has the same one-argument form for all effects. Small adapters behind that form decode the
 * parameters and locate the samples through the shared documentTable, then call the frame-wise or
 * channel-wise code. Stereo channel-wise effects also split their progress between the channels
 * and check for cancellation in between. A row may lack a routine; such an operation can be looked
 * up, but applyEffect leaves its range alone.
 */
#include "effects/effect_table.h"

#include <array>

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

// The range's frames, for the frame-wise effects.
struct FrameRange {
    // Points into the document's own sample storage, so writes through it change the document, and
    // it must not be kept once that storage may be reallocated.
    std::uint8_t* first;
    std::int32_t frames;
    FormatCode layout;
};

FrameRange framesOf(const EditOperation& operation) {
    const WavHeader& header = headerOf(operation);
    // Widening the start first keeps the byte offset in 64 bits: frame 600,000,000 at 4 bytes a
    // frame lies at byte 2,400,000,000, beyond a 32-bit int.
    std::uint8_t* first = documentTable.documents[static_cast<std::size_t>(operation.doc)]
                              .samples.data() +
                          std::int64_t{operation.start} * header.blockAlign;
    return {first, operation.count, formatCodeOf(header.channels, header.bitsPerSample)};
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
    // A mono document has a single pass, which therefore keeps the whole of the progress instead
    // of stopping at half.
    if (!isStereoDocument(operation.doc)) {
        each(0);
        return;
    }
    {
        // The enclosing braces end this share's lifetime before the second one is created, so the
        // two never overlap.
        const WorkShare first(0.0, 0.5);
        each(0);
    }
    // Checked only between the channels; stopping in the middle of one is left to the effect
    // itself. Channel 0 keeps whatever was already written to it.
    if (!workCancelled()) {
        const WorkShare second(0.5, 1.0);
        each(1);
    }
}

// Taking the effect as a template argument makes each instantiation a plain function of the
// operation alone, which is the form a table row can hold. A channel effect passed at run time
// would need a capturing lambda, and that does not convert to a function pointer.
template <ChannelEffect effect>
void forEachChannel(const EditOperation& operation) {
    forBothChannels(
        operation, [&operation](int channel) { effect(channelOf(operation, channel), operation); });
}

// Each channel vibrates with the source's matching channel; a mono source serves both.
void vibrateChannels(const EditOperation& operation) {
    const int source = vibrateSourceDocument(operation);
    const WavHeader& sourceHeader = documentTable.headers[static_cast<std::size_t>(source)];
    // A byte offset within the source's frame, so it follows the source's format even when the
    // edited document's differs: 2 for 16-bit stereo, 1 for 8-bit stereo.
    const std::int32_t secondOffset =
        sourceHeader.channels != 2 ? 0 : (sourceHeader.bitsPerSample == 16 ? 2 : 1);
    forBothChannels(operation, [&operation, secondOffset](int channel) {
        vibrate(channelOf(operation, channel), operation, channel == 0 ? 0 : secondOffset);
    });
}

void mute(const EditOperation& operation) {
    const FrameRange range = framesOf(operation);
    muteFrames(range.first, range.frames, range.layout);
}

// The direction is a template argument so that both fades fit the table's one-argument form; pan
// does the same.
template <bool fadeIn>
void quickFadeOf(const EditOperation& operation) {
    const FrameRange range = framesOf(operation);
    quickFade(range.first, range.frames, range.layout, fadeIn);
}

void invert(const EditOperation& operation) {
    invertSamples(framesOf(operation).first, headerOf(operation), operation.count);
}

template <bool leftToRight>
void pan(const EditOperation& operation) {
    const FrameRange range = framesOf(operation);
    panFrames(range.first, range.frames, range.layout, leftToRight);
}

void reverse(const EditOperation& operation) {
    const FrameRange range = framesOf(operation);
    reverseFrames(range.first, range.frames, range.layout);
}

void swap(const EditOperation& operation) {
    const FrameRange range = framesOf(operation);
    swapChannels(range.first, range.frames, range.layout);
}

void volume(const EditOperation& operation) {
    const FrameRange range = framesOf(operation);
    scaleFrames(range.first, range.frames, range.layout,
                volumeParamsFrom(operation.params).factor);
}

void fade(const EditOperation& operation) {
    const FrameRange range = framesOf(operation);
    const FadeParams params = fadeParamsFrom(operation.params);
    fadeFrames(range.first, range.frames, range.layout, params.startVolume, params.endVolume);
}

// Opcodes, nonzero commands and command-line names should be unique, because a search stops at the
// first matching row and would hide a later one. The rows with a null routine, Change Frequency
// and Insert Silence, are here for their lookups only. Filter's command is 0, which
// effectOfCommand never searches for, so that row is not reachable by command.
constexpr std::array effects{
    // The Quick Effects submenu: run at once.
    EffectRow{opMute, command::mute, "mute", 0, mute, "Mute"},
    EffectRow{opQuickFadeIn, command::quickFadeIn, "quick-fade-in", 0, quickFadeOf<true>,
              "Quick Fade In"},
    EffectRow{opQuickFadeOut, command::quickFadeOut, "quick-fade-out", 0, quickFadeOf<false>,
              "Quick Fade Out"},
    EffectRow{opFixDistortion, command::fixDistortion, "fix-distortion", 0,
              forEachChannel<fixDistortion>, "Fix Distortion"},
    EffectRow{opInvert, command::invert, "invert", 0, invert, "Invert"},
    EffectRow{opPanLeftToRight, command::panLeftToRight, "pan-left-to-right", 0, pan<true>,
              "Pan Left to Right"},
    EffectRow{opPanRightToLeft, command::panRightToLeft, "pan-right-to-left", 0, pan<false>,
              "Pan Right to Left"},
    EffectRow{opReverse, command::reverse, "reverse", 0, reverse, "Reverse"},
    EffectRow{opSwapChannels, command::swapChannels, "swap-channels", 0, swap, "Swap Channels"},
    // The Effects menu's dialogs.
    EffectRow{opVolumeBaseline, command::adjustVolumeBaseline, "baseline", dialog::volumeBaseline,
              forEachChannel<adjustBaseline>, "Adjust Volume Baseline"},
    EffectRow{opChangeFrequency, command::changeFrequency, "change-frequency",
              dialog::changeFrequency, nullptr, "Change Frequency", true},
    EffectRow{opEcho, command::echo, "echo", dialog::echo, forEachChannel<echo>, "Echo", true},
    EffectRow{opFade, command::fade, "fade", dialog::fade, fade, "Fade"},
    // The menu's Filter... says the feature is unavailable; its dialog is not reached yet.
    EffectRow{opFilter, 0, "", dialog::filter, forEachChannel<filterChannel>, "Filter"},
    EffectRow{opInsertSilence, command::insertSilence, "insert-silence", dialog::insertSilence,
              nullptr, "Insert Silence"},
    EffectRow{opNoiseRemoval, command::noiseRemoval, "noise-removal", dialog::noiseRemoval,
              forEachChannel<removeNoise>, "Noise Removal", true},
    EffectRow{opVibrate, command::vibrate, "vibrate", dialog::vibrate, vibrateChannels, "Vibrate",
              true},
    EffectRow{opVolume, command::volume, "volume", dialog::volume, volume, "Volume"},
};

// The returned pointer refers to the static table, so it stays valid for the whole run and the
// caller does not own it. Callers must handle null, which means that no row matched.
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
    // Command 0 marks a row without a menu command, so it is turned away before the search;
    // otherwise it would find the Filter row.
    return command == 0 ? nullptr : findEffect([command](const EffectRow& row) {
        return row.command == command;
    });
}

const EffectRow* effectOfCliName(std::string_view name) {
    // An empty name is rejected before the search, so it can never select an effect, whatever the
    // rows hold.
    return name.empty() ? nullptr : findEffect([name](const EffectRow& row) {
        return row.cliName == name;
    });
}

// Having a row is not enough: opInsertSilence is found in the table but gives false, since its
// routine is null. This is the same condition under which applyEffect calls something.
bool isEffect(std::int8_t opcode) {
    const EffectRow* row = effectOfOpcode(opcode);
    return row != nullptr && row->routine != nullptr;
}

// Does not look at the routine, so it can be true where isEffect is false, as for
// opChangeFrequency. An unknown opcode gives false.
bool reportsSteps(std::int8_t opcode) {
    const EffectRow* row = effectOfOpcode(opcode);
    return row != nullptr && row->reportsSteps;
}

void applyEffect(const EditOperation& operation) {
    if (operation.count <= 0) {
        return;
    }
    // An unknown opcode and a row without a routine both fall through silently; a caller that
    // needs to tell whether anything would run must ask isEffect.
    if (const EffectRow* row = effectOfOpcode(operation.opcode); row && row->routine) {
        row->routine(operation);
    }
}

}  // namespace tessarune
