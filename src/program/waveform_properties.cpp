/*
 * Measures a range of a document's samples and turns the figures into lines of text. The range is
 * worked out first and cut to whole frames, then its bytes go piece by piece through a callback
 * into the statistics, and the finished figures are formatted together with the header. The
 * finished lines are kept in one shared list, which is replaced only after a measurement has run
 * to its end, so a cancelled one leaves the earlier lines in place.
 */
#include "program/waveform_properties.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "platform/progress.h"
#include "view/time_text.h"

namespace tessarune {

namespace {

std::vector<std::string> lastLines;

// Bytes measured between two looks at Cancel: a few milliseconds of work.
constexpr std::int32_t pieceBytes = 1 << 20;

constexpr const char* absent = "\xE2\x80\x94";  // an em dash

// printf into a string; a rounded zero loses its minus sign.
template <typename... Values>
std::string printed(const char* format, Values... values) {
    // Longer output is cut to 95 characters, so the formats passed in must stay short.
    char text[96];
    std::snprintf(text, sizeof text, format, values...);
    std::string result(text);
    if (result.starts_with('-') && result.find_first_not_of("-0.") == std::string::npos) {
        result.erase(0, 1);
    }
    return result;
}

std::string level(const std::optional<double>& value, const char* format) {
    return value ? printed(format, *value) : std::string(absent);
}

std::string formatLine(const WavHeader& header) {
    return "Format: " + std::to_string(header.sampleRate) + " Hz, " +
           std::to_string(header.bitsPerSample) + "-bit, " +
           (header.channels == 2 ? "Stereo" : "Mono");
}

std::string lengthLine(const WavHeader& header, std::int64_t frames) {
    // The product is taken in 64 bits before the division, which drops any part of a millisecond:
    // 66150 frames at 44100 Hz give 1500. A sample rate of zero gives a length of 0 instead of a
    // division by zero.
    const std::int64_t milliseconds =
        header.sampleRate == 0 ? 0 : frames * 1000 / std::int64_t{header.sampleRate};
    return "Length: " + std::to_string(frames) + " frames (" + timeText(milliseconds) + ")";
}

// The peak's level and the RMS may be missing and so go through level, which puts the dash in
// their place; the DC offset is a plain number and is printed directly.
void addChannelLines(std::vector<std::string>& lines, const std::string& name,
                     const ChannelFigures& channel) {
    lines.push_back(name + " peak: " + std::to_string(channel.peak) + " (" +
                    level(channel.peakDbfs, "%.2f dBFS") + ")");
    lines.push_back(name + " RMS: " + level(channel.rmsDbfs, "%.2f dBFS"));
    lines.push_back(name + " DC offset: " + printed("%.6f", channel.dcOffset));
    lines.push_back(name + " clipped samples: " + std::to_string(channel.clipped));
}

// A lone channel has no side to name. With more, index 0 is Left, 1 is Right, and index 2 reads
// "Channel 3".
std::string channelName(std::size_t index, std::size_t count) {
    if (count == 1) {
        return "Channel";
    }
    return index == 0 ? "Left" : index == 1 ? "Right" : "Channel " + std::to_string(index + 1);
}

}  // namespace

MeasuredPart measuredPartOf(const AudioDocument& document) {
    const auto held = static_cast<std::int32_t>(bytesHeldFromStart(document));
    const std::int32_t frameBytes = std::max<std::int32_t>(document.blockAlign, 1);
    const bool selection = document.selLength > 0;
    // Both ends are limited to the bytes in memory, so a selection lying wholly beyond them
    // measures 0 bytes but still counts as a selection.
    const std::int32_t start = selection ? std::min(document.selStart, held) : 0;
    const std::int32_t end = selection ? std::min(document.selStart + document.selLength, held)
                                       : held;
    // Rounds down to whole frames: a start of 100, a length of 80, 150 bytes held and 4-byte
    // frames leave 50 bytes, of which 48 are measured.
    return {start, (end - start) / frameBytes * frameBytes, selection};
}

std::vector<std::string> propertiesLines(const WavHeader& header, const MeasuredPart& part,
                                         const SoundFigures& figures,
                                         const AttributeBlock* storedAttributes) {
    const std::int64_t frames = header.blockAlign == 0 ? 0 : part.bytes / header.blockAlign;
    std::vector<std::string> lines{
        std::string("Measured: ") + (part.selection ? "selection" : "whole document"),
        formatLine(header),
        lengthLine(header, frames),
        "Data: " + std::to_string(part.bytes) + " bytes",
    };
    for (std::size_t i = 0; i < figures.channels.size(); ++i) {
        addChannelLines(lines, channelName(i, figures.channels.size()), figures.channels[i]);
    }
    lines.push_back("Integrated loudness: " + level(figures.loudnessLufs, "%.1f LUFS"));
    lines.push_back("Loudness range: " + level(figures.loudnessRangeLu, "%.1f LU"));
    lines.push_back("True peak: " + level(figures.truePeakDbtp, "%.1f dBTP"));
    if (storedAttributes != nullptr) {
        const AttributeBlock& stored = *storedAttributes;
        lines.push_back("Stored attributes: baseline " + std::to_string(stored.baseline) +
                        ", peak level " + std::to_string(stored.peakLevel) +
                        ", top frequency " + std::to_string(stored.topFrequency) + " Hz");
    }
    return lines;
}

// The callback runs during this call and gets a view into the document's own samples, not a copy,
// so the samples must stay in place until it returns.
bool measureInPieces(std::string_view name, const AudioDocument& document,
                     const WavHeader& header, const MeasuredPart& part,
                     const std::function<void(std::span<const std::uint8_t>)>& add) {
    const LongWork work(name);
    const std::int32_t frameBytes = std::max<std::int32_t>(header.blockAlign, 1);
    // No frame may be split between two calls of add. With 6-byte frames a piece is 1048572 bytes,
    // and a frame larger than pieceBytes still gets a piece of its own.
    const std::int32_t piece = std::max(pieceBytes / frameBytes, 1) * frameBytes;
    const std::uint8_t* first = document.samples.data() + part.startByte;
    for (std::int32_t done = 0; done < part.bytes; done += piece) {
        const std::int32_t size = std::min(piece, part.bytes - done);
        add(std::span(first + done, static_cast<std::size_t>(size)));
        // The fraction reported counts the piece just added, so it reaches 1 with the last one.
        if (!workGoesOn(static_cast<double>(done + size) / part.bytes)) {
            return false;
        }
    }
    // An empty part skips the loop and never calls add, so the answer then rests on this check
    // alone.
    return !work.cancelled();
}

bool measureCurrentProperties() {
    if (documentTable.documentCount == 0) {
        return false;
    }
    const AudioDocument& document = *documentTable.currentDocument;
    const WavHeader& header = *documentTable.currentHeader;
    const MeasuredPart part = measuredPartOf(document);
    SoundStatistics statistics(header);
    if (!measureInPieces("Waveform Properties", document, header, part,
                         [&](std::span<const std::uint8_t> bytes) { statistics.add(bytes); })) {
        return false;
    }
    // finish is called only once every piece has been added. The attributes are passed as a null
    // pointer when the document stores none, which leaves their line out.
    lastLines = propertiesLines(header, part, statistics.finish(),
                                document.attributesStored ? &document.attributes : nullptr);
    return true;
}

// The reference is to the shared list itself, so its contents change with the next completed
// measurement or reset; before the first measurement it is empty.
const std::vector<std::string>& measuredProperties() { return lastLines; }

void resetWaveformProperties() { lastLines.clear(); }

}  // namespace tessarune
