// Drawing the window: a full refresh of a one-second, a ten-minute and a one-hour document, at 1
// and at Fit, as waveform and as spectrogram (the drawing must not grow with the file: at Fit the peak cache answers for the
// whole blocks of each column), the cache's first build and its update after an edit, and
// one step of a mouse drag, which redraws only the columns whose highlight changed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_window.h"
#include "ramp_document.h"
#include "cli/terminal_platform.h"
#include "document/chosen_path.h"
#include "document/command_ids.h"
#include "document/document_table.h"
#include "editing/structural_edits.h"
#include "formats/wav_header.h"
#include "platform/pixel_canvas.h"
#include "platform/timers.h"
#include "program/background_load.h"
#include "program/command_dispatcher.h"
#include "program/document_lifecycle.h"
#include "program/program_state.h"
#include "editing/edit_operation.h"
#include "view/mouse_selection.h"
#include "view/peak_scan.h"
#include "view/spectrogram_cache.h"
#include "view/zoom.h"

namespace {

using namespace tessarune;

using bench::clientHeight;
using bench::clientWidth;

// The client area as a pixel buffer; it counts the pixels that inverting touched.
class CountingCanvas final : public PixelCanvas {
public:
    CountingCanvas() : PixelCanvas(0xFFFFFF, 0xF0F0F0), pixels_(clientWidth * clientHeight) {
        retarget(pixels_.data(), clientWidth, clientHeight, clientWidth);
    }
    void text(int, int, std::string_view, Colour) override {}
    void invert(int left, int top, int width, int height) override {
        invertedPixels += static_cast<std::int64_t>(width) * height;
        PixelCanvas::invert(left, top, width, height);
    }
    std::int64_t invertedPixels = 0;

private:
    std::vector<std::uint32_t> pixels_;
};

bench::DrawableWindow<CountingCanvas> window;

bench::NoTimers noTimers;

// A stereo 16-bit document of that many seconds of a ramp.
void makeDocument(std::int32_t seconds) {
    installTerminalPlatform();
    installMainWindow(&window);
    installTimers(&noTimers);
    resetProgramState();
    bench::makeRampDocument(seconds * 44100 * 4);
}

void BM_FullRefresh(benchmark::State& state) {
    makeDocument(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        dispatchCommand(command::refreshAll);
    }
    resetProgramState();
}
BENCHMARK(BM_FullRefresh)->Arg(1)->Arg(600)->Arg(3600)->Unit(benchmark::kMicrosecond);

void BM_FullRefreshAtFit(benchmark::State& state) {
    makeDocument(static_cast<std::int32_t>(state.range(0)));
    zoomToFit();
    dispatchCommand(command::refreshAll);  // the cache, built as a document is first drawn
    for (auto _ : state) {
        dispatchCommand(command::refreshAll);
    }
    resetProgramState();
}
BENCHMARK(BM_FullRefreshAtFit)->Arg(1)->Arg(600)->Arg(3600)->Unit(benchmark::kMicrosecond);

// The same with the waveform area showing the spectrogram, once it is computed.
void BM_SpectrogramRefreshAtFit(benchmark::State& state) {
    makeDocument(static_cast<std::int32_t>(state.range(0)));
    zoomToFit();
    dispatchCommand(command::spectrogram);
    dispatchCommand(command::refreshAll);  // starts the computation
    waitForSpectrogram();
    if (!spectrogramTimerTick()) {
        state.SkipWithError("the spectrogram was not computed");
    }
    for (auto _ : state) {
        dispatchCommand(command::refreshAll);
    }
    resetProgramState();
}
BENCHMARK(BM_SpectrogramRefreshAtFit)->Arg(1)->Arg(600)->Unit(benchmark::kMicrosecond);

// The spectrogram of a ten-minute stereo document computed whole, as the worker does.
void BM_SpectrogramComputation(benchmark::State& state) {
    makeDocument(600);
    const AudioDocument& document = *documentTable.currentDocument;
    const std::span<const std::uint8_t> samples(document.samples.data(),
                                                static_cast<std::size_t>(document.dataBytes));
    for (auto _ : state) {
        const SpectrogramImage image = computeSpectrogram(samples, 2, 16, std::stop_token{});
        benchmark::DoNotOptimize(image.levels.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * document.dataBytes);
    resetProgramState();
}
BENCHMARK(BM_SpectrogramComputation)->Unit(benchmark::kMillisecond);

// The cache of a ten-minute document built whole, against a copy of its samples.
void BM_PeakCacheBuild(benchmark::State& state) {
    makeDocument(600);
    const AudioDocument& document = *documentTable.currentDocument;
    for (auto _ : state) {
        document.peaks = PeakCache{};
        refreshPeaks(document, *documentTable.currentHeader);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * document.dataBytes);
    resetProgramState();
}
BENCHMARK(BM_PeakCacheBuild)->Unit(benchmark::kMillisecond);

void BM_CopyOfTheSamples(benchmark::State& state) {
    makeDocument(600);
    const AudioDocument& document = *documentTable.currentDocument;
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(document.dataBytes));
    for (auto _ : state) {
        std::memcpy(copy.data(), document.samples.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * document.dataBytes);
    resetProgramState();
}
BENCHMARK(BM_CopyOfTheSamples)->Unit(benchmark::kMillisecond);

// An effect on one second in the middle of ten minutes, then the refresh at Fit that
// rescans its blocks.
void BM_EffectThenRefreshAtFit(benchmark::State& state) {
    makeDocument(600);
    zoomToFit();
    dispatchCommand(command::refreshAll);
    AudioDocument& document = *documentTable.currentDocument;
    document.selStart = 300 * 44100 * 4;
    document.selEnd = document.selStart + (44100 - 1) * 4;
    document.selLength = 44100 * 4;
    for (auto _ : state) {
        runQuickEffect(documentTable.currentIndex, opInvert);
        dispatchCommand(command::refreshAll);
    }
    resetProgramState();
}
BENCHMARK(BM_EffectThenRefreshAtFit)->Unit(benchmark::kMicrosecond);

// A ramp of that many seconds as a WAV file in TESSARUNE_BENCH_DIR (default: /dev/shm where
// it exists, so that no disk is timed).
std::string writeLongFile(std::uint32_t seconds) {
    const char* chosen = std::getenv("TESSARUNE_BENCH_DIR");
    const std::filesystem::path directory =
        chosen != nullptr                           ? std::filesystem::path(chosen)
        : std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                    : std::filesystem::temp_directory_path();
    const std::string file = (directory / "tessarune-view-bench.wav").string();
    const std::uint32_t bytes = seconds * 44100 * 4;
    WavHeader header = headerTemplate;
    header.riffSize = bytes + 36;
    header.dataSize = bytes;
    std::array<std::uint8_t, wavHeaderBytes> headerBytes{};
    encodeWavHeader(header, headerBytes);
    std::vector<std::uint8_t> data(bytes);
    for (std::uint32_t i = 0; i < bytes; ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7);
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(headerBytes.data()), headerBytes.size());
    out.write(reinterpret_cast<const char*>(data.data()), bytes);
    return file;
}

std::int64_t minorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// What the window does with a file given on its command line, up to its first paint: the
// open, then the refresh that the open posts; the whole file read at once (arg 1 = 0, as the
// batch tool reads it) or its first part with the rest left to the load timer (1). Closing
// is not timed.
void BM_OpenToFirstPaint(benchmark::State& state) {
    const std::string path = writeLongFile(static_cast<std::uint32_t>(state.range(0)));
    installTerminalPlatform();
    installMainWindow(&window);
    installTimers(&noTimers);
    std::int64_t faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetProgramState();
        allowBackgroundLoads(state.range(1) != 0);
        const std::int64_t faultsBefore = minorFaults();
        state.ResumeTiming();
        storeChosenPath(path);
        openDocument();
        dispatchCommand(command::refreshAll);
        benchmark::DoNotOptimize(window.canvas.invertedPixels);
        faults += minorFaults() - faultsBefore;
    }
    state.counters["bytesOpened"] = documentTable.currentDocument->windowLength;
    state.counters["minorFaults"] =
        benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    allowBackgroundLoads(false);
    resetProgramState();
    std::filesystem::remove(path);
}
BENCHMARK(BM_OpenToFirstPaint)
    ->Args({600, 0})
    ->Args({600, 1})
    ->Args({3600, 0})
    ->Args({3600, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same file opened in the window up to its last piece, each piece painted as it arrives:
// the whole of the load the user waits for, against reading it at once.
void BM_OpenToLastPiece(benchmark::State& state) {
    const std::string path = writeLongFile(static_cast<std::uint32_t>(state.range(0)));
    installTerminalPlatform();
    installMainWindow(&window);
    installTimers(&noTimers);
    std::int64_t longestTickUs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetProgramState();
        allowBackgroundLoads(true);
        state.ResumeTiming();
        storeChosenPath(path);
        openDocument();
        zoomToFit();
        dispatchCommand(command::refreshAll);
        while (loadRunning()) {
            const auto tickStart = std::chrono::steady_clock::now();
            loadTimerTick();
            dispatchCommand(command::refreshAll);
            longestTickUs = std::max<std::int64_t>(
                longestTickUs, std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now() - tickStart)
                                   .count());
        }
    }
    state.counters["longestTickUs"] = static_cast<double>(longestTickUs);
    allowBackgroundLoads(false);
    resetProgramState();
    std::filesystem::remove(path);
}
BENCHMARK(BM_OpenToLastPiece)->Arg(600)->Arg(3600)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pointer moves one column further right while dragging.
void BM_DragStep(benchmark::State& state) {
    makeDocument(600);
    mouseButtonDown(100, 150, false);
    int x = 101;
    window.canvas.invertedPixels = 0;
    for (auto _ : state) {
        mouseMoved(x, 150);
        x = x == 600 ? 101 : x + 1;
    }
    mouseButtonUp(x, 150);
    state.counters["invertedPixelsPerStep"] = benchmark::Counter(
        static_cast<double>(window.canvas.invertedPixels), benchmark::Counter::kAvgIterations);
    resetProgramState();
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
