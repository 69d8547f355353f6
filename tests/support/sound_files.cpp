/*
 * Writes test sounds through libsndfile and reads them back as 16-bit samples. Writing failures
 * throw, while a file that cannot be opened for reading gives a default result.
 */
#include "support/sound_files.h"

#include <stdexcept>

namespace tessarune::testing {

namespace {

SNDFILE* openForWriting(const std::string& path, int format, int channels, int rate) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = rate;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // No handle exists after a failed open, so the reason is asked for with a null one.
    if (file == nullptr) {
        throw std::runtime_error("libsndfile cannot write " + path + ": " + sf_strerror(nullptr));
    }
    return file;
}

void close(SNDFILE* file, const std::string& path, bool written) {
    // Closing comes first, so the handle is released even when the write fell short.
    if (sf_close(file) != 0 || !written) {
        throw std::runtime_error("libsndfile could not finish " + path);
    }
}

}  // namespace

void writeIntegerSound(const std::string& path, int format, int channels, int rate,
                       int bitsPerValue, const std::vector<int>& values) {
    std::vector<int> leftJustified;
    for (const int value : values) {
        // libsndfile takes int samples at full 32-bit scale, so values move to the top bits: at 24
        // bits, 1 becomes 256 and -1 becomes -256. The width must be 1 to 32.
        leftJustified.push_back(static_cast<int>(static_cast<unsigned>(value) << (32 - bitsPerValue)));
    }
    SNDFILE* file = openForWriting(path, format, channels, rate);
    const auto count = static_cast<sf_count_t>(leftJustified.size());
    // Counts single values, not frames, so it must be a multiple of channels.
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
    read.frames = info.frames;
    read.values.resize(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_short(file, read.values.data(), info.frames);
    // Trims the buffer to the frames actually read; the frames field keeps the count the file
    // declared.
    read.values.resize(static_cast<std::size_t>(got * info.channels));
    sf_close(file);
    return read;
}

}  // namespace tessarune::testing
