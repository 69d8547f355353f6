// Every effect on a ten-minute 44.1 kHz 16-bit stereo range, through the effect
// dispatcher, beside memcpy over the same bytes. Each runs as the editor's long work does,
// its steps asking a display that reads the clock but never shows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "cli/terminal_platform.h"
#include "document/document_table.h"
#include "editing/edit_operation.h"
#include "editing/format_conversion.h"
#include "editing/structural_edits.h"
#include "effects/echo.h"
#include "effects/effect_table.h"
#include "effects/noise_removal.h"
#include "effects/quick_effects.h"
#include "effects/vibrate.h"
#include "effects/volume_baseline.h"
#include "effects/volume_params.h"
#include "formats/little_endian.h"
#include "platform/progress.h"
#include "program/document_lifecycle.h"
#include "program/program_state.h"

namespace {

using namespace tessarune;

// 600 s of 44,100 frames, each two 16-bit samples or 4 bytes: 600 * 44,100 * 4.
constexpr std::int32_t documentBytes = 105'840'000;  // 600 s
// The effects count in frames and memcpy in bytes; this is 26,460,000 frames.
constexpr std::int32_t documentFrames = documentBytes / 4;


// The window's display but for its dialog: the steps read the clock, nothing is shown.
class UnshownDisplay final : public ProgressDisplay {
public:
    // A steady clock, so that the elapsed time cannot run backwards when the system time is set.
    std::int64_t milliseconds() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void open(std::string_view, bool) override {}
    bool update(double) override { return true; }
    void close() override {}
};

// The document's block as it was made, whatever a conversion left in its place.
void restoreLongDocument(const std::vector<std::uint8_t>& samples) {
    // Only the sample bytes come back here. The data length, header and block alignment are left
    // alone, so a caller that changed the format must restore those itself.
    AudioDocument& document = *documentTable.currentDocument;
    // A block that is still large enough is kept and overwritten; one that a conversion left
    // smaller is allocated again first.
    if (document.samples.capacity() < documentBytes) {
        (void)document.samples.allocate(documentBytes);
    }
    std::memcpy(document.samples.data(), samples.data(), documentBytes);
}

// The untouched copy that the benchmarks restore from. It is empty until makeLongDocument fills
// it, and as a local static it lasts for the whole process.
std::vector<std::uint8_t>& originalSamples() {
    static std::vector<std::uint8_t> samples;
    return samples;
}

// A ten-minute document of music-like samples, made once and put back as it was for each
// benchmark, so that one effect does not run on what another left.
void makeLongDocument() {
    // The benchmark library calls a benchmark function several times while it looks for a good
    // iteration count, so building the sound on every call would be slow. Later calls only copy
    // the samples back.
    static bool made = false;
    if (made) {
        restoreLongDocument(originalSamples());
        return;
    }
    made = true;
    installTerminalPlatform();
    // Static because the installed pointer is used long after this function returns.
    static UnshownDisplay display;
    installProgressDisplay(&display, std::numeric_limits<std::int64_t>::max());
    resetProgramState();
    newDocument(11);
    AudioDocument& document = *documentTable.currentDocument;
    if (!growSamples(document, documentBytes)) {
        return;
    }
    // A fixed seed gives the same noise in each process, so that timings of separate runs compare.
    std::mt19937 random(3);
    // The index counts 16-bit samples, not frames. Two interleaved channels make 88,200 samples a
    // second, so i = 88,200 is t = 1 s, and left and right take neighbouring points of one 220 Hz
    // sine.
    for (std::int32_t i = 0; i < documentBytes / 2; ++i) {
        const double t = i / 88200.0;
        // The noise spans -100 to 99, so the sum stays within -9100 and 9099 and fits 16 bits. The
        // remainder is cast to int before 100 is taken off, as unsigned arithmetic would wrap.
        const int value = static_cast<int>(9000 * std::sin(6.283 * 220 * t)) +
                          static_cast<int>(random() % 200) - 100;
        storeU16(document.samples.data() + 2 * i, static_cast<std::uint16_t>(value));
    }
    // The length is set once the samples are written, and before the refresh that follows the new
    // size.
    document.dataBytes = documentBytes;
    refreshAfterResize(documentTable.currentIndex);
    // Taken last, when the document is complete; each later restore copies from here.
    originalSamples().assign(document.samples.data(), document.samples.data() + documentBytes);
}

// Describes an edit of the whole document. The second range is the same document with the same
// length and parameters, so an effect that combines two ranges works on the sound and itself.
// Counts are in frames; the fields not set here keep their defaults.
EditOperation wholeRange(std::int8_t opcode, const ParameterBlock& params = {}) {
    EditOperation operation;
    operation.opcode = opcode;
    operation.doc = documentTable.currentIndex;
    operation.doc2 = operation.doc;
    operation.count = documentFrames;
    operation.count2 = documentFrames;
    operation.params = params;
    operation.params2 = params;
    return operation;
}

// Shared body of the benchmarks that go through the dispatcher. The document and the operation are
// prepared before the loop and so are not timed; the operation is reused unchanged by each run.
void runEffectBenchmark(benchmark::State& state, std::int8_t opcode,
                        const ParameterBlock& params = {}) {
    makeLongDocument();
    const EditOperation operation = wholeRange(opcode, params);
    for (auto _ : state) {
        // Each run starts from the original sound: an echo applied ten times over would
        // measure clipping instead.
        state.PauseTiming();
        std::memcpy(documentTable.currentDocument->samples.data(), originalSamples().data(),
                    documentBytes);
        state.ResumeTiming();
        // Lives to the end of the iteration, so its start and its end are timed along with the
        // effect.
        const LongWork work("Effect");
        applyEffect(operation);
        benchmark::DoNotOptimize(documentTable.currentDocument->samples.data());
    }
    // Computed in 64 bits: 21 runs already make 2,222,640,000 bytes, beyond a 32-bit integer.
    state.SetBytesProcessed(state.iterations() * std::int64_t{documentBytes});
}

// The yardstick for the bytes per second of the effects. Both vectors are filled when constructed,
// so their pages are already in memory when timing starts.
void BM_Memcpy(benchmark::State& state) {
    std::vector<std::uint8_t> from(documentBytes, 1);
    std::vector<std::uint8_t> to(documentBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), documentBytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{documentBytes});
}

// Effects without settings pass the default, empty parameter block.
void BM_Mute(benchmark::State& state) { runEffectBenchmark(state, opMute); }
void BM_Volume(benchmark::State& state) {
    runEffectBenchmark(state, opVolume, toParameters(VolumeParams{0.8f, 0}));
}
void BM_Fade(benchmark::State& state) {
    runEffectBenchmark(state, opFade, toParameters(FadeParams{1.0f, 0.0f}));
}
void BM_BaselineAutomatic(benchmark::State& state) {
    runEffectBenchmark(state, opVolumeBaseline, toParameters(BaselineParams{0, 0}));
}
void BM_BaselineExact(benchmark::State& state) {
    runEffectBenchmark(state, opVolumeBaseline, toParameters(BaselineParams{1, 10}));
}
void BM_FixDistortion(benchmark::State& state) { runEffectBenchmark(state, opFixDistortion); }
void BM_Echo50ms(benchmark::State& state) {
    runEffectBenchmark(state, opEcho, toParameters(EchoParams{0.5f, 50, 0}));
}
// Differs from BM_Echo50ms only in the last field, so the pair shows what that choice costs.
void BM_EchoLinear50ms(benchmark::State& state) {
    runEffectBenchmark(state, opEcho, toParameters(EchoParams{0.5f, 50, 1}));
}
// The same echoes as the batch tool streams them: the range in blocks of the 1 MiB buffer.
void runStreamedEchoBenchmark(benchmark::State& state, const EchoParams& params) {
    makeLongDocument();
    // 262,144 frames. The range takes 100 full blocks and a last one of 245,600 frames.
    constexpr std::int64_t bufferFrames = (std::int64_t{1} << 20) / 4;
    // Fetched once for all runs: the loop writes into the block but does not reallocate it.
    std::uint8_t* samples = documentTable.currentDocument->samples.data();
    EchoStream stream;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(samples, originalSamples().data(), documentBytes);
        state.ResumeTiming();
        // One stream object serves all runs, so each run begins it anew before its first block.
        // When it refuses, the benchmark is marked as skipped and leaves before any bytes are
        // reported.
        if (!stream.begin(*documentTable.currentHeader, params, documentFrames, 1 << 20)) {
            state.SkipWithError("the history passes its bound");
            return;
        }
        // The blocks go through in ascending order, since the stream carries the history of
        // earlier frames into the next block.
        for (std::int64_t frame = 0; frame < documentFrames; frame += bufferFrames) {
            stream.process(samples + frame * 4, std::min(bufferFrames, documentFrames - frame));
        }
        benchmark::DoNotOptimize(samples);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{documentBytes});
}
void BM_EchoStreamed50ms(benchmark::State& state) {
    runStreamedEchoBenchmark(state, EchoParams{0.5f, 50, 0});
}
void BM_EchoStreamedLinear50ms(benchmark::State& state) {
    runStreamedEchoBenchmark(state, EchoParams{0.5f, 50, 1});
}
void BM_NoiseRemoval(benchmark::State& state) {
    runEffectBenchmark(state, opNoiseRemoval,
                       toParameters(NoiseRemovalParams{parabolicTransition, 256}));
}
// Vibrate's bursts each run to the end of the range, so its work grows with the number of
// extrema times the length: ten seconds here, not ten minutes.
void BM_VibrateTenSecondsWithItself(benchmark::State& state) {
    makeLongDocument();
    EditOperation operation = wholeRange(opVibrate, toParameters(VibrateParams{0.5f, 0, 20.0f}));
    // 10 s of 44,100 frames. The second range must be shortened as well, as wholeRange set both to
    // the full length.
    operation.count = 441'000;
    operation.count2 = operation.count;
    for (auto _ : state) {
        const LongWork work("Vibrate");
        applyEffect(operation);
    }
    // Counted from the shortened range: 441,000 frames of 4 bytes, or 1,764,000 bytes a run.
    state.SetBytesProcessed(state.iterations() * std::int64_t{operation.count} * 4);
}

// The whole document to 22050 Hz 8-bit mono, from a fresh copy each time.
void BM_ConvertFormat(benchmark::State& state) {
    makeLongDocument();
    AudioDocument& document = *documentTable.currentDocument;
    const std::vector<std::uint8_t> original(document.samples.data(),
                                             document.samples.data() + documentBytes);
    // Copied by value before the first conversion, because the conversion changes the header in
    // the table.
    const WavHeader header = *documentTable.currentHeader;
    for (auto _ : state) {
        state.PauseTiming();
        // Half the rate, one channel and one byte a sample leave an eighth of the data, 13,230,000
        // bytes. Samples, length, header and block alignment must therefore all be back before the
        // refresh and the next conversion, which is told that its source is 44,100 Hz stereo16.
        restoreLongDocument(original);
        document.dataBytes = documentBytes;
        *documentTable.currentHeader = header;
        document.blockAlign = header.blockAlign;
        refreshAfterResize(documentTable.currentIndex);
        state.ResumeTiming();
        convertFormat(documentTable.currentIndex, 44100, stereo16, 22050, mono8);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{documentBytes});
    // Repeated after the last run for the benchmarks that follow: makeLongDocument puts back only
    // the samples, so a length or header left converted would stay with them.
    restoreLongDocument(original);
    document.dataBytes = documentBytes;
    *documentTable.currentHeader = header;
    document.blockAlign = header.blockAlign;
    refreshAfterResize(documentTable.currentIndex);
}
// Volume and fade called directly on consecutive 1 MiB parts of the range, as a job that
// streams a file through them does: no undo copy, the ramp carried from part to part.
template <typename Run>
void runInParts(benchmark::State& state, Run run) {
    // The callable makes one full pass over the document and is given only the part size; the
    // samples are restored, untimed, before each pass.
    makeLongDocument();
    constexpr std::int32_t partFrames = (1 << 20) / 4;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(documentTable.currentDocument->samples.data(), originalSamples().data(),
                    documentBytes);
        state.ResumeTiming();
        run(partFrames);
        benchmark::DoNotOptimize(documentTable.currentDocument->samples.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{documentBytes});
}
void BM_VolumeInParts(benchmark::State& state) {
    runInParts(state, [](std::int32_t partFrames) {
        std::uint8_t* samples = documentTable.currentDocument->samples.data();
        // The byte offset 4 * at peaks at 104,857,600, so 32 bits are enough. The minimum cuts the
        // last part to the 245,600 frames that remain.
        for (std::int32_t at = 0; at < documentFrames; at += partFrames) {
            scaleFrames(samples + 4 * at, std::min(partFrames, documentFrames - at), stereo16,
                        0.5);
        }
    });
}
void BM_FadeInParts(benchmark::State& state) {
    runInParts(state, [](std::int32_t partFrames) {
        std::uint8_t* samples = documentTable.currentDocument->samples.data();
        // Built for the whole range and outside the loop over the parts: a ramp for each part
        // would fall from full volume to silence 101 times. Building it inside the callable starts
        // every pass at full volume again.
        FadeRamp ramp = fadeRampOf(documentFrames, 1.0, 0.0);
        for (std::int32_t at = 0; at < documentFrames; at += partFrames) {
            fadePart(samples + 4 * at, std::min(partFrames, documentFrames - at), stereo16,
                     ramp);
        }
    });
}
void BM_QuickFadeIn(benchmark::State& state) { runEffectBenchmark(state, opQuickFadeIn); }
void BM_Invert(benchmark::State& state) { runEffectBenchmark(state, opInvert); }
void BM_PanLeftToRight(benchmark::State& state) { runEffectBenchmark(state, opPanLeftToRight); }
void BM_Reverse(benchmark::State& state) { runEffectBenchmark(state, opReverse); }
void BM_SwapChannels(benchmark::State& state) { runEffectBenchmark(state, opSwapChannels); }

}  // namespace

// Real time is used so that the rates rest on elapsed time, not on the processor time of the main
// thread. Benchmarks run in the order registered here, with the plain copy first as the reference.
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mute)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Volume)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fade)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineAutomatic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineExact)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FixDistortion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Echo50ms)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EchoLinear50ms)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EchoStreamed50ms)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EchoStreamedLinear50ms)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NoiseRemoval)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VibrateTenSecondsWithItself)->Unit(benchmark::kMillisecond)->UseRealTime();
// Others follow this one on the same document, which is why it restores the format when it ends.
BENCHMARK(BM_ConvertFormat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VolumeInParts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FadeInParts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuickFadeIn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Invert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PanLeftToRight)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reverse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SwapChannels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
