/*
 * Computes a document's spectrogram on a worker thread and keeps the last finished image.
 * spectrogramOf returns that image when it still fits the document, and otherwise starts a job and
 * a timer; a later spectrogramTimerTick joins the worker and moves its result into the cache. The
 * running job and the cache belong to the program's thread, while the worker uses only its Job and
 * the shared transform. The transform must therefore exist before a worker starts and outlive it.
 */
#include "view/spectrogram_cache.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <optional>
#include <thread>

#include "formats/little_endian.h"
#include "platform/timers.h"
#include "view/peak_scan.h"

namespace tessarune {

namespace {

// FFTW's buffers, freed with FFTW's own free.
struct FftwFree {
    void operator()(void* memory) const { fftw_free(memory); }
};
using RealBuffer = std::unique_ptr<double[], FftwFree>;
using ComplexBuffer = std::unique_ptr<fftw_complex[], FftwFree>;

// The plan is executed on other arrays than it was made with, which FFTW allows only for arrays of
// equal alignment; its own allocator provides that.
RealBuffer realBuffer() { return RealBuffer(fftw_alloc_real(spectrogramFftSize)); }
ComplexBuffer complexBuffer() { return ComplexBuffer(fftw_alloc_complex(spectrogramBins)); }

struct Transform {
    fftw_plan plan = nullptr;
    std::array<double, spectrogramFftSize> window{};
    double windowSum = 0.0;
};

// Made on the program's thread before any worker starts; read-only afterwards.
Transform transform;

// Does nothing once the plan exists, so the call computeSpectrogram makes on the worker returns at
// once after start has made the plan.
void makeTransform() {
    if (transform.plan != nullptr) {
        return;
    }
    RealBuffer in = realBuffer();
    ComplexBuffer out = complexBuffer();
    // The two buffers serve only the planning and are freed on return; each computation brings its
    // own.
    transform.plan = fftw_plan_dft_r2c_1d(spectrogramFftSize, in.get(), out.get(), FFTW_ESTIMATE);
    transform.windowSum = 0.0;
    for (int i = 0; i < spectrogramFftSize; ++i) {
        // Hann: its side lobes fall fast, so a loud tone does not smear over the image.
        transform.window[static_cast<std::size_t>(i)] =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / spectrogramFftSize);
        transform.windowSum += transform.window[static_cast<std::size_t>(i)];
    }
}

void destroyTransform() {
    if (transform.plan != nullptr) {
        fftw_destroy_plan(transform.plan);
        transform.plan = nullptr;
    }
}

// Doubles the hop until the columns, rounded up, fit the limit. For 10,000,000 frames, hops of 64,
// 128 and 256 give 156,250, 78,125 and 39,063 columns, all too many; 512 gives 19,532.
std::int64_t hopFor(std::int64_t frames) {
    std::int64_t hop = spectrogramMinHop;
    while ((frames + hop - 1) / hop > spectrogramMaxColumns) {
        hop *= 2;
    }
    return hop;
}

struct SampleSource {
    std::span<const std::uint8_t> bytes;
    std::int64_t frames;
    int blockAlign;
    bool wide;

    // Sixteen-bit samples are signed, eight-bit ones unsigned with silence at 128; both come out
    // between -1 and just under 1. The frame must lie inside the sound, which transformColumn
    // checks.
    double at(std::int64_t frame, int channel) const {
        const std::uint8_t* p = bytes.data() + frame * blockAlign;
        return wide ? loadI16(p + 2 * channel) / 32768.0 : (p[channel] - 128) / 128.0;
    }
};

// One channel's bins for column c, centred on the middle of its hop; outside the sound the
// window sees silence.
void transformColumn(const SampleSource& source, int channel, std::int64_t centre, double* in,
                     fftw_complex* out, std::uint8_t* bins) {
    // Negative near the beginning: with a hop of 64 the first centre is 32 and the window starts
    // at -480, so its first 480 inputs are zero.
    const std::int64_t start = centre - spectrogramFftSize / 2;
    for (int i = 0; i < spectrogramFftSize; ++i) {
        const std::int64_t frame = start + i;
        const double sample =
            frame >= 0 && frame < source.frames ? source.at(frame, channel) : 0.0;
        in[i] = sample * transform.window[static_cast<std::size_t>(i)];
    }
    fftw_execute_dft_r2c(transform.plan, in, out);
    // A real sine shares its energy between a positive and a negative frequency, so its bin holds
    // half the window's sum. Twice the reciprocal brings a full-scale sine to 1.0.
    const double toAmplitude = 2.0 / transform.windowSum;
    for (int k = 0; k < spectrogramBins; ++k) {
        bins[k] = spectrogramByte(std::hypot(out[k][0], out[k][1]) * toAmplitude);
    }
}

// Each column the louder of two of the level below, bin by bin.
SpectrogramLevel halved(const SpectrogramLevel& finer, int channels) {
    SpectrogramLevel level;
    level.hop = finer.hop * 2;
    // Rounded up, so an odd last column is kept: five columns become three, the third made from
    // the fifth alone.
    level.columns = (finer.columns + 1) / 2;
    const std::size_t stride = static_cast<std::size_t>(channels) * spectrogramBins;
    level.values.resize(static_cast<std::size_t>(level.columns) * stride);
    for (std::int64_t c = 0; c < level.columns; ++c) {
        const std::uint8_t* a = finer.values.data() + 2 * c * stride;
        const std::uint8_t* b = 2 * c + 1 < finer.columns ? a + stride : a;
        std::uint8_t* to = level.values.data() + c * stride;
        for (std::size_t i = 0; i < stride; ++i) {
            to[i] = std::max(a[i], b[i]);
        }
    }
    return level;
}

// A computation in the background. The worker writes result and then finished; the
// program's thread reads result only after seeing finished and joining.
struct Job {
    std::uint64_t revision = 0;
    std::vector<std::uint8_t> samples;
    std::uint16_t channels = 0;
    std::uint16_t bitsPerSample = 0;
    SpectrogramImage result;
    std::atomic<bool> finished{false};
    std::jthread worker;
};

std::unique_ptr<Job> running;
std::optional<SpectrogramImage> cache;

void joinWorker(Job& job) {
    if (job.worker.joinable()) {
        job.worker.join();
    }
}

// The worker writes into the Job by reference, so it must be joined before the Job is freed. The
// wait is short while columns are computed, as the stop request is checked before each one; the
// halving afterwards runs to its end.
void cancelRunning() {
    if (running) {
        running->worker.request_stop();
        joinWorker(*running);
        running.reset();
    }
}

// Format and length are compared along with the revision, since the stored columns depend on them
// as well.
bool describes(const SpectrogramImage& image, const AudioDocument& document,
               const WavHeader& header) {
    return image.revision == document.revision && image.channels == header.channels &&
           image.bitsPerSample == header.bitsPerSample &&
           image.frames == readableFrames(document);
}

// Copies what the worker reads, so that an edit meanwhile cannot change it under the worker.
std::unique_ptr<Job> jobFor(const AudioDocument& document, const WavHeader& header) {
    auto job = std::make_unique<Job>();
    job->revision = document.revision;
    job->channels = header.channels;
    job->bitsPerSample = header.bitsPerSample;
    const std::int64_t bytes = readableFrames(document) * header.blockAlign;
    job->samples.assign(document.samples.data(), document.samples.data() + bytes);
    return job;
}

void start(std::unique_ptr<Job> job) {
    makeTransform();
    // Moving the unique_ptr leaves the Job at its address, so this reference stays valid for the
    // worker. Any earlier job must have been cancelled before running is overwritten.
    Job& started = *job;
    running = std::move(job);
    started.worker = std::jthread([&started](std::stop_token stop) {
        started.result =
            computeSpectrogram(started.samples, started.channels, started.bitsPerSample, stop);
        // computeSpectrogram knows nothing of revisions; without this line the image would never
        // match its document in describes.
        started.result.revision = started.revision;
        // Stored last, with release order, so that the tick's acquire load also makes the whole
        // result visible.
        started.finished.store(true, std::memory_order_release);
    });
    timers().startTimer(spectrogramTimer, spectrogramTimerPeriodMs);
}

}  // namespace

std::uint8_t spectrogramByte(double amplitude) {
    // Also catches NaN, and keeps zero away from the logarithm.
    if (!(amplitude > 0.0)) {
        return 0;
    }
    const double db = 20.0 * std::log10(amplitude);
    // An amplitude of 0.1 is -20 dB, which is 80 of the 100 dB above the floor and gives 204.
    const double scaled = std::round((db - spectrogramFloorDb) / -spectrogramFloorDb * 255.0);
    return static_cast<std::uint8_t>(std::clamp(scaled, 0.0, 255.0));
}

SpectrogramImage computeSpectrogram(std::span<const std::uint8_t> samples, std::uint16_t channels,
                                    std::uint16_t bitsPerSample, std::stop_token stop) {
    makeTransform();
    const int blockAlign = channels * (bitsPerSample / 8);
    SpectrogramImage image;
    image.channels = channels;
    image.bitsPerSample = bitsPerSample;
    // A trailing partial frame is ignored. Without a whole frame the image has no levels, which
    // drawSpectrogram checks for.
    image.frames = blockAlign > 0 ? static_cast<std::int64_t>(samples.size()) / blockAlign : 0;
    if (image.frames == 0) {
        return image;
    }
    const SampleSource source{samples, image.frames, blockAlign, bitsPerSample == 16};
    SpectrogramLevel finest;
    finest.hop = hopFor(image.frames);
    finest.columns = (image.frames + finest.hop - 1) / finest.hop;
    finest.values.resize(static_cast<std::size_t>(finest.columns) * channels * spectrogramBins);
    RealBuffer in = realBuffer();
    ComplexBuffer out = complexBuffer();
    for (std::int64_t c = 0; c < finest.columns; ++c) {
        // Leaves an image without levels; cancelRunning discards the job, so it does not reach the
        // cache.
        if (stop.stop_requested()) {
            return image;
        }
        for (int channel = 0; channel < channels; ++channel) {
            std::uint8_t* bins = finest.values.data() + (c * channels + channel) * spectrogramBins;
            transformColumn(source, channel, c * finest.hop + finest.hop / 2, in.get(), out.get(),
                            bins);
        }
    }
    image.levels.push_back(std::move(finest));
    // Five columns, for example, yield levels of 5, 3, 2 and 1.
    while (image.levels.back().columns > 1) {
        image.levels.push_back(halved(image.levels.back(), channels));
    }
    return image;
}

// The pointer refers to the cache itself and holds only until a tick takes in a new image or the
// cache is reset.
const SpectrogramImage* spectrogramOf(const AudioDocument& document, const WavHeader& header) {
    if (cache && describes(*cache, document, header)) {
        return &*cache;
    }
    // Repeated redraws during a computation land here and let it go on instead of restarting it.
    if (running && running->revision == document.revision) {
        return nullptr;
    }
    cancelRunning();
    try {
        start(jobFor(document, header));
    } catch (const std::bad_alloc&) {
        // No room for the copy: the waveform stays in view, and nothing else changes.
    } catch (const std::system_error&) {
        running.reset();  // no thread to be had: the same
    }
    return nullptr;
}

bool spectrogramTimerTick() {
    // An unfinished job leaves the timer running, so the next tick asks again.
    if (running && !running->finished.load(std::memory_order_acquire)) {
        return false;
    }
    timers().stopTimer(spectrogramTimer);
    if (!running) {
        return false;
    }
    joinWorker(*running);
    cache = std::move(running->result);
    running.reset();
    return true;
}

// The job stays in running with its finished flag set; joinWorker in the next tick then finds
// nothing left to join.
void waitForSpectrogram() {
    if (running) {
        joinWorker(*running);
    }
}

// The worker executes the plan, so it must have ended before the plan is destroyed.
void resetSpectrogramCache() {
    cancelRunning();
    cache.reset();
    destroyTransform();
}

}  // namespace tessarune
