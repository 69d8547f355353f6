/*
 * Runs an edit operation's effect in place on its document's samples. applyEffect turns the range
 * into a first byte, a frame count and a format code, then switches on the opcode. Most frame-wise
 * routines take those values directly, while channel-wise ones go through forEachChannel or
 * vibrateChannels, which build a ChannelRun for each channel. Samples and headers come from the
 * shared documentTable under the same doc index, so the two entries must describe the same
 * document.
 */
#include "effects/effect_dispatch.h"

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

namespace tessarune {

namespace {

// The range's channel: its first sample and the frames stride bytes apart.
ChannelRun channelOf(const EditOperation& operation, int channel) {
    AudioDocument& document = documentTable.documents[static_cast<std::size_t>(operation.doc)];
    const WavHeader& header = documentTable.headers[static_cast<std::size_t>(operation.doc)];
    const bool wide = header.bitsPerSample == 16;
    ChannelRun run;
    // Stepping by a whole frame keeps the run on one channel: with 4-byte frames in 16-bit stereo,
    // each step passes over the other channel's two bytes.
    run.stride = header.blockAlign;
    run.frames = operation.count;
    run.wide = wide;
    // The start is widened to 64 bits before the multiplication, so an offset beyond 2 GiB does
    // not overflow. In 16-bit stereo with 4-byte frames, start 100 and channel 1 give 100 * 4 + 1
    // * 2 = byte 402.
    run.first = document.samples.data() + std::int64_t{operation.start} * header.blockAlign +
                channel * (wide ? 2 : 1);
    return run;
}

using ChannelEffect = void (*)(const ChannelRun&, const EditOperation&);

bool isStereoDocument(int doc) {
    return documentTable.headers[static_cast<std::size_t>(doc)].channels == 2;
}

// Channel 0 completely, then channel 1.
void forEachChannel(const EditOperation& operation, ChannelEffect effect) {
    effect(channelOf(operation, 0), operation);
    if (isStereoDocument(operation.doc)) {
        effect(channelOf(operation, 1), operation);
    }
}

// Each channel vibrates with the source's matching channel; a mono source serves both.
void vibrateChannels(const EditOperation& operation) {
    const int source = vibrateSourceDocument(operation);
    const WavHeader& sourceHeader = documentTable.headers[static_cast<std::size_t>(source)];
    // Bytes from a source frame's start to its second channel, judged by the source's sample width
    // and not the edited document's: 2 for 16-bit stereo, 1 for 8-bit stereo.
    const std::int32_t secondOffset =
        sourceHeader.channels != 2 ? 0 : (sourceHeader.bitsPerSample == 16 ? 2 : 1);
    vibrate(channelOf(operation, 0), operation, 0);
    if (isStereoDocument(operation.doc)) {
        vibrate(channelOf(operation, 1), operation, secondOffset);
    }
}

}  // namespace

// These cases must stay in step with the switch in applyEffect: an opcode listed here without a
// case there would count as an effect yet change nothing.
bool isEffect(std::int8_t opcode) {
    switch (opcode) {
        case opMute:
        case opQuickFadeIn:
        case opQuickFadeOut:
        case opInvert:
        case opPanLeftToRight:
        case opPanRightToLeft:
        case opReverse:
        case opSwapChannels:
        case opFixDistortion:
        case opVolume:
        case opFade:
        case opEcho:
        case opVibrate:
        case opVolumeBaseline:
        case opFilter:
        case opNoiseRemoval:
            return true;
        default:
            return false;
    }
}

void applyEffect(const EditOperation& operation) {
    // An empty or negative range ends here, before any address is formed from it.
    if (operation.count <= 0) {
        return;
    }
    const WavHeader& header = documentTable.headers[static_cast<std::size_t>(operation.doc)];
    const FormatCode layout = formatCodeOf(header.channels, header.bitsPerSample);
    std::uint8_t* first = documentTable.documents[static_cast<std::size_t>(operation.doc)]
                              .samples.data() +
                          std::int64_t{operation.start} * header.blockAlign;
    const std::int32_t frames = operation.count;
    switch (operation.opcode) {
        case opMute:
            muteFrames(first, frames, layout);
            break;
        case opQuickFadeIn:
            quickFade(first, frames, layout, true);
            break;
        case opQuickFadeOut:
            quickFade(first, frames, layout, false);
            break;
        case opInvert:
            invertSamples(first, header, frames);
            break;
        case opPanLeftToRight:
            panFrames(first, frames, layout, true);
            break;
        case opPanRightToLeft:
            panFrames(first, frames, layout, false);
            break;
        case opReverse:
            reverseFrames(first, frames, layout);
            break;
        case opSwapChannels:
            swapChannels(first, frames, layout);
            break;
        case opVolume:
            scaleFrames(first, frames, layout, volumeParamsFrom(operation.params).factor);
            break;
        // The braces give the decoded parameters their own scope; without them the later case
        // labels would jump past an initialisation, which C++ rejects.
        case opFade: {
            const FadeParams fade = fadeParamsFrom(operation.params);
            fadeFrames(first, frames, layout, fade.startVolume, fade.endVolume);
            break;
        }
        case opFixDistortion:
            forEachChannel(operation, fixDistortion);
            break;
        case opEcho:
            forEachChannel(operation, echo);
            break;
        case opVolumeBaseline:
            forEachChannel(operation, adjustBaseline);
            break;
        case opNoiseRemoval:
            forEachChannel(operation, removeNoise);
            break;
        case opVibrate:
            vibrateChannels(operation);
            break;
        case opFilter:
            forEachChannel(operation, filterChannel);
            break;
        default:
            break;
    }
}

}  // namespace tessarune
