// Sound files of other formats, made and read back with libsndfile itself, as other
// programs make and read them.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/wav_bytes.h"

namespace tessarune::testing {

// Writes interleaved samples given in the file's own width (24-bit values for PCM_24) to a
// file of libsndfile's format (major | subtype).
void writeIntegerSound(const std::string& path, int format, int channels, int rate,
                       int bitsPerValue, const std::vector<int>& values);
// The same from float values, 1.0 being full scale.
void writeFloatSound(const std::string& path, int format, int channels, int rate,
                     const std::vector<double>& values);

struct SoundRead {
    int format = 0;
    int channels = 0;
    int rate = 0;
    std::int64_t frames = 0;
    std::vector<short> values;  // interleaved, as 16-bit
};

// Reads a file back whole; format 0 when libsndfile cannot open it.
SoundRead readSound(const std::string& path);

// A FLAC file whose STREAMINFO says another total of samples; 0 is the format's word for a
// length it does not tell.
Bytes withFlacTotalSamples(Bytes flac, std::uint64_t total);
// A mono 16-bit FLAC stream as an encoder writes it that cannot go back to its head: the
// total is 0. Every sample is value, in blocks of up to 65535 frames held in a few bytes
// each, so that a few hundred KB decode to a billion frames. Without frames it is a head
// alone, the empty file such an encoder leaves.
Bytes unknownLengthFlac(std::uint32_t rate, std::int64_t frames, std::int16_t value);

}  // namespace tessarune::testing
