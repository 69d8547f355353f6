// What the crash-recovery journal adds to an edit on a ten-minute 44.1 kHz 16-bit stereo
// document: each edit without the journal (/0) and with it (/1), side by side, and a paste's
// bytes beside writing the same bytes to a file once, flushed. The journal lives in
// $XDG_STATE_HOME (a folder in the working directory unless it is set): run it on the disk
// to be measured.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ramp_document.h"
#include "cli/terminal_platform.h"
#include "document/document_table.h"
#include "editing/clipboard.h"
#include "editing/edit_operation.h"
#include "editing/structural_edits.h"
#include "editing/undo_journal.h"
#include "program/crash_recovery.h"
#include "program/document_lifecycle.h"
#include "program/edit_reports.h"
#include "program/program_state.h"

namespace {

using namespace tessarune;

constexpr std::int32_t documentBytes = 105'840'000;  // 600 s
constexpr std::int32_t pastedBytes = 10'584'000;     // 60 s

void useStateFolder() {
    if (std::getenv("XDG_STATE_HOME") == nullptr) {
        const std::string folder = std::filesystem::current_path().string() + "/recovery-bench-state";
        ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    }
}

// A new document grown to ten minutes of a ramp, kept by the journal when it runs.
void makeLongDocument(bool journal) {
    installTerminalPlatform();
    resetProgramState();
    useStateFolder();
    if (journal) {
        startRecoveryJournal();
    }
    bench::makeRampDocument(documentBytes);
}

void select(std::int32_t startFrame, std::int32_t frames) {
    AudioDocument& document = *documentTable.currentDocument;
    document.selStart = startFrame * 4;
    document.selLength = frames * 4;
    document.selEnd = document.selStart + (frames > 0 ? document.selLength - 4 : 0);
}

// Invert of 1000 frames: the journal's own cost, an edit that brings no bytes.
void BM_SmallEdit(benchmark::State& state) {
    makeLongDocument(state.range(0) != 0);
    for (auto _ : state) {
        select(1'000'000, 1000);
        if (runQuickEffect(documentTable.currentIndex, opInvert) != EditOutcome::done) {
            state.SkipWithError("the edit was not done");
            break;
        }
        journalEditDone();
    }
    resetProgramState();
}

// Invert of the whole ten minutes.
void BM_WholeEdit(benchmark::State& state) {
    makeLongDocument(state.range(0) != 0);
    for (auto _ : state) {
        select(0, documentBytes / 4);
        reportEdit(runQuickEffect(documentTable.currentIndex, opInvert));
    }
    resetProgramState();
}

// A paste of 60 s in the middle; its undo is timed apart.
void BM_Paste(benchmark::State& state) {
    makeLongDocument(state.range(0) != 0);
    select(0, pastedBytes / 4);
    copySelection(documentTable.currentIndex);
    for (auto _ : state) {
        select(5'000'000, 0);
        reportEdit(pasteClipboard(documentTable.currentIndex));
        state.PauseTiming();
        undo(documentTable.currentIndex);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{pastedBytes});
    resetProgramState();
}

// The paste's bytes written once to a file beside the journal and flushed.
void BM_WriteOnce(benchmark::State& state) {
    useStateFolder();
    std::filesystem::create_directories(std::getenv("XDG_STATE_HOME"));
    const std::string path = std::string(std::getenv("XDG_STATE_HOME")) + "/write-once.bin";
    const std::vector<std::uint8_t> bytes(pastedBytes, 0x5A);
    for (auto _ : state) {
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        benchmark::DoNotOptimize(::write(descriptor, bytes.data(), bytes.size()));
        ::fsync(descriptor);
        ::close(descriptor);
    }
    ::unlink(path.c_str());
    state.SetBytesProcessed(state.iterations() * std::int64_t{pastedBytes});
}

}  // namespace

BENCHMARK(BM_SmallEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WholeEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Paste)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
