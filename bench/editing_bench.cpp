// The structural edits on a ten-minute 44.1 kHz 16-bit stereo document: a delete and its
// undo each move the whole tail of the data, beside memmove over the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ramp_document.h"
#include "cli/terminal_platform.h"
#include "document/document_table.h"
#include "editing/edit_operation.h"
#include "editing/structural_edits.h"
#include "editing/undo_journal.h"
#include "program/document_lifecycle.h"
#include "program/program_state.h"

namespace {

using namespace tessarune;

constexpr std::int32_t documentBytes = 105'840'000;  // 600 s
constexpr std::int32_t rangeFrames = 262'144;        // 1 MiB, within the undo budget


// A new document grown to ten minutes of a ramp.
void makeLongDocument() {
    installTerminalPlatform();
    resetProgramState();
    bench::makeRampDocument(documentBytes);
}

void BM_DeleteThenUndo(benchmark::State& state) {
    makeLongDocument();
    AudioDocument& document = *documentTable.currentDocument;
    const std::int64_t movedBytes = documentBytes - std::int64_t{rangeFrames} * 4;
    for (auto _ : state) {
        document.selStart = 0;
        document.selLength = rangeFrames * 4;
        document.selEnd = document.selLength - 4;
        deleteSelection(documentTable.currentIndex);
        undo(documentTable.currentIndex);
        benchmark::DoNotOptimize(document.samples.data());
    }
    // Each of the two edits moves the tail once and copies the range once.
    state.SetBytesProcessed(state.iterations() * 2 * (movedBytes + std::int64_t{rangeFrames} * 4));
    resetProgramState();
}

void BM_Memmove(benchmark::State& state) {
    std::vector<std::uint8_t> buffer(documentBytes + rangeFrames * 4);
    for (auto _ : state) {
        std::memmove(buffer.data(), buffer.data() + rangeFrames * 4, documentBytes);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{documentBytes});
}

}  // namespace

BENCHMARK(BM_DeleteThenUndo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memmove)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
