// Builds WAV files byte by byte, chunk by chunk, as other programs write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/attribute_block.h"
#include "formats/wav_header.h"

namespace tessarune::testing {

using Bytes = std::vector<std::uint8_t>;

struct FormatFields {
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 2;
    std::uint32_t sampleRate = 44100;
    std::uint16_t bitsPerSample = 16;
    std::optional<std::uint16_t> blockAlign;  // channels * bytes per sample when empty
    std::uint32_t extraBytes = 0;             // after bitsPerSample
};

// The 16 (or more) bytes of a format chunk's body.
Bytes formatBody(const FormatFields& format);
// The 40-byte body of an extensible format chunk with the given sub-format tag.
Bytes extensibleFormatBody(std::uint16_t channels, std::uint32_t sampleRate,
                           std::uint16_t bitsPerSample, std::uint16_t subFormatTag);

class WavBytes {
public:
    // A RIFF file; or of the container given: "RIFX" with sizes big-endian, "RF64" or "BW64"
    // with all ones for the sizes kept in "ds64".
    explicit WavBytes(const std::string& container = "RIFF");
    // A chunk with its header; a pad byte follows an odd body unless told otherwise.
    WavBytes& chunk(const std::string& id, const Bytes& body, bool pad = true);
    WavBytes& chunkWithSize(const std::string& id, std::uint32_t declaredSize, const Bytes& body);
    WavBytes& raw(const Bytes& bytes);
    // The bytes, with the RIFF size of everything after it and of trailing bytes that follow
    // elsewhere.
    Bytes finish(std::uint32_t trailingBytes = 0) const;

private:
    void appendSize(Bytes& bytes, std::uint32_t size) const;

    std::string container_;
    Bytes bytes_;
};

// The canonical file the editor writes: 44-byte header, samples, optional "ATTR" chunk.
Bytes canonicalWav(std::uint16_t channels, std::uint16_t bitsPerSample, std::uint32_t sampleRate,
                   const Bytes& samples, const AttributeBlock* attributes = nullptr);

// count bytes that rise by 7, for samples whose values do not matter.
Bytes rampBytes(std::size_t count);
// A file of the given format chunk body and eight bytes of data.
Bytes withFormatChunk(const Bytes& formatBody);

// Files that the WAV reader refuses, each at one early check of its layout.
struct RefusedWavs {
    Bytes notRiff;
    Bytes notWave;          // RIFF, but not of a WAVE form
    Bytes shortFormat;      // a format chunk of 14 bytes
    Bytes shortExtensible;  // the extensible tag in a format chunk of 24 bytes
};
RefusedWavs refusedWavs();

struct CuePoint {
    std::uint32_t id;
    std::uint32_t frame;
};

// A "cue " chunk's body as a program that writes one data chunk writes it: each point's
// position and sample offset are its frame.
Bytes cueChunkBody(const std::vector<CuePoint>& points);

struct LabelEntry {
    std::string id;  // "labl", "note", "ltxt"
    std::uint32_t cueId;
    std::string text;  // after the cue id; a NUL follows
};

// A LIST chunk's body: "adtl" and a sub-chunk per entry, each with its pad byte.
Bytes labelListBody(const std::vector<LabelEntry>& entries);

// A LIST chunk's body: "INFO" and a sub-chunk per (id, text), each with its pad byte.
Bytes infoListBody(const std::vector<std::pair<std::string, std::string>>& tags);

// An attribute block as a file stores it, with values no scan of small test samples gives.
AttributeBlock storedAttributes();

// The header of a PCM layout, its blockAlign and byteRate filled in.
WavHeader headerFor(std::uint16_t channels, std::uint16_t bitsPerSample, std::uint32_t sampleRate);

// The format fields of a header, comparable as a whole.
struct Format {
    std::uint16_t channels;
    std::uint16_t bits;
    std::uint32_t rate;
    std::uint16_t blockAlign;
    std::uint32_t byteRate;

    bool operator==(const Format&) const = default;
};

Format formatOf(const WavHeader& header);

// Little-endian 16-bit samples.
Bytes samples16(const std::vector<std::int16_t>& values);

// Channel values in the encoding of a layout's width: 8-bit as value + 128, 16-bit signed.
Bytes encodeSamples(bool wide, const std::vector<int>& values);

// frames values of a sine of peak (in channel values) at hz, sampled at sampleRate from phase
// 0, each rounded half away from zero.
std::vector<int> sineValues(double peak, double hz, double sampleRate, std::int32_t frames);

}  // namespace tessarune::testing
