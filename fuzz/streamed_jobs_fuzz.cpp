// Any bytes as a WAV file, and a job on a selection of it: the batch tool's streamed job
// writes exactly the file that the job on the whole document and a save of it write.
// The first bytes choose the job, the selection and the block size; the rest is the file.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cli/terminal_platform.h"
#include "document/chosen_path.h"
#include "document/command_ids.h"
#include "document/document_table.h"
#include "editing/clipboard.h"
#include "editing/edit_operation.h"
#include "editing/format_conversion.h"
#include "effects/change_frequency.h"
#include "effects/echo.h"
#include "effects/silence_and_filter.h"
#include "effects/volume_baseline.h"
#include "effects/volume_params.h"
#include "program/command_dispatcher.h"
#include "program/document_files.h"
#include "program/document_lifecycle.h"
#include "program/program_state.h"
#include "program/streamed_jobs.h"

namespace {

using namespace tessarune;

struct NullBuffer final : std::streambuf {
    int overflow(int c) override { return c; }
};

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// One job in two forms that must give the same file: whole changes the current document and leaves
// saving to the caller, streamed writes its result straight to out. Both act on the document and
// selection that prepare has just set up.
struct Job {
    void (*whole)();
    StreamOutcome (*streamed)(const char* out);
    bool needsClipboard;
};

// The parameters of the effect jobs.
const ParameterBlock none{};
const ParameterBlock volume = toParameters(VolumeParams{1.7f, 0});
const ParameterBlock fade = toParameters(FadeParams{0.9f, 0.1f});
const ParameterBlock exactBaseline = toParameters(BaselineParams{1, 40});
const ParameterBlock foundBaseline = toParameters(BaselineParams{0, 0});
const ParameterBlock echo = toParameters(EchoParams{0.6f, 1, 0});
const ParameterBlock linearEcho = toParameters(EchoParams{0.6f, 2, 1});
const ParameterBlock band = toParameters(FilterParams{0, 0, 4000.0f, 200.0f});
const ParameterBlock highPass = toParameters(FilterParams{1, 0, 0.0f, 500.0f});
const ParameterBlock slower = toParameters(FrequencyChangeParams{changeByPercent, 2205.0f, 0.1f});

// The opcode and parameters are template arguments so that the lambdas capture nothing and convert
// to the plain function pointers of Job. The parameter blocks above have to keep static storage to
// be named here by reference.
template <std::int8_t opcode, const ParameterBlock& params>
Job effectJob() {
    // The result is dropped: if the effect refuses here after the streamed form was done, the
    // comparison of the files is left to show it.
    return {[] { (void)runEffect(documentTable.currentIndex, opcode, params, params); },
            [](const char* out) { return streamEffect(opcode, params, params, out); }, false};
}

// The first input byte picks an entry modulo the 25 here, so 19 and 44 both run the plain paste.
// Adding or moving an entry changes which job a saved input runs.
const Job jobs[] = {
    effectJob<opMute, none>(),
    effectJob<opQuickFadeIn, none>(),
    effectJob<opQuickFadeOut, none>(),
    effectJob<opInvert, none>(),
    effectJob<opPanLeftToRight, none>(),
    effectJob<opReverse, none>(),
    effectJob<opSwapChannels, none>(),
    effectJob<opVolume, volume>(),
    effectJob<opFade, fade>(),
    effectJob<opVolumeBaseline, exactBaseline>(),
    effectJob<opVolumeBaseline, foundBaseline>(),
    effectJob<opEcho, echo>(),
    effectJob<opEcho, linearEcho>(),
    effectJob<opFilter, band>(),
    effectJob<opFilter, highPass>(),
    effectJob<opChangeFrequency, slower>(),
    {[] { dispatchCommand(command::deleteSelection); }, streamDelete, false},
    {[] { dispatchCommand(command::cropToSelection); }, streamCrop, false},
    {[] {
         (void)insertSilenceAtSelection(documentTable.currentIndex,
                                        toParameters(SilenceParams{}));
     },
     streamInsertSilence, false},
    {[] { dispatchCommand(command::paste); },
     [](const char* out) { return streamPaste(command::paste, out); }, true},
    {[] { dispatchCommand(command::pasteMix); },
     [](const char* out) { return streamPaste(command::pasteMix, out); }, true},
    {[] { dispatchCommand(command::pasteSubtract); },
     [](const char* out) { return streamPaste(command::pasteSubtract, out); }, true},
    {[] { (void)convertToListedFormat(4); },
     [](const char* out) { return streamConvert(4, out); }, false},
    {[] { (void)convertToListedFormat(11); },
     [](const char* out) { return streamConvert(11, out); }, false},
    {[] { (void)convertToListedFormat(3); },
     [](const char* out) { return streamConvert(3, out); }, false},
};

std::string inPath;
std::string wholePath;
std::string streamedPath;

// In one read: a conversion may write tens of megabytes, and the fuzzer's instrumentation
// makes a byte-by-byte read take seconds.
std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::streamoff>(size, 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read of a file that has bytes aborts; a file that could not be opened is accepted
    // and gives an empty result.
    check(in || bytes.empty());
    return bytes;
}

// The selection as fractions of the document, in 1/256ths.
void select(std::uint8_t startShare, std::uint8_t countShare) {
    AudioDocument& document = *documentTable.currentDocument;
    const std::int64_t frames = document.frameCount;
    // Start stays below frames unless the document is empty. With 1000 frames of 4 bytes, shares
    // 128 and 51 give start 500 and count 500 * 51 / 255 = 100, so selStart is 2000 and selLength
    // 400.
    const std::int64_t start = frames * startShare / 256;
    // Divided by 255, so that the largest share reaches the last frame.
    const std::int64_t count = (frames - start) * countShare / 255;
    document.selStart = static_cast<std::int32_t>(start * document.blockAlign);
    document.selLength = static_cast<std::int32_t>(count * document.blockAlign);
    // The offset of the last selected frame, not of the one after it: 2000 + 400 - 4 = 2396 in the
    // example above.
    document.selEnd = count == 0 ? document.selStart
                                 : document.selStart + document.selLength - document.blockAlign;
}

// A fresh program with the file open, the clipboard filled from its start when the job
// pastes, and the selection made; false when the file does not open.
bool prepare(const Job& job, SampleHolding holding, std::uint8_t startShare,
             std::uint8_t countShare) {
    // Keeps the streamed run's state out of the whole-document run; the count test in open also
    // relies on starting with no document.
    resetProgramState();
    const auto open = [holding] {
        (void)storeChosenPath(inPath);
        // Nothing is returned here, so a refused file shows as a count that has not become 1.
        openDocument(holding);
        return documentTable.documentCount == 1;
    };
    if (job.needsClipboard) {
        if (!open()) {
            return false;
        }
        // About half the file from its start: of 1000 frames, 1000 * 128 / 255 gives 501.
        select(0, 128);
        check(copySelectionFromFile(documentTable.currentIndex));
        // Closed first, because the open that follows again expects a count of exactly 1.
        closeDocument();
    }
    if (!open()) {
        return false;
    }
    select(startShare, countShare);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = "/tmp/tessarune-streamed-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    inPath = pattern + "/in.wav";
    wholePath = pattern + "/whole.wav";
    streamedPath = pattern + "/streamed.wav";
    // The batch tool's platform: a change too large to undo is made, messages are dropped.
    installTerminalPlatform();
    static NullBuffer nowhere;
    std::cerr.rdbuf(&nowhere);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const Job& job = jobs[data[0] % std::size(jobs)];
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before prepare opens it.
    std::ofstream(inPath, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 4), static_cast<std::streamsize>(size - 4));

    if (!prepare(job, SampleHolding::inFile, data[1], data[2])) {
        return 0;
    }
    // From 1 to 64: a byte of 200 gives 1 + 200 % 64 = 9. Blocks this small put many block edges
    // inside the data.
    streamBlockBytes = 1 + data[3] % 64;
    ::unlink(streamedPath.c_str());
    const StreamOutcome streamed = job.streamed(streamedPath.c_str());
    if (streamed != StreamOutcome::done) {
        return 0;
    }

    // The same bytes opened for the streamed run, so a refusal now is a failure and not an input
    // to skip.
    check(prepare(job, SampleHolding::inMemory, data[1], data[2]));
    job.whole();
    // writeWavFile takes no path, so the document's own path is replaced first, and the file kind
    // is chosen from the new path before the write.
    copyPath(documentTable.currentDocument->path, wholePath.c_str());
    chooseFileKindFromPath();
    check(writeWavFile());
    check(fileBytes(wholePath) == fileBytes(streamedPath));
    return 0;
}
