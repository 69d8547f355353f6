/*
 * Streams a document, or a held block of frames, through the device's looping ring. playCommand
 * and playSamples choose the sound and hand its part to startStream, which fixes the byte ratio,
 * fills the ring from its start and starts the device and the timer. From then on
 * playbackTimerTick follows the cursor and refills the half it is not in, with silence once the
 * data is used up, until the end has been played and finish() resets everything. The functions
 * share playbackState, and startDevice has to succeed before a new playback can begin.
 */
#include "playback/streaming_playback.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "document/command_ids.h"
#include "document/document_table.h"
#include "document/transfer_buffer.h"
#include "formats/mixing.h"
#include "formats/resampling.h"
#include "formats/sample_conversion.h"
#include "formats/sample_cursor.h"
#include "platform/commands.h"
#include "platform/message_boxes.h"
#include "platform/sound_device.h"
#include "platform/timers.h"
#include "playback/playback_state.h"
#include "view/level_meter.h"
#include "view/play_cursor.h"

namespace tessarune {

namespace {

constexpr const char* deviceError = "DirectSound Error!";
constexpr const char* silentDevice =
    "No sound output device could be opened. Playback will be silent.";

PlaybackState& state() { return playbackState; }

void useDeviceFormat(const DeviceFormat& format) {
    deviceHeader = headerTemplate;
    deviceHeader.channels = format.channels;
    deviceHeader.sampleRate = format.sampleRate;
    deviceHeader.bitsPerSample = format.bitsPerSample;
    // For 16-bit stereo this is 2 * 16 / 8 = 4 bytes a frame, and at 44100 Hz the byteRate below
    // is 176400.
    deviceHeader.blockAlign = static_cast<std::uint16_t>(format.channels * format.bitsPerSample / 8);
    deviceHeader.byteRate = format.sampleRate * deviceHeader.blockAlign;
}

// Keeps byte counts on frame borders: 1003 with a multiple of 4 gives 1000. The multiple must not
// be zero.
std::int64_t roundDown(std::int64_t value, std::int64_t multiple) {
    return value / multiple * multiple;
}

struct ByteRange {
    std::int64_t start;
    std::int64_t end;
};

// The selection when there is one, else from the cursor to the end; of what is in memory.
ByteRange partToPlay(const AudioDocument& document) {
    // Both ends are held to playable, so start cannot pass end: with 1000 bytes in memory, a
    // selection of 400 bytes at 900 becomes 900 to 1000.
    const std::int64_t playable = bytesHeldFromStart(document);
    const std::int64_t start = std::min<std::int64_t>(document.selStart, playable);
    const std::int64_t end =
        document.selLength > 0 ? std::min<std::int64_t>(start + document.selLength, playable)
                               : playable;
    return {start, end};
}

// The sound a stream reads: a document's, or frames held for playing.
struct PlayedSound {
    // A reference and a bare pointer own nothing, so a PlayedSound is good only until the document
    // table or the held samples change. The code here makes a new one for each fill and each
    // metering.
    const WavHeader& header;
    const std::uint8_t* samples;
    std::int64_t held;  // the bytes there are to read
};

PlayedSound soundOfDocument(int document) {
    const AudioDocument& source = documentTable.documents[static_cast<std::size_t>(document)];
    // Only what is in memory is read: a document of which only the beginning could be
    // loaded plays that beginning, then silence.
    return {documentTable.headers[static_cast<std::size_t>(document)], source.samples.data(),
            bytesHeldFromStart(source)};
}

PlayedSound playedSound() {
    const PlaybackState& s = playbackState;
    if (s.playsSamples) {
        return {s.samplesHeader, s.samples.data(), static_cast<std::int64_t>(s.samples.size())};
    }
    return soundOfDocument(s.playDocument);
}

bool isInFirstHalf(std::int32_t ringPosition) { return ringPosition < halfRing; }

// Past the part's end the device plays the silence written after it until the next tick
// finishes.
bool isPastTheEnd(const PlaybackState& s, std::int32_t cursor) {
    // Part of the data is not in the ring yet, so the end cannot have been reached.
    if (s.remainingBytes > 0) {
        return false;
    }
    // endPosition is one past the last data byte, so a part that exactly fills the first half ends
    // at halfRing and still belongs to that half.
    const bool endInFirstHalf = s.endPosition <= halfRing;
    const bool inEndHalf = isInFirstHalf(cursor) == endInFirstHalf;
    const bool ending = s.stage == Stage::endsInFirstHalf || s.stage == Stage::endsInSecondHalf;
    // Either the cursor is at or beyond the end in the half that holds it, or the other half has
    // already been silenced and the cursor has moved into it. In the two "ended" stages the other
    // half still holds sound to be heard, so being there does not count.
    return (inEndHalf && cursor >= s.endPosition) || (ending && !inEndHalf);
}

void moveCursorTo(std::int64_t frame) {
    if (frame >= 0) {
        showPlayCursor(frame);
    }
}

// 8-bit samples are unsigned and rest at 128; wider ones are signed and rest at 0.
std::uint8_t deviceSilence() { return deviceHeader.bitsPerSample == 8 ? 128 : 0; }

// Converts `frames` source frames (at the document's rate) into `deviceFrames` device
// frames at target; returns the device bytes written. A run that the scratch buffer cannot
// hold is left out.
std::int64_t convertSlice(std::uint8_t* target, const WavHeader& header,
                          const std::uint8_t* source, std::int32_t frames,
                          std::int32_t deviceFrames) {
    const ConversionCode code = conversionCodeOf(header.channels, header.bitsPerSample,
                                                 deviceHeader.channels, deviceHeader.bitsPerSample);
    // At equal rates the frames go straight to the target, without the scratch buffer and its size
    // limit.
    if (header.sampleRate == deviceHeader.sampleRate) {
        convertFrames(target, source, frames, code, mixOptions);
        return std::int64_t{frames} * deviceHeader.blockAlign;
    }
    const std::int64_t sourceBytes = std::int64_t{frames} * header.blockAlign;
    // The cap at deviceFrames keeps the result inside the slice of the ring that the caller asked
    // for.
    const std::int64_t resampledFrames =
        std::min<std::int64_t>(scaleFloor(frames, header.sampleRate, deviceHeader.sampleRate),
                               deviceFrames);
    // The run must fit the scratch buffer both before and after resampling. Returning 0 makes
    // fillFrom write silence over the whole region.
    if (std::max(sourceBytes, resampledFrames * header.blockAlign) > transferBufferSize) {
        return 0;
    }
    std::memcpy(transferBuffer.get(), source, static_cast<std::size_t>(sourceBytes));
    // Only the rate changes in this step; the frames keep the document's channels and sample size
    // until convertFrames. A true result counts as a failure.
    if (resample(transferBuffer.get(), header, deviceHeader.sampleRate, 0, frames)) {
        return 0;
    }
    // The resampled run may come out a frame short of the slice; the rest stays silent
    // rather than playing whatever the scratch buffer held.
    convertFrames(target, transferBuffer.get(), static_cast<std::int32_t>(resampledFrames), code,
                  mixOptions);
    return resampledFrames * deviceHeader.blockAlign;
}

// The pause has to come first: it stops the device, which resetPlayback does not do.
void finish() {
    pausePlayback();
    resetPlayback();
}

// The frames of the played document heard since the last tick go to the level meter; a
// tick with none lets its levels fall.
void meterHeard(std::int64_t frame) {
    PlaybackState& s = state();
    const PlayedSound sound = soundOfDocument(s.playDocument);
    const std::int64_t held = sound.held / sound.header.blockAlign;
    // The run goes from the first unmetered frame up to, but not including, the one now playing:
    // marks of 1000 and 5000 meter 4000 frames. It is cut at what is in memory, and the mark does
    // not move back.
    const std::int64_t first = s.meteredFrame;
    const std::int64_t end = std::min(frame, held);
    if (first >= 0 && end > first) {
        meterFrames(sound.header, sound.samples + first * sound.header.blockAlign, end - first,
                    s.meterClockMs);
    } else {
        meterSilence(s.meterClockMs);
    }
    s.meteredFrame = std::max(first, frame);
    paintLevelMeter();
}

void stopMeter() {
    state().meteredFrame = -1;
    state().meterClockMs = 0;
    if (levelMeter.channels != 0) {
        resetLevelMeter();
        paintLevelMeter();
    }
}

}  // namespace

bool startDevice() {
    if (state().deviceOpen) {
        return true;
    }
    switch (soundDevice().open()) {
        case SoundDevice::OpenResult::failed:
            showWarning(deviceError, deviceError);
            return false;
        case SoundDevice::OpenResult::silent:
            // The silent device counts as open from here on, and streaming runs on it as on a real
            // one.
            showWarning(silentDevice, deviceError);
            break;
        case SoundDevice::OpenResult::opened:
            break;
    }
    useDeviceFormat(soundDevice().format());
    // Set before resetPlayback, which asks about lost ring content only when the device is open.
    state().deviceOpen = true;
    resetPlayback();
    return true;
}

void releaseDevice() {
    // The timer goes first, so that no later tick asks a closed device for its cursor.
    timers().stopTimer(playTimer);
    if (state().deviceOpen) {
        soundDevice().close();
        state().deviceOpen = false;
    }
}

// Works with or without an open device. startByte, totalBytes and byteRatio keep their old values,
// which framePlaying ignores once playMode is stopped.
void resetPlayback() {
    if (state().deviceOpen && soundDevice().isLost()) {
        soundDevice().restore();
    }
    state().remainingBytes = 0;
    state().sourcePosition = 0;
    state().savedPosition = 0;
    state().playMode = PlayMode::stopped;
    state().stage = Stage::stopped;
    state().playsSamples = false;
    state().samples = {};
    timers().stopTimer(playTimer);
    hidePlayCursor();
    stopMeter();
}

// Returns true on failure, as pausePlayback does. playMode becomes playing either way, so a caller
// that gets true has to reset.
bool resumePlayback() {
    SoundDevice& device = soundDevice();
    device.setPosition(state().savedPosition);
    const bool failed = !device.play();
    state().playMode = PlayMode::playing;
    return failed;
}

bool pausePlayback() {
    if (!state().deviceOpen) {
        return true;
    }
    SoundDevice& device = soundDevice();
    const bool failed = !device.stop();
    // Read after the stop, so that a resume continues where the device halted.
    state().savedPosition = device.position();
    state().playMode = PlayMode::paused;
    return failed;
}

namespace {

// Writes the next `bytes` device bytes of the sound into the ring and advances the two counters.
// The start and the scale come from the shared startByte and byteRatio even when the caller brings
// its own counters, so those must be set beforehand.
void fillFrom(const PlayedSound& sound, std::int32_t ringOffset, std::int32_t bytes,
              std::int64_t& sourcePosition, std::int64_t& remainingBytes) {
    const WavHeader& header = sound.header;
    const std::int64_t blockAlign = header.blockAlign;
    const double ratio = state().byteRatio;
    // For 8-bit mono at 22050 Hz on a 44100 Hz 16-bit stereo device the ratio is 0.125, so 1000
    // device bytes need 125 document bytes. Rounding to whole frames keeps the channels from
    // slipping.
    const std::int64_t sourceBytes =
        roundDown(static_cast<std::int64_t>(bytes * ratio), blockAlign);
    // Worked out afresh from the device position for each fill, not summed from earlier slices, so
    // rounding losses do not add up.
    const std::int64_t sourceStart =
        state().startByte +
        roundDown(static_cast<std::int64_t>(static_cast<double>(sourcePosition) * ratio), blockAlign);
    // The whole region to complete is locked, not only the slice: its tail becomes silence.
    const std::int32_t regionEnd = bytes > halfRing ? ringSize : halfRing;

    SoundDevice& device = soundDevice();
    // regionEnd serves as a length here: half a ring, or the whole ring, which avoids wrapping
    // only from offset 0.
    std::uint8_t* region = device.lock(ringOffset, regionEnd);
    if (region == nullptr) {
        // The ring is restored and tried once more. If that fails too, the counters stay
        // unchanged, so the same data is next to be converted.
        device.restore();
        region = device.lock(ringOffset, regionEnd);
        if (region == nullptr) {
            return;
        }
    }
    std::int64_t written = 0;
    std::int64_t converted = 0;
    if (remainingBytes > 0) {
        if (sourceStart + sourceBytes <= sound.held) {
            converted = convertSlice(region, header, sound.samples + sourceStart,
                                     static_cast<std::int32_t>(sourceBytes / blockAlign),
                                     bytes / deviceHeader.blockAlign);
        }
        // The slice counts as used even when nothing could be converted for it, because its time
        // passes as silence. Otherwise remainingBytes would not fall and the stream would not end.
        written = bytes;
    }
    std::memset(region + converted, deviceSilence(), static_cast<std::size_t>(regionEnd - converted));
    device.unlock();
    sourcePosition += written;
    remainingBytes -= written;
}

void fillPlayed(std::int32_t ringOffset, std::int32_t bytes) {
    fillFrom(playedSound(), ringOffset, bytes, state().sourcePosition, state().remainingBytes);
}

// Starts streaming part of the sound played, from the ring's start; nothing when the part
// is shorter than a device frame.
void startStream(const WavHeader& header, ByteRange part) {
    PlaybackState& s = state();
    const auto documentRate = static_cast<std::uint32_t>(header.blockAlign * header.sampleRate);
    const auto deviceRate =
        static_cast<std::uint32_t>(deviceHeader.blockAlign * deviceHeader.sampleRate);
    const double ratio = static_cast<double>(documentRate) / static_cast<double>(deviceRate);
    const std::int64_t total = roundDown(
        static_cast<std::int64_t>(static_cast<double>(part.end - part.start) / ratio),
        deviceHeader.blockAlign);
    // Less than one device frame: nothing that could be heard.
    if (total <= 0) {
        return;
    }
    s.startByte = part.start;
    s.totalBytes = total;
    s.sourcePosition = 0;
    s.savedPosition = 0;
    s.byteRatio = ratio;
    s.remainingBytes = total;
    // One million bytes of 8-bit mono at 22050 Hz become 8,000,000 device bytes on 44100 Hz 16-bit
    // stereo, and 8,000,000 % 1,048,576 puts the end at 659,968. A remainder of 0 means the data
    // fills the ring to its last byte, so the end is ringSize, not 0.
    const auto endInRing = static_cast<std::int32_t>(total % ringSize);
    s.endPosition = endInRing == 0 ? ringSize : endInRing;
    // A part within the first half can enter its last stage at once, since the other half is
    // silenced below. One that fits the ring must first play into the second half. A longer one
    // fills the ring and waits for the cursor to reach the second half.
    s.stage = total <= halfRing  ? Stage::endsInFirstHalf
              : total <= ringSize ? Stage::endedInSecondHalf
                                  : Stage::secondHalfNewest;
    fillPlayed(0, static_cast<std::int32_t>(std::min<std::int64_t>(total, ringSize)));
    // A short part leaves the second half as the last playing left it: silence it, or the
    // cursor would play old sound past the end before the next tick stops it.
    if (total <= halfRing) {
        fillPlayed(halfRing, 0);
    }
    if (resumePlayback()) {
        resetPlayback();
    } else {
        timers().startTimer(playTimer, playTimerPeriodMs);
        // framePlaying needs the counters and the playMode set above. For held samples it gives
        // -1, which leaves the play cursor and the meter alone.
        s.meteredFrame = framePlaying();
        moveCursorTo(s.meteredFrame);
    }
}

}  // namespace

// For a caller that advances counters of its own instead of the shared ones.
void fillHalf(int document, std::int32_t ringOffset, std::int32_t bytes,
              std::int64_t& sourcePosition, std::int64_t& remainingBytes) {
    fillFrom(soundOfDocument(document), ringOffset, bytes, sourcePosition, remainingBytes);
}

void playCommand() {
    PlaybackState& s = state();
    // A paused stream goes on whichever document is current by now. The timer needs no start,
    // because pausing leaves it running.
    if (s.playMode == PlayMode::paused) {
        if (resumePlayback()) {
            resetPlayback();
        }
        return;
    }
    const AudioDocument& document = *documentTable.currentDocument;
    if (s.playMode == PlayMode::playing || document.dataBytes == 0 || !s.deviceOpen) {
        return;
    }
    s.playsSamples = false;
    s.samples = {};
    // Later fills find the document by this index, not by whichever one is current then.
    s.playDocument = documentTable.currentIndex;
    startStream(*documentTable.currentHeader, partToPlay(document));
}

void playSamples(const WavHeader& header, std::vector<std::uint8_t> frames) {
    // Stops whatever plays and drops earlier held frames before the new ones move in.
    stopCommand();
    PlaybackState& s = state();
    if (!s.deviceOpen || header.blockAlign == 0 || header.sampleRate == 0) {
        return;
    }
    // These fields are set before startStream, because the first fill picks its source by them.
    s.playsSamples = true;
    s.samplesHeader = header;
    s.samples = std::move(frames);
    const auto bytes = static_cast<std::int64_t>(s.samples.size());
    // A broken frame at the end is left out: 1003 bytes of 4-byte frames play as 1000.
    startStream(s.samplesHeader, {0, bytes - bytes % header.blockAlign});
    // Still stopped means that the part was too short or the device did not start, so the frames
    // are released.
    if (s.playMode == PlayMode::stopped) {
        s.playsSamples = false;
        s.samples = {};
    }
}

bool playsSamples() {
    return state().playsSamples && state().playMode != PlayMode::stopped;
}

void pauseCommand() {
    switch (state().playMode) {
        case PlayMode::paused:
            sendCommand(command::play);
            break;
        case PlayMode::playing:
            if (pausePlayback()) {
                resetPlayback();
            }
            break;
        case PlayMode::stopped:
            break;
    }
}

void stopCommand() {
    pausePlayback();
    resetPlayback();
}

void playOrStopCommand() {
    if (state().playMode == PlayMode::playing) {
        stopCommand();
    } else {
        playCommand();
    }
}

std::int64_t framePlaying() {
    const PlaybackState& s = state();
    if (s.playMode == PlayMode::stopped || s.totalBytes <= 0 || s.playsSamples) {
        return -1;
    }
    const std::int32_t cursor =
        s.playMode == PlayMode::playing ? soundDevice().position() : s.savedPosition;
    // Device byte d of the part sits at ring position d mod ringSize, and the cursor plays
    // within the last ring's worth written.
    std::int64_t played = s.totalBytes - 1;
    // Past the end the distance to the newest data says nothing about progress, so the part's last
    // byte is kept.
    if (!isPastTheEnd(s, cursor)) {
        // The cursor's distance behind the newest data gives its place in the part. With 2,097,152
        // bytes converted and the cursor at 1000, it is 1,047,576 behind, so byte 1,049,576 is
        // playing. A remainder of 0 means the oldest byte in the ring, a full ring behind.
        std::int64_t behind = (s.sourcePosition - cursor) % ringSize;
        if (behind <= 0) {
            behind += ringSize;
        }
        played = std::clamp<std::int64_t>(s.sourcePosition - behind, 0, s.totalBytes - 1);
    }
    const WavHeader& header = documentTable.headers[static_cast<std::size_t>(s.playDocument)];
    const auto bytesIn = static_cast<std::int64_t>(static_cast<double>(played) * s.byteRatio);
    const auto partBytes =
        static_cast<std::int64_t>(static_cast<double>(s.totalBytes) * s.byteRatio);
    // Holds the result to the part's last frame; the minimum of 1 keeps a part that rounds to 0
    // bytes from ending before startByte.
    const std::int64_t lastFrame =
        (s.startByte + std::max<std::int64_t>(partBytes, 1) - 1) / header.blockAlign;
    return std::min<std::int64_t>((s.startByte + bytesIn) / header.blockAlign, lastFrame);
}

void playbackTimerTick() {
    PlaybackState& s = state();
    // The clock also moves in a pause, so that the levels can fall while nothing is heard.
    s.meterClockMs += playTimerPeriodMs;
    if (s.playMode == PlayMode::paused && s.meteredFrame >= 0) {
        meterSilence(s.meterClockMs);
        paintLevelMeter();
    }
    if (s.playMode != PlayMode::playing) {
        return;
    }
    const std::int32_t cursor = soundDevice().position();
    s.savedPosition = cursor;
    const bool ending = s.stage == Stage::endsInFirstHalf || s.stage == Stage::endsInSecondHalf;
    // The end may lie well inside a half, so this does not wait for the cursor to leave it.
    if (ending && cursor >= s.endPosition) {
        finish();
        return;
    }
    const auto slice = static_cast<std::int32_t>(std::min<std::int64_t>(s.remainingBytes, halfRing));
    const bool inFirstHalf = cursor < halfRing;
    // A half is written only while the cursor is in the other one, and the stage changes with the
    // write, so further ticks in the same half write nothing. A long part alternates between the
    // first two stages until remainingBytes reaches 0, then passes through an "ended" stage to an
    // "ends" stage. A tick must fall within each pass through a half, or old data is played again.
    switch (s.stage) {
        case Stage::firstHalfNewest:
            if (inFirstHalf) {
                fillPlayed(halfRing, slice);
                s.stage = s.remainingBytes > 0 ? Stage::secondHalfNewest : Stage::endedInSecondHalf;
            }
            break;
        case Stage::secondHalfNewest:
            if (!inFirstHalf) {
                fillPlayed(0, slice);
                s.stage = s.remainingBytes > 0 ? Stage::firstHalfNewest : Stage::endedInFirstHalf;
            }
            break;
        case Stage::endedInFirstHalf:
            if (inFirstHalf) {
                // Nothing remains to convert, so this writes only silence, and the cursor can run
                // past the end without meeting old sound.
                fillPlayed(halfRing, halfRing);
                s.stage = Stage::endsInFirstHalf;
            }
            break;
        case Stage::endedInSecondHalf:
            if (!inFirstHalf) {
                fillPlayed(0, halfRing);
                s.stage = Stage::endsInSecondHalf;
            }
            break;
        case Stage::endsInFirstHalf:
            if (!inFirstHalf) {
                finish();
            }
            break;
        case Stage::endsInSecondHalf:
            // The cursor may wrap to the ring's start between two ticks; it is then below
            // endPosition and the check before the switch does not catch it.
            if (inFirstHalf) {
                finish();
            }
            break;
        case Stage::stopped:
            break;
    }
    // finish() leaves playMode stopped, so the closing tick does not bring the play cursor back.
    if (s.playMode == PlayMode::playing) {
        const std::int64_t frame = framePlaying();
        if (frame >= 0) {
            meterHeard(frame);
        }
        moveCursorTo(frame);
    }
}

}  // namespace tessarune
