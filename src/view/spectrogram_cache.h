// The short-time spectrum of a document: the magnitude of each frequency bin, in dB quantised
// to a byte, column after column, with halved copies (each column the louder of two) so that a
// view of any length reads about one column a pixel. The cache describes one revision of one
// document, so an edit, which gives the document a new revision, makes it stale, as it does
// the peak cache; undo, which brings an old revision back, finds it fresh again.
//
// The first computation runs on a worker thread over its own copy of the samples: the worker
// touches nothing but that copy and its job's result, which the program's thread reads only
// after the worker said it finished (and was joined). The FFTW plan is made and destroyed on
// the program's thread, as FFTW allows only its execution elsewhere.
#pragma once

#include <cstdint>
#include <span>
#include <stop_token>
#include <vector>

#include "document/document_table.h"
#include "formats/wav_header.h"

namespace tessarune {

inline constexpr int spectrogramFftSize = 1024;
inline constexpr int spectrogramBins = spectrogramFftSize / 2 + 1;
// A byte of magnitude spans this many dB below full scale; quieter reads 0.
inline constexpr double spectrogramFloorDb = -100.0;
// The finest columns advance by this many frames at least, more for a long document, so that
// the cache holds at most spectrogramMaxColumns of them.
inline constexpr std::int64_t spectrogramMinHop = 64;
inline constexpr std::int64_t spectrogramMaxColumns = 32768;

// While a computation runs, this timer asks whether it finished.
inline constexpr int spectrogramTimer = 392;
inline constexpr int spectrogramTimerPeriodMs = 50;

struct SpectrogramLevel {
    // Column after column, in each the channels one after the other, bins from 0 Hz up.
    std::vector<std::uint8_t> values;
    std::int64_t columns = 0;
    std::int64_t hop = 0;  // column c covers frames [c hop, (c + 1) hop)

    const std::uint8_t* column(std::int64_t c, int channel, int channels) const {
        return values.data() + (c * channels + channel) * spectrogramBins;
    }
};

struct SpectrogramImage {
    std::uint64_t revision = 0;
    std::int64_t frames = 0;
    std::uint16_t channels = 0;
    std::uint16_t bitsPerSample = 0;
    std::vector<SpectrogramLevel> levels;  // the finest first, each hop twice the one before
};

// The magnitude as the cache stores it: 255 for a full-scale sine, 0 at the floor and below.
std::uint8_t spectrogramByte(double amplitude);

// The cache's columns for these PCM bytes; stops early (with an incomplete result) when asked.
SpectrogramImage computeSpectrogram(std::span<const std::uint8_t> samples, std::uint16_t channels,
                                    std::uint16_t bitsPerSample, std::stop_token stop);

// The image for the document's revision now, or null while it is being computed: then the
// computation is started (or goes on) in the background and spectrogramTimer runs.
const SpectrogramImage* spectrogramOf(const AudioDocument& document, const WavHeader& header);

// At each tick of spectrogramTimer: takes in a finished computation and stops the timer.
// True when the view has a new image to show.
bool spectrogramTimerTick();
// Blocks until the computation running, if any, has finished (it is taken in at the next tick).
void waitForSpectrogram();

void resetSpectrogramCache();

}  // namespace tessarune
