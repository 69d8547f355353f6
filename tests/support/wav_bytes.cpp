/*
 * Assembles WAV files in memory, well formed or malformed, together with sample data and header
 * values for tests. A WavBytes starts with a 12-byte head whose size is 0, its chunk functions
 * append and return the object for chaining, and finish() copies the buffer with the size filled
 * in. The body functions build only a chunk's content; id and size are added when it is passed to
 * chunk(). Numbers go low byte first, apart from the sizes WavBytes writes for RIFX.
 */
#include "support/wav_bytes.h"

#include <array>
#include <cmath>
#include <numbers>
#include <span>

#include "formats/little_endian.h"
#include "formats/sample_cursor.h"

namespace tessarune::testing {

namespace {

void append16(Bytes& bytes, std::uint16_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
}

void append32(Bytes& bytes, std::uint32_t v) {
    append16(bytes, static_cast<std::uint16_t>(v));
    append16(bytes, static_cast<std::uint16_t>(v >> 16));
}

void appendId(Bytes& bytes, const std::string& id) {
    for (std::size_t i = 0; i < 4; ++i) {
        // Short ids are filled with spaces and longer ones cut to four characters, so the next
        // field always starts in place.
        bytes.push_back(static_cast<std::uint8_t>(i < id.size() ? id[i] : ' '));
    }
}

}  // namespace

Bytes formatBody(const FormatFields& format) {
    // Without a given blockAlign, samples round up to whole bytes: two channels of 12 bits give 2
    // * 2 = 4.
    const std::uint16_t blockAlign = format.blockAlign.value_or(
        static_cast<std::uint16_t>(format.channels * ((format.bitsPerSample + 7) / 8)));
    Bytes body;
    append16(body, format.formatTag);
    append16(body, format.channels);
    append32(body, format.sampleRate);
    // Follows a blockAlign set by the caller too, so the two fields agree even when that value is
    // odd for the format.
    append32(body, format.sampleRate * blockAlign);
    append16(body, blockAlign);
    append16(body, format.bitsPerSample);
    body.resize(body.size() + format.extraBytes, 0);
    return body;
}

Bytes extensibleFormatBody(std::uint16_t channels, std::uint32_t sampleRate,
                           std::uint16_t bitsPerSample, std::uint16_t subFormatTag) {
    Bytes body = formatBody({0xFFFE, channels, sampleRate, bitsPerSample, std::nullopt, 0});
    // The 22 bytes that follow: 2 of valid bits, 4 of channel mask, 16 of sub-format GUID. With
    // the 16 basic bytes and this field the body is 40 long.
    append16(body, 22);             // cbSize
    append16(body, bitsPerSample);  // valid bits
    // The speaker mask: front left and right for stereo, front centre for every other channel
    // count.
    append32(body, channels == 2 ? 3 : 4);
    // The tag forms the first two bytes of the GUID, and guidTail the other 14.
    append16(body, subFormatTag);
    const std::array<std::uint8_t, 14> guidTail{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    body.insert(body.end(), guidTail.begin(), guidTail.end());
    return body;
}

WavBytes::WavBytes(const std::string& container) : container_(container) {
    appendId(bytes_, container);
    appendSize(bytes_, 0);
    appendId(bytes_, "WAVE");
}

void WavBytes::appendSize(Bytes& bytes, std::uint32_t size) const {
    // Swapping first makes append32 put the high byte in front: 36 is written as 00 00 00 24. Ids
    // and chunk bodies are left as given.
    append32(bytes, container_ == "RIFX" ? __builtin_bswap32(size) : size);
}

WavBytes& WavBytes::chunk(const std::string& id, const Bytes& body, bool pad) {
    chunkWithSize(id, static_cast<std::uint32_t>(body.size()), body);
    // The pad byte is not counted in the chunk's declared size. With pad false an odd body is left
    // without one.
    if (pad && body.size() % 2 == 1) {
        bytes_.push_back(0);
    }
    return *this;
}

// declaredSize is written as it is and not checked against body, so a chunk can claim more or less
// than it holds. No pad byte is added.
WavBytes& WavBytes::chunkWithSize(const std::string& id, std::uint32_t declaredSize,
                                  const Bytes& body) {
    appendId(bytes_, id);
    appendSize(bytes_, declaredSize);
    bytes_.insert(bytes_.end(), body.begin(), body.end());
    return *this;
}

WavBytes& WavBytes::raw(const Bytes& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

Bytes WavBytes::finish(std::uint32_t trailingBytes) const {
    // These containers keep the real size in a ds64 chunk and hold 0xFFFFFFFF here. The caller has
    // to add that chunk.
    const bool sizesInDs64 = container_ == "RF64" || container_ == "BW64";
    Bytes bytes(bytes_.begin(), bytes_.begin() + 4);
    // The size leaves out the first 8 bytes, so a head alone says 4. trailingBytes are counted but
    // not appended.
    appendSize(bytes, sizesInDs64 ? 0xFFFFFFFF
                                  : static_cast<std::uint32_t>(bytes_.size() - 8) + trailingBytes);
    bytes.insert(bytes.end(), bytes_.begin() + 8, bytes_.end());
    return bytes;
}

Bytes canonicalWav(std::uint16_t channels, std::uint16_t bitsPerSample, std::uint32_t sampleRate,
                   const Bytes& samples, const AttributeBlock* attributes) {
    WavBytes wav;
    wav.chunk("fmt ", formatBody({1, channels, sampleRate, bitsPerSample, std::nullopt, 0}));
    wav.chunk("data", samples, false);
    Bytes bytes = wav.finish();
    // 36 is "WAVE" (4), the format chunk (24) and the data chunk's head (8), so 8 sample bytes
    // give 44. The attribute block appended below stays outside this size.
    storeU32(&bytes[4], static_cast<std::uint32_t>(samples.size() + 36));
    if (attributes != nullptr) {
        appendId(bytes, "ATTR");
        append32(bytes, attributeBlockBytes);
        std::array<std::uint8_t, attributeBlockBytes> block{};
        encodeAttributeBlock(*attributes, block);
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
}

Bytes rampBytes(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Runs 3, 10, 17 and wraps at a byte: index 36 gives 255, index 37 gives 6.
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return bytes;
}

Bytes withFormatChunk(const Bytes& formatBody) {
    return WavBytes().chunk("fmt ", formatBody).chunk("data", rampBytes(8)).finish();
}

RefusedWavs refusedWavs() {
    RefusedWavs files;
    files.notRiff = canonicalWav(1, 8, 11025, rampBytes(8));
    files.notRiff[0] = 'X';
    files.notWave = canonicalWav(1, 8, 11025, rampBytes(8));
    // Byte 8 is the first letter of "WAVE".
    files.notWave[8] = 'A';
    Bytes shortFormat = formatBody({1, 1, 11025, 8, {}, 0});
    // Cuts off bitsPerSample, the last two bytes. The chunk's size is taken from the shortened
    // body, so it says 14 as well.
    shortFormat.resize(14);
    files.shortFormat = withFormatChunk(shortFormat);
    Bytes shortExtensible = extensibleFormatBody(2, 44100, 16, 1);
    // Ends right after the channel mask, before the sub-format GUID.
    shortExtensible.resize(24);
    files.shortExtensible = withFormatChunk(shortExtensible);
    return files;
}

Bytes cueChunkBody(const std::vector<CuePoint>& points) {
    Bytes body;
    append32(body, static_cast<std::uint32_t>(points.size()));
    for (const CuePoint& point : points) {
        // Each point takes 24 bytes and holds its frame twice, as play position and as offset in
        // the data chunk. Two points make a body of 52.
        append32(body, point.id);
        append32(body, point.frame);
        appendId(body, "data");
        append32(body, 0);
        append32(body, 0);
        append32(body, point.frame);
    }
    return body;
}

namespace {

void appendSubChunk(Bytes& list, const std::string& id, const Bytes& content) {
    appendId(list, id);
    // The size leaves out the pad byte, but the pad keeps the next entry at an even offset.
    append32(list, static_cast<std::uint32_t>(content.size()));
    list.insert(list.end(), content.begin(), content.end());
    if (content.size() % 2 == 1) {
        list.push_back(0);
    }
}

}  // namespace

Bytes labelListBody(const std::vector<LabelEntry>& entries) {
    Bytes body;
    appendId(body, "adtl");
    for (const LabelEntry& entry : entries) {
        Bytes content;
        append32(content, entry.cueId);
        content.insert(content.end(), entry.text.begin(), entry.text.end());
        // The terminating zero counts in the entry's size: "Hi" gives 4 + 2 + 1 = 7 bytes and then
        // a pad byte.
        content.push_back(0);
        appendSubChunk(body, entry.id, content);
    }
    return body;
}

Bytes infoListBody(const std::vector<std::pair<std::string, std::string>>& tags) {
    Bytes body;
    appendId(body, "INFO");
    for (const auto& [id, text] : tags) {
        Bytes content(text.begin(), text.end());
        content.push_back(0);
        appendSubChunk(body, id, content);
    }
    return body;
}

Bytes samples16(const std::vector<std::int16_t>& values) {
    Bytes bytes;
    for (const std::int16_t v : values) {
        append16(bytes, static_cast<std::uint16_t>(v));
    }
    return bytes;
}

Bytes encodeSamples(bool wide, const std::vector<int>& values) {
    // Sized up front because the values are stored by index, not appended.
    Bytes bytes(values.size() * (wide ? 2 : 1));
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (wide) {
            storeSampleValue<true>(bytes.data(), static_cast<std::ptrdiff_t>(i), values[i]);
        } else {
            storeSampleValue<false>(bytes.data(), static_cast<std::ptrdiff_t>(i), values[i]);
        }
    }
    return bytes;
}

std::vector<int> sineValues(double peak, double hz, double sampleRate, std::int32_t frames) {
    std::vector<int> values;
    for (std::int32_t i = 0; i < frames; ++i) {
        // Rounds to the nearest value, starting at phase 0: peak 100, hz 1 and sampleRate 4 give
        // 0, 100, 0, -100.
        values.push_back(static_cast<int>(
            std::lround(peak * std::sin(2.0 * std::numbers::pi * hz * i / sampleRate))));
    }
    return values;
}

WavHeader headerFor(std::uint16_t channels, std::uint16_t bitsPerSample, std::uint32_t sampleRate) {
    // Fields not set below keep what headerTemplate holds.
    WavHeader header = headerTemplate;
    header.channels = channels;
    header.bitsPerSample = bitsPerSample;
    header.sampleRate = sampleRate;
    // Divides after multiplying and rounds down, unlike formatBody: one channel of 12 bits gives 1
    // here and 2 there.
    header.blockAlign = static_cast<std::uint16_t>(channels * bitsPerSample / 8);
    header.byteRate = sampleRate * header.blockAlign;
    return header;
}

Format formatOf(const WavHeader& header) {
    return {header.channels, header.bitsPerSample, header.sampleRate, header.blockAlign,
            header.byteRate};
}

AttributeBlock storedAttributes() {
    // Only the four settings below differ from attributeTemplate.
    AttributeBlock attributes = attributeTemplate;
    attributes.topFrequency = 4321;
    attributes.peakLevel = 99;
    attributes.attributesPresent = 1;
    attributes.synthesisSettings[100] = 0x5A;
    return attributes;
}

}  // namespace tessarune::testing
