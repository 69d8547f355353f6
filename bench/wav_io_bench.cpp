// Opening and saving a 100 MB 16-bit stereo file next to the plain system operations on the
// same bytes: one read() into fresh memory, a file copy, and memcpy.
//
//   build/bench/wav_io_bench [--benchmark_repetitions=5]
//
// The file is made in TESSARUNE_BENCH_DIR (default: the temporary directory) and is in the
// page cache for every run, so the ratios compare the program's work with the system's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "cli/terminal_platform.h"
#include "document/chosen_path.h"
#include "document/document_table.h"
#include "formats/attribute_scan.h"
#include "formats/little_endian.h"
#include "program/document_files.h"
#include "program/document_lifecycle.h"
#include "program/program_state.h"

namespace {

using namespace tessarune;

// Counts sample bytes only; the file is 44 header bytes longer. At 4 bytes a frame this is
// 25,000,000 frames, about 567 seconds at 44100 Hz. Keep it a multiple of 4, or the fill loop in
// soundData leaves the last bytes zero.
constexpr std::size_t dataBytes = 100'000'000;

std::filesystem::path benchDirectory() {
    const char* chosen = std::getenv("TESSARUNE_BENCH_DIR");
    return chosen != nullptr ? std::filesystem::path(chosen)
                             : std::filesystem::temp_directory_path();
}

// Music-like content: two tones and a little noise, so that the frequency scan meets sign
// changes at a realistic rate.
std::vector<std::uint8_t> soundData() {
    std::vector<std::uint8_t> bytes(dataBytes);
    // The fixed seed gives every call the same bytes, so benchmarks that build their own data work
    // on the same content as the file.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-300, 300);
    for (std::size_t frame = 0; frame < dataBytes / 4; ++frame) {
        const double t = static_cast<double>(frame) / 44100.0;
        // The two tones together stay within 13000 and the noise adds at most 300, so no sample
        // passes 13300 and none wraps in 16 bits.
        const double tone = 9000.0 * std::sin(2 * M_PI * 220.0 * t) + 4000.0 * std::sin(2 * M_PI * 1760.0 * t);
        // A negative sum wraps to its two's complement pattern: -5 is stored as 65531. The first
        // channel lies at byte 4 * frame, the second, with the tone inverted, 2 bytes on.
        storeU16(&bytes[4 * frame], static_cast<std::uint16_t>(static_cast<int>(tone) + noise(random)));
        storeU16(&bytes[4 * frame + 2], static_cast<std::uint16_t>(static_cast<int>(-tone) + noise(random)));
    }
    return bytes;
}

// The file is written on the first call and the path reused for the rest of the process.
// Benchmarks call this before their timed loop, so that the writing is not measured. The stream is
// closed before the path is handed out.
const std::string& sourcePath() {
    static const std::string path = [] {
        const std::string file = (benchDirectory() / "tessarune-bench-source.wav").string();
        WavHeader header = headerTemplate;
        // A RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 header bytes plus the data.
        header.riffSize = dataBytes + 36;
        header.dataSize = dataBytes;
        std::array<std::uint8_t, wavHeaderBytes> headerBytes{};
        encodeWavHeader(header, headerBytes);
        const std::vector<std::uint8_t> data = soundData();
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(headerBytes.data()), headerBytes.size());
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        return file;
    }();
    return path;
}

const std::string& targetPath() {
    static const std::string path = (benchDirectory() / "tessarune-bench-target.wav").string();
    return path;
}


void BM_ReadWithOneRead(benchmark::State& state) {
    const std::string& path = sourcePath();
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        // Allocated anew in each round, so the cost of getting fresh memory is part of the
        // measurement, as it is for a program opening a file.
        auto* buffer = static_cast<std::uint8_t*>(std::malloc(size));
        const ssize_t got = ::read(fd, buffer, size);
        benchmark::DoNotOptimize(buffer);
        // A failed open or read gives -1, which also differs from the size and ends up here.
        if (got != static_cast<ssize_t>(size)) {
            state.SkipWithError("short read");
        }
        std::free(buffer);
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_OpenDocument(benchmark::State& state) {
    installTerminalPlatform();
    resetProgramState();
    const std::string& path = sourcePath();
    for (auto _ : state) {
        // Stored in every round because openDocument takes no path and works from the chosen one.
        storeChosenPath(path);
        openDocument();
        const std::int32_t top = documentTable.currentDocument->attributes.topFrequency;
        benchmark::DoNotOptimize(top);
        // Clearing the table is inside the loop, so its time counts as part of opening.
        initDocumentTable();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (dataBytes + 44)));
}

void BM_CopyFile(benchmark::State& state) {
    const std::string& path = sourcePath();
    for (auto _ : state) {
        // The target is still there from the round before; without overwrite_existing the second
        // copy would throw.
        std::filesystem::copy_file(path, targetPath(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (dataBytes + 44)));
}

void BM_SaveDocument(benchmark::State& state) {
    installTerminalPlatform();
    resetProgramState();
    storeChosenPath(sourcePath());
    openDocument();
    // Points the open document at the target, so that saving leaves the shared source file as it
    // was for the other benchmarks.
    copyPath(documentTable.currentDocument->path, targetPath());
    for (auto _ : state) {
        writeWavFile();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (dataBytes + 44)));
    resetProgramState();
}

void BM_ComputeAttributes(benchmark::State& state) {
    const std::vector<std::uint8_t> data = soundData();
    AttributeBlock attributes = attributeTemplate;
    for (auto _ : state) {
        computeAttributes(data, headerTemplate, attributes);
        benchmark::DoNotOptimize(attributes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dataBytes));
}

void BM_Memcpy(benchmark::State& state) {
    const std::vector<std::uint8_t> data = soundData();
    // Filled with zeros before timing starts, so the loop measures copying into memory already in
    // use, unlike the read benchmark.
    std::vector<std::uint8_t> copy(data.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), data.data(), data.size());
        // Makes the compiler assume the copy is looked at, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dataBytes));
}

// The four file benchmarks are rated by wall time, since time spent waiting for the system would
// be missing from CPU time.
BENCHMARK(BM_ReadWithOneRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComputeAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
