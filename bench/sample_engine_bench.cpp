// The conversion, mixing and resampling loops on ten minutes of 44.1 kHz 16-bit stereo
// (105,840,000 bytes) next to memcpy of the same bytes. Every benchmark counts those bytes, so
// the bytes per second compare directly with memcpy's.
//
//   build-bench-engine/bench/sample_engine_bench [--benchmark_repetitions=3]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "formats/mixing.h"
#include "formats/resampling.h"
#include "formats/sample_conversion.h"
#include "formats/sample_cursor.h"
#include "formats/streamed_conversion.h"
#include "formats/wav_header.h"

namespace {

using namespace tessarune;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t frames = 600 * 44100;
constexpr std::size_t dataBytes = std::size_t{frames} * 4;  // 105,840,000

// Music-like content: two tones and a little noise, loud enough for a mix to exceed the range.
const Bytes& sound() {
    static const Bytes bytes = [] {
        Bytes data(dataBytes);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> noise(-300, 300);
        for (std::int32_t frame = 0; frame < frames; ++frame) {
            const double t = frame / 44100.0;
            // The peak is 14,000 + 6,000, and 300 more with noise, so one sound fits 16 bits while
            // the sum of two can reach 40,600, past 32,767.
            const double tone = 14000.0 * std::sin(2 * std::numbers::pi * 220.0 * t) +
                                6000.0 * std::sin(2 * std::numbers::pi * 1760.0 * t);
            storeSampleValue<true>(data.data(), 2 * frame, static_cast<int>(tone) + noise(random));
            // The right channel is the left one's tone negated, with noise of its own, so the two
            // channels added leave only noise, within 600 of zero.
            storeSampleValue<true>(data.data(), 2 * frame + 1,
                                   static_cast<int>(-tone) + noise(random));
        }
        return data;
    }();
    return bytes;
}

// The sound in another layout, as convertFrames makes it.
Bytes soundIn(FormatCode layout) {
    Bytes data(std::size_t{frames} * frameBytes(layout));
    // The conversion code is the source layout plus four times the target layout; BM_ConvertFrames
    // builds its code the same way.
    convertFrames(data.data(), sound().data(), frames,
                  static_cast<ConversionCode>(stereo16 + 4 * layout), startupMixOptions);
    return data;
}

WavHeader headerOf(FormatCode layout, std::uint32_t rate) {
    // Starts from the template, so fields not set here keep its values. For stereo16 at 44,100 Hz
    // the result has 2 channels, 16 bits, a blockAlign of 4 and a byteRate of 176,400.
    WavHeader header = headerTemplate;
    header.channels = isStereo(layout) ? 2 : 1;
    header.bitsPerSample = isWide(layout) ? 16 : 8;
    header.blockAlign = static_cast<std::uint16_t>(frameBytes(layout));
    header.sampleRate = rate;
    header.byteRate = rate * header.blockAlign;
    return header;
}

void countBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dataBytes));
}

void BM_Memcpy(benchmark::State& state) {
    const Bytes& data = sound();
    Bytes copy(data.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), data.data(), data.size());
        benchmark::ClobberMemory();
    }
    countBytes(state);
}

// Arguments: source layout, target layout, stereoToMonoMode.
void BM_ConvertFrames(benchmark::State& state) {
    const auto from = static_cast<FormatCode>(state.range(0));
    const auto to = static_cast<FormatCode>(state.range(1));
    const MixOptions options{0, mixRaw, static_cast<MixMode>(state.range(2)), 0};
    const Bytes source = from == stereo16 ? sound() : soundIn(from);
    // Source and target are sized by their own layouts: from mono8 to stereo16, 26,460,000 bytes
    // become 105,840,000.
    Bytes target(std::size_t{frames} * frameBytes(to));
    for (auto _ : state) {
        convertFrames(target.data(), source.data(), frames,
                      static_cast<ConversionCode>(from + 4 * to), options);
        benchmark::ClobberMemory();
    }
    countBytes(state);
}

void BM_WidenInPlace(benchmark::State& state) {
    const Bytes narrow = soundIn(stereo8);
    // Sized for the 16-bit result, twice the 52,920,000 bytes put at its front, since the samples
    // grow inside the same block.
    Bytes buffer(dataBytes);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(buffer.data(), narrow.data(), narrow.size());
        state.ResumeTiming();
        widenInPlace(buffer.data(), headerOf(stereo8, 44100), 0, frames);
        benchmark::ClobberMemory();
    }
    countBytes(state);
}

void BM_NarrowInPlace(benchmark::State& state) {
    Bytes buffer(dataBytes);
    for (auto _ : state) {
        // Each pass overwrites its own input, so the input is put back with the clock stopped.
        state.PauseTiming();
        std::memcpy(buffer.data(), sound().data(), dataBytes);
        state.ResumeTiming();
        narrowInPlace(buffer.data(), headerOf(stereo16, 44100), 0, frames);
        benchmark::ClobberMemory();
    }
    countBytes(state);
}

// Argument: generalMode. The source is the sound half a second later, so that sums exceed the
// range now and then.
void BM_MixInto(benchmark::State& state) {
    const MixOptions options{0, static_cast<MixMode>(state.range(0)), mixHalf, 0};
    Bytes source(dataBytes);
    // 88,200 bytes is a whole number of 4-byte frames, so left stays on left. Half a second is
    // also 110 full cycles of 220 Hz and 880 of 1,760 Hz, so the tones line up and add at their
    // peaks.
    constexpr std::size_t shift = 22050 * 4;
    std::memcpy(source.data(), sound().data() + shift, dataBytes - shift);
    std::memcpy(source.data() + dataBytes - shift, sound().data(), shift);
    Bytes target(dataBytes);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(target.data(), sound().data(), dataBytes);
        state.ResumeTiming();
        mixInto(target.data(), source.data(), frames, stereo16, options);
        benchmark::ClobberMemory();
    }
    countBytes(state);
}

// Arguments: rate, new rate, antiAliasMode; ten minutes at the rate, 16-bit stereo.
void BM_Resample(benchmark::State& state) {
    const auto rate = static_cast<std::uint32_t>(state.range(0));
    const auto newRate = static_cast<std::uint32_t>(state.range(1));
    // Set outside resample's arguments, so it outlives this function; resetResampling is called at
    // the end, before another benchmark runs.
    antiAliasMode = static_cast<std::int8_t>(state.range(2));
    const std::int32_t sourceFrames = 600 * static_cast<std::int32_t>(rate);
    // Source frames times the new rate over the old, rounded down: 26,460,000 at 44,100 Hz become
    // 28,800,000 at 48,000 Hz.
    const std::int32_t resultFrames = scaleFloor(sourceFrames, rate, newRate);
    const std::size_t sourceBytes = std::size_t{static_cast<std::uint32_t>(sourceFrames)} * 4;
    Bytes source(sourceBytes);
    // Ten minutes at 48,000 Hz take 115,200,000 bytes, more than the sound has, so a second turn
    // fills the last 9,360,000 from its start. Lower rates need one turn.
    for (std::size_t at = 0; at < sourceBytes; at += dataBytes) {
        std::memcpy(source.data() + at, sound().data(), std::min(dataBytes, sourceBytes - at));
    }
    // Resampling happens in place, so the buffer holds the larger of input and result: from 22,050
    // to 44,100 Hz, 52,920,000 bytes grow to 105,840,000.
    Bytes buffer(std::max(sourceBytes, std::size_t{static_cast<std::uint32_t>(resultFrames)} * 4));
    const WavHeader header = headerOf(stereo16, rate);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(buffer.data(), source.data(), sourceBytes);
        state.ResumeTiming();
        resample(buffer.data(), header, newRate, 0, sourceFrames);
        benchmark::ClobberMemory();
    }
    countBytes(state);
    resetResampling();
}

// Arguments: rate, new rate, target layout, stereoToMonoMode; ten minutes of the sound at the
// rate, 16-bit stereo, converted in 1 MiB blocks, each block's result dropped as a writer would
// write it out.
void BM_StreamedConversion(benchmark::State& state) {
    const auto rate = static_cast<std::uint32_t>(state.range(0));
    const WavHeader from = headerOf(stereo16, rate);
    const WavHeader to = headerOf(static_cast<FormatCode>(state.range(2)),
                                  static_cast<std::uint32_t>(state.range(1)));
    // begin takes no mixing options, so the mode goes through the shared mixOptions, and
    // resetMixing follows the loop.
    mixOptions.stereoToMonoMode = static_cast<MixMode>(state.range(3));
    const std::int32_t sourceFrames = 600 * static_cast<std::int32_t>(rate);
    const std::size_t sourceBytes = std::size_t{static_cast<std::uint32_t>(sourceFrames)} * 4;
    // A view, not a copy. first() requires sourceBytes to lie within the sound, so the rate may
    // not exceed 44,100 here; a higher one would need the sound repeated, as in BM_Resample.
    const std::span<const std::uint8_t> data = std::span(sound()).first(sourceBytes);
    // A multiple of 4, so no frame is split between blocks. At 44,100 Hz there are 101 blocks, the
    // last of 982,400 bytes.
    constexpr std::size_t blockBytes = std::size_t{1} << 20;
    Bytes out;
    for (auto _ : state) {
        StreamedConversion conversion;
        conversion.begin(from, to, sourceFrames);
        // The condition is asked again before each block, so a conversion that needs no first pass
        // skips the loop. The feeding below starts again at byte 0.
        for (std::size_t at = 0; conversion.needsFirstPass() && at < sourceBytes;
             at += blockBytes) {
            conversion.scan(data.subspan(at, std::min(blockBytes, sourceBytes - at)));
        }
        for (std::size_t at = 0; at < sourceBytes; at += blockBytes) {
            out.clear();
            conversion.feed(data.subspan(at, std::min(blockBytes, sourceBytes - at)), out);
            benchmark::DoNotOptimize(out.data());
        }
        // finish writes to out as feed does, so the last block's result is dropped first.
        out.clear();
        conversion.finish(out);
    }
    countBytes(state);
    resetMixing();
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertFrames)
    ->ArgNames({"from", "to", "stereoToMono"})
    ->Args({stereo16, mono16, mixHalf})
    ->Args({stereo16, mono16, mixRaw})
    ->Args({stereo16, mono16, mixSmart})
    ->Args({stereo16, mono16, mixVolumeTweak})
    ->Args({mono8, stereo16, mixHalf})
    ->Args({stereo16, stereo8, mixHalf})
    ->Args({stereo8, mono16, mixHalf})
    ->Args({mono16, stereo8, mixHalf})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WidenInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NarrowInPlace)->Unit(benchmark::kMillisecond);
// Runs each integer from mixRaw to mixVolumeTweak, both included, so a mode numbered between them
// is covered without a change here.
BENCHMARK(BM_MixInto)
    ->ArgName("mode")
    ->DenseRange(mixRaw, mixVolumeTweak)
    ->Unit(benchmark::kMillisecond);
// Crosses four rate pairs with three antiAliasMode values; the last product adds one pair with
// mode 0 only, 13 runs in all.
BENCHMARK(BM_Resample)
    ->ArgNames({"rate", "newRate", "antiAlias"})
    ->ArgsProduct({{44100}, {22050}, {0, 1, 2}})
    ->ArgsProduct({{22050}, {44100}, {0, 1, 2}})
    ->ArgsProduct({{11025}, {44100}, {0, 1, 2}})
    ->ArgsProduct({{44100}, {48000}, {0, 1, 2}})
    ->ArgsProduct({{48000}, {44100}, {0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamedConversion)
    ->ArgNames({"rate", "newRate", "to", "stereoToMono"})
    ->Args({44100, 44100, stereo16, mixHalf})
    ->Args({44100, 44100, stereo8, mixHalf})
    ->Args({44100, 22050, mono8, mixHalf})
    ->Args({44100, 22050, mono16, mixVolumeTweak})
    ->Args({44100, 11025, stereo16, mixHalf})
    ->Args({22050, 44100, stereo16, mixHalf})
    ->Args({11025, 44100, stereo16, mixHalf})
    ->Args({44100, 48000, stereo16, mixHalf})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
