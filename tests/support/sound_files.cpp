/*
 * Makes test sounds through libsndfile, reads them back as 16-bit samples, and builds or alters
 * FLAC streams byte by byte. Both writers open the file, hand over all values in one call and let
 * close() turn a short write or a failed sf_close into an exception, while readSound answers a
 * failed open with an empty result. The FLAC functions work on bytes in memory and touch no file.
 * Order counts in them, as each checksum covers exactly the bytes appended before it.
 */
#include "support/sound_files.h"

#include <algorithm>
#include <stdexcept>

namespace tessarune::testing {

namespace {

SNDFILE* openForWriting(const std::string& path, int format, int channels, int rate) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = rate;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        // There is no handle to ask after a failed open, so the null argument fetches libsndfile's
        // own last error.
        throw std::runtime_error("libsndfile cannot write " + path + ": " + sf_strerror(nullptr));
    }
    return file;
}

void close(SNDFILE* file, const std::string& path, bool written) {
    // sf_close stands first in the condition so that the file is closed even when the write fell
    // short.
    if (sf_close(file) != 0 || !written) {
        throw std::runtime_error("libsndfile could not finish " + path);
    }
}

}  // namespace

void writeIntegerSound(const std::string& path, int format, int channels, int rate,
                       int bitsPerValue, const std::vector<int>& values) {
    std::vector<int> leftJustified;
    for (const int value : values) {
        // libsndfile takes ints as full 32-bit samples, so the value moves to the top bits: 1 in
        // 24 bits becomes 256. Shifting as unsigned keeps negatives intact: -1 in 16 bits becomes
        // 0xFFFF0000. bitsPerValue must lie in 1 to 32.
        leftJustified.push_back(static_cast<int>(static_cast<unsigned>(value) << (32 - bitsPerValue)));
    }
    SNDFILE* file = openForWriting(path, format, channels, rate);
    // Counts single values, not frames, so it has to be a multiple of channels.
    const auto count = static_cast<sf_count_t>(leftJustified.size());
    close(file, path, sf_write_int(file, leftJustified.data(), count) == count);
}

void writeFloatSound(const std::string& path, int format, int channels, int rate,
                     const std::vector<double>& values) {
    SNDFILE* file = openForWriting(path, format, channels, rate);
    const auto count = static_cast<sf_count_t>(values.size());
    close(file, path, sf_write_double(file, values.data(), count) == count);
}

SoundRead readSound(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    SoundRead read;
    if (file == nullptr) {
        return read;
    }
    read.format = info.format;
    read.channels = info.channels;
    read.rate = info.samplerate;
    // For a stream of unknown length this stays SF_COUNT_MAX; the size of values tells what was
    // really decoded.
    read.frames = info.frames;
    // In pieces: a stream that does not tell its length says SF_COUNT_MAX frames.
    std::vector<short> piece(static_cast<std::size_t>(4096 * info.channels));
    for (sf_count_t got = 0; (got = sf_readf_short(file, piece.data(), 4096)) > 0;) {
        // got counts frames, so 3 stereo frames add 6 values. Whatever an earlier read left behind
        // them in piece is not copied.
        read.values.insert(read.values.end(), piece.begin(), piece.begin() + got * info.channels);
    }
    sf_close(file);
    return read;
}

Bytes withFlacTotalSamples(Bytes flac, std::uint64_t total) {
    // STREAMINFO follows "fLaC" and its block header; its total is the low 36 bits of the
    // big-endian word at byte 18.
    std::uint64_t word = 0;
    for (int i = 0; i < 8; ++i) {
        // at() throws when flac has fewer than 26 bytes, which also keeps the unchecked writes
        // below in range.
        word = word << 8 | flac.at(18 + static_cast<std::size_t>(i));
    }
    // The upper 28 bits, holding rate, channels and sample width, are kept. total must be below
    // 2^36, or it would spill into the width.
    word = (word & ~((std::uint64_t{1} << 36) - 1)) | total;
    for (int i = 7; i >= 0; --i, word >>= 8) {
        flac[18 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(word);
    }
    return flac;
}

namespace {

void appendBigEndian(Bytes& bytes, std::uint64_t value, int byteCount) {
    // Highest byte first: 0x1234 in 2 bytes gives 0x12, 0x34.
    for (int i = byteCount - 1; i >= 0; --i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// The frame header's check: x^8 + x^2 + x + 1.
std::uint8_t crc8(const Bytes& bytes) {
    unsigned crc = 0;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // Bits shifted past the eighth stay in crc but never come back down, so the final cast
            // can drop them. The single byte 0x01 ends as 0x107 and returns 0x07.
            crc = (crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1;
        }
    }
    return static_cast<std::uint8_t>(crc);
}

// The whole frame's check: x^16 + x^15 + x^2 + 1.
std::uint16_t crc16(const Bytes& bytes) {
    unsigned crc = 0;
    for (const std::uint8_t byte : bytes) {
        crc ^= static_cast<unsigned>(byte) << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1;
        }
    }
    return static_cast<std::uint16_t>(crc);
}

// A frame number in FLAC's UTF-8-like coding, up to 0xFFFF.
void appendFrameNumber(Bytes& bytes, std::uint32_t number) {
    if (number < 0x80) {
        bytes.push_back(static_cast<std::uint8_t>(number));
    } else if (number < 0x800) {
        // 300 (0x12C) becomes 0xC4, 0xAC: five high bits in the first byte, six low bits in the
        // second.
        bytes.push_back(static_cast<std::uint8_t>(0xC0 | number >> 6));
        bytes.push_back(static_cast<std::uint8_t>(0x80 | (number & 0x3F)));
    } else {
        bytes.push_back(static_cast<std::uint8_t>(0xE0 | number >> 12));
        bytes.push_back(static_cast<std::uint8_t>(0x80 | ((number >> 6) & 0x3F)));
        bytes.push_back(static_cast<std::uint8_t>(0x80 | (number & 0x3F)));
    }
}

}  // namespace

Bytes unknownLengthFlac(std::uint32_t rate, std::int64_t frames, std::int16_t value) {
    constexpr std::uint32_t blockFrames = 65535;
    Bytes flac = {'f', 'L', 'a', 'C', 0x80, 0, 0, 34};  // the last block: STREAMINFO, 34 bytes
    appendBigEndian(flac, blockFrames, 2);              // smallest block
    appendBigEndian(flac, blockFrames, 2);              // largest block
    appendBigEndian(flac, 0, 6);                        // frame sizes unknown
    // Rate, one channel, 16 bits, a total of 0.
    appendBigEndian(flac, std::uint64_t{rate} << 44 | std::uint64_t{15} << 36, 8);
    flac.resize(flac.size() + 16);  // no MD5
    std::uint32_t number = 0;
    // 100000 frames make blocks of 65535 and 34465; zero or fewer make none. Frame numbers stay
    // within 0xFFFF up to 4294901760 frames.
    for (std::int64_t left = frames; left > 0; ++number) {
        const auto size = static_cast<std::uint32_t>(std::min<std::int64_t>(left, blockFrames));
        left -= size;
        // Fixed block sizes; the size in 16 bits after the number; the rate from STREAMINFO;
        // mono of 16 bits.
        Bytes frame = {0xFF, 0xF8, 0x70, 0x08};
        appendFrameNumber(frame, number);
        // FLAC stores the block size less one, so 65535 goes in as 0xFFFE.
        appendBigEndian(frame, size - 1, 2);
        // Closes the frame header, so it must come before the subframe is appended.
        frame.push_back(crc8(frame));
        frame.push_back(0x00);  // a constant subframe
        // One stored sample stands for the whole block, whatever its size.
        appendBigEndian(frame, static_cast<std::uint16_t>(value), 2);
        appendBigEndian(frame, crc16(frame), 2);
        flac.insert(flac.end(), frame.begin(), frame.end());
    }
    return flac;
}

}  // namespace tessarune::testing
