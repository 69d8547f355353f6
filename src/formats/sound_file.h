// Sound files other than 8- and 16-bit PCM WAV, through libsndfile: 24-bit and float WAV,
// RF64, W64, AIFF, FLAC, Ogg, MP3, CAF and the like are decoded into a document's 8- or
// 16-bit samples on open, and FLAC, Ogg Vorbis and AIFF are encoded from them on save.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "formats/wav_header.h"

namespace tessarune {

// What a save writes; the own writer keeps WAV.
enum class SoundFileKind { wav, flac, oggVorbis, aiff };

// The kind a path's extension names: .wav, .flac, .ogg, .oga, .aif, .aiff, in any case. Any
// other extension, or none, is WAV.
SoundFileKind soundFileKindOfPath(std::string_view path);
// The extension of the path's file name, without its dot; empty for none (a name that only
// begins with a dot has none).
std::string_view extensionOf(std::string_view path);

// How a file of that kind holding samples of that many bits is described: "FLAC 16-bit",
// "Ogg Vorbis"; empty for WAV, which needs no word.
std::string describeSoundFile(SoundFileKind kind, int bitsPerSample);

// A middle quality: small files without audible loss for most sounds.
inline constexpr double oggVorbisQuality = 0.6;

// What the decoder made of a file.
enum class SoundFileStatus {
    ok,
    notRecognised,    // libsndfile knows no format in these bytes
    tooManyChannels,  // more than two
    badFormat,        // no channels or no rate, or a rate a document cannot hold
    dataTooLarge,     // decoded samples beyond 2^31 - 1 bytes, declared or delivered
    damaged,          // the samples could not be decoded to their end
};

struct SoundFileFormat {
    // As a document holds the decoded samples: 8 bits only for 8-bit sources.
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t blockAlign = 0;
    // The decoded size the file declares; decoding may deliver fewer. 0 when the length is
    // not known.
    std::int32_t dataBytes = 0;
    // False for a stream that does not tell its length (a FLAC stream whose total is 0, an
    // Ogg stream without its last page): it is read to its end.
    bool lengthKnown = true;
    // The header declares more samples than the file holds (dataBytes counts those that are
    // there), or an Ogg stream lacks its last page.
    bool cutShort = false;
    // The file as the title names it: "FLAC 24-bit", "WAV 32-bit float", "Ogg Vorbis".
    std::string description;
    // The file's samples when they hold more than a document's 16 bits ("24-bit",
    // "32-bit float"), which writing the document over the file would lose; empty otherwise.
    std::string finerSamples;
};

class SoundFileDecoder {
public:
    SoundFileDecoder();
    ~SoundFileDecoder();
    SoundFileDecoder(const SoundFileDecoder&) = delete;
    SoundFileDecoder& operator=(const SoundFileDecoder&) = delete;

    // Recognises the file from its first byte on; its position afterwards is unspecified, and
    // it must stay open while the decoder reads.
    SoundFileStatus open(std::FILE* file);
    const SoundFileFormat& format() const { return format_; }
    // Decodes the next whole frames into bytes as a WAV file holds them (8-bit unsigned,
    // 16-bit signed little-endian), as many as fit; written says how many bytes, 0 at the end.
    // An integer sample keeps its top bits; a float sample x becomes round(x * 32767),
    // clamped to the 16-bit range. dataTooLarge once all that was decoded would pass 2^31 - 1
    // bytes, whatever the length declared.
    SoundFileStatus read(std::span<std::uint8_t> bytes, std::int32_t& written);

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
    SoundFileFormat format_;
    std::int64_t decodedBytes_ = 0;
};

// Writes samples held as a WAV file holds them, in header's layout, as a file of kind (not
// WAV) at path. The file is replaced only when every byte was written; true then.
[[nodiscard]] bool writeSoundFile(const char* path, SoundFileKind kind, const WavHeader& header,
                                  std::span<const std::uint8_t> samples);

}  // namespace tessarune
