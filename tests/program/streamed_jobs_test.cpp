/*
 * Runs editing jobs two ways and requires the same bytes from both: on a document held in memory
 * that is then saved, and streamed in blocks from a file left on disk. A table of jobs pairs the
 * two ways, and the fixture's prepare() builds the same starting state for either. Everything
 * works on global program state, so a run goes in the order reset, options, clipboard, input,
 * selection, block size, job. Inputs are random but seeded, so a failure repeats. Further tests
 * cut files short, limit file sizes, swap the input or withhold memory, and check the messages and
 * what remains on disk.
 */
#include "program/streamed_jobs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "document/chosen_path.h"
#include "document/command_ids.h"
#include "document/document_table.h"
#include "document/messages.h"
#include "document/sample_block.h"
#include "editing/clipboard.h"
#include "editing/edit_operation.h"
#include "editing/format_conversion.h"
#include "editing/undo_journal.h"
#include "effects/change_frequency.h"
#include "effects/echo.h"
#include "effects/silence_and_filter.h"
#include "effects/volume_baseline.h"
#include "effects/volume_params.h"
#include "effects/waveform_generator.h"
#include "formats/format_list.h"
#include "formats/mixing.h"
#include "formats/resampling.h"
#include "program/command_dispatcher.h"
#include "program/document_files.h"
#include "program/document_lifecycle.h"
#include "program/program_state.h"
#include "program/waveform_document.h"
#include "support/file_size_limit.h"
#include "support/headless_platform.h"
#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::WavBytes;
using testing::warning;

// A file as other programs write them: tags before the data, markers and the program's own
// attributes after it.
Bytes randomWav(int formatIndex, std::int32_t frames, std::mt19937& random, bool attributes) {
    // The samples come from the caller's generator, so two calls in a row give different files,
    // and the order of calls in a test decides what each file holds.
    WavHeader header = headerTemplate;
    formatFromIndex(header, formatIndex);
    Bytes samples(static_cast<std::size_t>(frames) * header.blockAlign);
    for (std::uint8_t& byte : samples) {
        byte = static_cast<std::uint8_t>(random());
    }
    // Some loud runs, so that effects saturate.
    for (std::size_t i = 0; i + 1 < samples.size() / 4; i += 2) {
        // Read as a little-endian 16-bit sample the pair is 32767, the highest value; as 8-bit
        // samples it is 255 and 127, full scale next to just below the middle. The runs fill the
        // first quarter of the data.
        samples[i] = 0xFF;
        samples[i + 1] = 0x7F;
    }
    // The fourth marker sits at the frame count itself, one past the last frame, so jobs also have
    // to carry a marker at the very end. For 600 frames the markers are at 0, 200, 300 and 600.
    const std::uint32_t last = static_cast<std::uint32_t>(frames);
    WavBytes wav;
    wav.chunk("fmt ", testing::formatBody({1, header.channels, header.sampleRate,
                                           header.bitsPerSample, std::nullopt, 0}))
        .chunk("LIST", testing::infoListBody({{"INAM", "streamed"}}))
        .chunk("data", samples)
        .chunk("cue ", testing::cueChunkBody({{1, 0}, {2, last / 3}, {3, last / 2}, {4, last}}))
        .chunk("LIST", testing::labelListBody({{"labl", 1, "start"},
                                               {"labl", 2, "third"},
                                               {"labl", 3, "half"},
                                               {"labl", 4, "end"}}));
    if (attributes) {
        AttributeBlock block = attributeTemplate;
        block.baseline = 7;  // no size of sample: a resize sets it
        block.peakLevel = 1234;
        block.attributesPresent = 1;
        Bytes body(attributeBlockBytes);
        // The span has a fixed extent, so the body must already have exactly attributeBlockBytes
        // elements when the span is made over it.
        encodeAttributeBlock(block, std::span<std::uint8_t, attributeBlockBytes>(body.data(),
                                                                                 body.size()));
        wav.chunk("ATTR", body);
    }
    return wav.finish();
}

// Where one file is the beginning of the other, this is the length of the shorter one. It serves
// the failure messages, which also give the sizes or the block size.
std::size_t firstDifference(const Bytes& a, const Bytes& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) {
        ++i;
    }
    return i;
}

// Counted in frames, so one selection suits inputs of any format; select() turns it into bytes. A
// count of zero is a cursor at start.
struct Selection {
    std::int32_t start;
    std::int32_t count;
};

// Sets the current document's selection in bytes. selEnd is the first byte of the last selected
// frame, not the end of the selection: {10, 300} with 2-byte frames gives selStart 20, selLength
// 600 and selEnd 618. With nothing selected it equals selStart instead of falling a frame before
// it.
void select(Selection selection) {
    AudioDocument& document = *documentTable.currentDocument;
    const std::int32_t ba = document.blockAlign;
    document.selStart = selection.start * ba;
    document.selLength = selection.count * ba;
    document.selEnd = selection.count == 0 ? document.selStart
                                           : document.selStart + document.selLength - ba;
}

// One job both ways: as the editor runs it on the document in memory, then saves it, and
// streamed from the file.
struct Job {
    // Shown when a comparison fails, and also compared with "paste" by the test that counts
    // markers, so renaming that job changes what is checked.
    std::string name;
    // Works on whatever document is current when it is called, so prepare() must have opened the
    // input and set the selection before.
    std::function<void()> whole;
    // Takes the path of the output file; the input is again the current document.
    std::function<StreamOutcome(const char*)> streamed;
    // Makes prepare() fill the clipboard first; a test that runs such a job has to write the file
    // at clipPath beforehand.
    bool needsClipboard = false;
};

// Passes the same parameter block in both places, on both paths. The lambdas hold copies, since
// the job outlives this call.
Job effectJob(std::string name, std::int8_t opcode, ParameterBlock params = {}) {
    return {std::move(name),
            [opcode, params] { (void)runEffect(documentTable.currentIndex, opcode, params, params); },
            [opcode, params](const char* out) { return streamEffect(opcode, params, params, out); }};
}

// The whole side goes through the dispatcher, as a command from the menu does. Commands have no
// common streaming entry point, so the caller supplies the matching function.
Job commandJob(std::string name, CommandWord command,
               std::function<StreamOutcome(const char*)> streamed, bool needsClipboard = false) {
    return {std::move(name), [command] { dispatchCommand(command); }, std::move(streamed),
            needsClipboard};
}

// A waveform's settings fill two different parameter blocks, which is why effectJob, repeating a
// single block, cannot serve here.
Job waveformJob(std::string name, std::int8_t opcode, const WaveformParams& params) {
    const auto [first, second] = toParameters(params);
    return {std::move(name),
            [opcode, first, second] {
                (void)runEffect(documentTable.currentIndex, opcode, first, second);
            },
            [opcode, first, second](const char* out) {
                return streamEffect(opcode, first, second, out);
            }};
}

// A waveform whose sweep, noise and mix mode run on across the blocks.
WaveformParams waveformOf(WaveShape shape, WaveSweep sweep, MixMode mode) {
    // The fixed seed lets both paths draw the same noise; without it the noise shapes could not be
    // compared byte by byte. The sweep's end differs from its start, so a block that began the
    // sweep afresh would show.
    WaveformParams params;
    params.shape = shape;
    params.sweep = sweep;
    params.frequency = 900.0f;
    params.endFrequency = 40.0f;
    params.amplitude = 0.7f;
    params.phaseDegrees = 45.0f;
    params.dutyHundredths = 3000;
    params.seed = 99;
    params.depthHundredths = 6000;
    params.mixMode = mode;
    return params;
}

// Differs from the tremolo jobs in the kind of modulation; the mix mode stays raw and the sweep is
// linear.
WaveformParams ringOf(WaveShape shape) {
    WaveformParams params = waveformOf(shape, WaveSweep::linear, mixRaw);
    params.modulation = ModulationKind::ring;
    return params;
}

ParameterBlock echoOf(float volume, std::int32_t delayMs, bool linear) {
    return toParameters(EchoParams{volume, delayMs, static_cast<std::int8_t>(linear ? 1 : 0)});
}

std::vector<Job> jobs() {
    // Several effects appear with more than one setting to reach different branches. An echo delay
    // of 3 ms is about 132 frames at 44100 Hz, longer than the blocks of 3 and 29 frames used
    // below, so the echo has to reach back across several blocks.
    std::vector<Job> all{
        effectJob("mute", opMute),
        effectJob("quick fade in", opQuickFadeIn),
        effectJob("quick fade out", opQuickFadeOut),
        effectJob("invert", opInvert),
        effectJob("pan left to right", opPanLeftToRight),
        effectJob("pan right to left", opPanRightToLeft),
        effectJob("reverse", opReverse),
        effectJob("swap channels", opSwapChannels),
        effectJob("volume 0.5", opVolume, toParameters(VolumeParams{0.5f, 0})),
        effectJob("volume 1.7", opVolume, toParameters(VolumeParams{1.7f, 0})),
        effectJob("fade", opFade, toParameters(FadeParams{0.2f, 0.9f})),
        effectJob("fade out", opFade, toParameters(FadeParams{1.0f, 0.0f})),
        effectJob("baseline 37", opVolumeBaseline, toParameters(BaselineParams{1, 37})),
        effectJob("baseline found", opVolumeBaseline, toParameters(BaselineParams{0, 0})),
        effectJob("baseline -20000", opVolumeBaseline, toParameters(BaselineParams{1, -20000})),
        effectJob("echo", opEcho, echoOf(0.5f, 1, false)),
        effectJob("echo loud", opEcho, echoOf(1.0f, 3, false)),
        effectJob("echo linear", opEcho, echoOf(0.7f, 2, true)),
        effectJob("echo without delay", opEcho, echoOf(0.5f, 0, false)),
        effectJob("filter low-pass", opFilter, toParameters(FilterParams{0, 1, 3000.0f, 100.0f})),
        effectJob("filter band", opFilter, toParameters(FilterParams{0, 0, 4000.0f, 200.0f})),
        effectJob("filter high-pass", opFilter, toParameters(FilterParams{1, 0, 0.0f, 500.0f})),
        waveformJob("mix sine", opMixWaveform,
                    waveformOf(WaveShape::sine, WaveSweep::none, mixRaw)),
        waveformJob("mix pink, smart", opMixWaveform,
                    waveformOf(WaveShape::pinkNoise, WaveSweep::none, mixSmart)),
        waveformJob("mix square sweep, tweak", opMixWaveform,
                    waveformOf(WaveShape::square, WaveSweep::exponential, mixVolumeTweak)),
        waveformJob("subtract white, half", opSubtractWaveform,
                    waveformOf(WaveShape::whiteNoise, WaveSweep::none, mixHalf)),
        waveformJob("subtract triangle, smart", opSubtractWaveform,
                    waveformOf(WaveShape::triangle, WaveSweep::linear, mixSmart)),
        waveformJob("tremolo sawtooth", opModulate,
                    waveformOf(WaveShape::sawtooth, WaveSweep::exponential, mixRaw)),
        waveformJob("ring sine", opModulate, ringOf(WaveShape::sine)),
        waveformJob("ring pink", opModulate, ringOf(WaveShape::pinkNoise)),
        commandJob("delete", command::deleteSelection, streamDelete),
        commandJob("crop", command::cropToSelection, streamCrop),
        commandJob("paste", command::paste,
                   [](const char* out) { return streamPaste(command::paste, out); }, true),
        commandJob("paste mix", command::pasteMix,
                   [](const char* out) { return streamPaste(command::pasteMix, out); }, true),
        commandJob("paste subtract", command::pasteSubtract,
                   [](const char* out) { return streamPaste(command::pasteSubtract, out); },
                   true),
    };
    // Rises by phases (x2) and by added positions (x10, x1.01), an extreme rise, a fall.
    for (const float percent : {50.0f, 10.0f, 99.0f, 3.0f, 230.0f}) {
        FrequencyChangeParams params;
        params.changeMode = changeByPercent;
        params.ratio = percent / 100.0f;
        // For 50 percent the ratio is 0.5 and the target rate 11025. The rate is reckoned from
        // 22050 Hz whatever the input's own rate is; both paths receive the same numbers.
        params.targetRate = 22050.0f * params.ratio;
        all.push_back(effectJob("change frequency " + std::to_string(percent) + "%",
                                opChangeFrequency, toParameters(params)));
    }
    // streamInsertSilence is called with the output path alone, so the whole side uses the default
    // SilenceParams to ask for the same silence.
    all.push_back({"insert silence",
                   [] {
                       (void)insertSilenceAtSelection(documentTable.currentIndex,
                                                      toParameters(SilenceParams{}));
                   },
                   streamInsertSilence});
    // One conversion per listed format, the input's own among them. Together with the test that
    // takes an input of each format, this covers every pair of formats.
    for (int format = 0; format < static_cast<int>(formatList.size()); ++format) {
        all.push_back({"convert to " + std::to_string(format),
                       [format] { (void)convertToListedFormat(format); },
                       [format](const char* out) { return streamConvert(format, out); }});
    }
    return all;
}

// Holds what both ways of running a job share. wholeResult() and streamedResult() each start from
// prepare(), so neither sees what the other left in the program's global state. The temporary
// directory belongs to one test, so fixed names such as in.wav do not clash when tests run side by
// side.
class StreamedJobs : public ::testing::Test {
public:
    // The platform goes in first, so that whatever the program asks or reports from here on
    // reaches the headless one and can be read from its messages.
    void SetUp() override {
        platform.install();
        resetProgramState();
    }
    void TearDown() override { resetProgramState(); }

    // The path travels through the program's chosen path, which openDocument then reads, so the
    // two calls must stay in this order. A failed assertion leaves this helper but not the test
    // that called it.
    void open(const std::string& path, SampleHolding holding) {
        ASSERT_TRUE(storeChosenPath(path));
        openDocument(holding);
        ASSERT_GT(documentTable.documentCount, 0);
    }

    // The clipboard from the clipboard file's frames [10, 10 + 300), as Copy makes it.
    void fillClipboard(SampleHolding holding) {
        // The clipboard has to outlive the document it came from: the clip file is closed again so
        // that the input opened next is the sole document. The 300 frames are 600 bytes, as the
        // clip file is 8-bit stereo.
        open(clipPath, holding);
        select({10, 300});
        ASSERT_TRUE(copySelectionFromFile(documentTable.currentIndex));
        closeDocument();
    }

    // Before the job: the clipboard, the file, the selection; a fresh state for each way.
    void prepare(const Job& job, const std::string& in, Selection selection, SampleHolding holding) {
        // The reset has to come before everything else here. For the same reason callers set
        // further global state, such as streamBlockBytes or the journal's budget, after prepare()
        // returns.
        resetProgramState();
        mixOptions.generalMode = mixMode;
        mixOptions.stereoToMonoMode = mixMode;
        // The remainders spread the settings over four mix modes: modes 0 to 3 give the widening
        // 0, 1, 0, 1 and the interpolation 0, 1, 2, 0, so each value of either occurs at least
        // once.
        mixOptions.monoToStereoMode = static_cast<std::int8_t>(mixMode % 2);
        antiAliasMode = static_cast<std::int8_t>(mixMode % 3);
        if (job.needsClipboard) {
            fillClipboard(holding);
        }
        // Opened after the clipboard is filled, because filling it closes the current document.
        open(in, holding);
        select(selection);
    }

    // A clipboard file of 700 frames and an input of 400, 8-bit stereo at 22050 Hz; the input's
    // path.
    std::string writePasteFiles(std::mt19937& random) {
        // Must be called before prepare() runs a paste job, since fillClipboard() opens clipPath.
        clipPath = directory.file("clip.wav");
        testing::writeFileBytes(clipPath, randomWav(5, 700, random, false));
        const std::string in = directory.file("in.wav");
        testing::writeFileBytes(in, randomWav(5, 400, random, false));
        return in;
    }

    // Gives the reference bytes. It leaves whole.wav in the directory, to be overwritten by the
    // next call, and the global state as the job left it.
    Bytes wholeResult(const Job& job, const std::string& in, Selection selection) {
        prepare(job, in, selection, SampleHolding::inMemory);
        job.whole();
        const std::string out = directory.file("whole.wav");
        // Pointing the document at a new path sends the save to whole.wav and leaves the input
        // untouched for the streamed run that follows.
        copyPath(documentTable.currentDocument->path, out.c_str());
        chooseFileKindFromPath();
        EXPECT_TRUE(writeWavFile());
        return testing::readFileBytes(out);
    }

    Bytes streamedResult(const Job& job, const std::string& in, Selection selection,
                         std::int32_t blockBytes) {
        prepare(job, in, selection, SampleHolding::inFile);
        // Set after prepare(), whose reset would come too late otherwise. The value is in bytes
        // and may be smaller than one frame.
        streamBlockBytes = blockBytes;
        const std::string out = directory.file("streamed.wav");
        // EXPECT and not ASSERT, because ASSERT can return only from a function without a result.
        // After a failure the output is still read, and the caller compares whatever is there.
        EXPECT_EQ(job.streamed(out.c_str()), StreamOutcome::done) << job.name;
        return testing::readFileBytes(out);
    }

    testing::HeadlessPlatform platform;
    testing::TemporaryDirectory directory;
    // Empty until a test writes the clip file.
    std::string clipPath;
    // Read by prepare(), so a test that wants another mode sets it before running a job.
    MixMode mixMode = mixRaw;
};

// Another program puts a new file in its place after the job opened it: the job goes on
// with the samples it opened.
TEST_F(StreamedJobs, StreamWhatWasOpenedWhenAnotherFileTakesItsName) {
    std::mt19937 random(11);
    const std::string in = directory.file("in.wav");
    testing::writeFileBytes(in, randomWav(11, 500, random, false));
    const Job reverse = effectJob("reverse", opReverse);
    // Taken before the swap below, so it is the reverse of the first file's samples.
    const Bytes expected = wholeResult(reverse, in, {0, 0});
    prepare(reverse, in, {0, 0}, SampleHolding::inFile);
    const std::string other = directory.file("other.wav");
    // Same format and number of frames but other samples, as the generator has moved on. The size
    // alone would not tell the two files apart.
    testing::writeFileBytes(other, randomWav(11, 500, random, false));
    // Renaming moves the name to the other file; the first one lives on for as long as somebody
    // holds it open.
    ASSERT_EQ(std::rename(other.c_str(), in.c_str()), 0);
    const std::string out = directory.file("streamed.wav");
    ASSERT_EQ(streamEffect(opReverse, {}, {}, out.c_str()), StreamOutcome::done);
    // Compared inside EXPECT_TRUE so that a failure does not print the whole files.
    EXPECT_TRUE(testing::readFileBytes(out) == expected);
}

// Without the memory for them the samples stay in the file, to be loaded once there is.
TEST_F(StreamedJobs, SamplesThatFailedToLoadCanBeLoadedLater) {
    std::mt19937 random(3);
    const std::string in = directory.file("in.wav");
    testing::writeFileBytes(in, randomWav(11, 500, random, false));
    open(in, SampleHolding::inMemory);
    const AudioDocument& opened = *documentTable.currentDocument;
    // A copy, because the reset on the next line does away with the document that owns the
    // samples.
    const Bytes whole(opened.samples.data(), opened.samples.data() + opened.dataBytes);
    resetProgramState();
    open(in, SampleHolding::inFile);
    // The 500 frames need 2000 bytes, far beyond this limit, so loading has to fail.
    setSampleAllocationLimit(100);
    // EXPECT lets the test go on when this fails, so the limit is lifted again in any case and
    // does not reach later tests.
    EXPECT_FALSE(holdSamplesInMemory(documentTable.currentIndex));
    setSampleAllocationLimit(-1);
    ASSERT_TRUE(holdSamplesInMemory(documentTable.currentIndex));
    const AudioDocument& held = *documentTable.currentDocument;
    EXPECT_TRUE(Bytes(held.samples.data(), held.samples.data() + held.dataBytes) == whole);
}

// The file cut short while its samples are scanned where they lie: a failed read, said as
// such, never a signal.
TEST_F(StreamedJobs, AFileCutShortUnderTheAttributeScanFailsWithAMessage) {
    std::mt19937 random(9);
    const std::string in = directory.file("in.wav");
    const Bytes input = randomWav(11, 3 << 18, random, false);  // 3 MiB of samples
    testing::writeFileBytes(in, input);
    open(in, SampleHolding::inFile);
    // Cut after opening, so the document still counts on the full length and the scan runs into
    // the missing half. Touching a memory-mapped page beyond a file's new end would raise SIGBUS,
    // which is the signal meant above.
    ASSERT_EQ(::truncate(in.c_str(), static_cast<off_t>(input.size() / 2)), 0);
    EXPECT_FALSE(estimateAttributes(*documentTable.currentDocument, *documentTable.currentHeader));
    EXPECT_EQ(platform.messages,
              std::vector{warning(messages::cannotOpenForReading, messages::errorLoadingFile)});
}

// The paste runs on the frames it changes as a document of its own, which goes again with its
// undo entry: the document streamed keeps its place, its selection and its markers.
TEST_F(StreamedJobs, APasteLeavesNoDocumentNorUndoEntryBehind) {
    std::mt19937 random(21);
    const std::string in = writePasteFiles(random);
    for (const Job& job : jobs()) {
        if (!job.needsClipboard) {
            continue;
        }
        SCOPED_TRACE(job.name);
        prepare(job, in, {20, 30}, SampleHolding::inFile);
        // Kept as a reference so that its address can be compared after the job: the table must
        // still hold the same document in the same place. The markers and the selection start are
        // copied, as they could change in it.
        const AudioDocument& document = *documentTable.currentDocument;
        const std::vector<CueMarker> markers = document.markers;
        const std::int32_t selStart = document.selStart;
        const std::string out = directory.file("streamed.wav");
        ASSERT_EQ(job.streamed(out.c_str()), StreamOutcome::done);
        EXPECT_EQ(documentTable.documentCount, 1);
        EXPECT_EQ(documentTable.currentDocument, &document);
        EXPECT_EQ(undoJournal.entryCount, 0);
        EXPECT_EQ(document.selStart, selStart);
        // The mixing and subtracting pastes must keep the number of markers; the plain paste,
        // which puts frames in, is left out of this check.
        if (job.name != "paste") {
            EXPECT_EQ(document.markers.size(), markers.size());
        }
    }
}

// A window of frames too long for the journal is mixed all the same once the user agrees, as
// the tool always does.
TEST_F(StreamedJobs, APasteBeyondTheJournalsBudgetGivesTheSameBytes) {
    std::mt19937 random(5);
    const std::string in = writePasteFiles(random);
    for (const Job& job : jobs()) {
        if (!job.needsClipboard) {
            continue;
        }
        SCOPED_TRACE(job.name);
        // Made with the budget a reset leaves, and so without the shortage set below.
        const Bytes expected = wholeResult(job, in, {20, 0});
        prepare(job, in, {20, 0}, SampleHolding::inFile);
        // No room at all for undo data, so the paste has to ask whether to go on; the single
        // answer queued next is for that question. Both come after prepare(), which resets the
        // program.
        undoJournal.byteBudget = 0;
        platform.answers.assign(1, Answer::yes);
        const std::string out = directory.file("streamed.wav");
        ASSERT_EQ(job.streamed(out.c_str()), StreamOutcome::done);
        EXPECT_TRUE(testing::readFileBytes(out) == expected);
    }
}

// Halfway through, in small blocks: the job stops, says which side failed and leaves no
// output, neither the file nor its temporary one.
TEST_F(StreamedJobs, AReadOrAWriteThatFailsHalfwayStopsTheJobAndSaysWhich) {
    std::mt19937 random(17);
    clipPath = directory.file("clip.wav");
    testing::writeFileBytes(clipPath, randomWav(5, 700, random, false));
    const std::string in = directory.file("in.wav");
    // 4000 frames of 4 bytes are 16000 bytes, about 138 blocks of 29 frames, so a failure halfway
    // comes after many blocks have gone through.
    const Bytes input = randomWav(3, 4000, random, false);
    const std::string out = directory.file("streamed.wav");
    for (const Job& job : jobs()) {
        SCOPED_TRACE(job.name);
        testing::writeFileBytes(in, input);
        // The size of a successful result, which differs from job to job; half of it serves as the
        // limit on file size below.
        const auto expectedBytes = static_cast<rlim_t>(wholeResult(job, in, {0, 0}).size());
        // Removed so that the list of names at the end of the loop shows just what the streamed
        // runs left.
        std::filesystem::remove(directory.file("whole.wav"));
        // The whole file selected, in blocks of 29 frames (the input is 16-bit stereo).
        const auto readyToStream = [&] {
            // Written anew each time, since the read failure leaves the file cut in half.
            testing::writeFileBytes(in, input);
            prepare(job, in, {0, 0}, SampleHolding::inFile);
            streamBlockBytes = 29 * 4;
            // Drops the messages of earlier runs, so that the comparisons below see those of one
            // job alone.
            platform.messages.clear();
        };

        readyToStream();
        // The document is already open here, so the job starts normally and the read fails on the
        // way.
        ASSERT_EQ(::truncate(in.c_str(), static_cast<off_t>(input.size() / 2)), 0);
        EXPECT_EQ(job.streamed(out.c_str()), StreamOutcome::failed);
        EXPECT_EQ(platform.messages,
                  std::vector{warning(messages::cannotOpenForReading, messages::errorLoadingFile)});

        readyToStream();
        {
            // The limit ends with these braces, before the next job writes its input again.
            const testing::FileSizeLimit limit(expectedBytes / 2);
            EXPECT_EQ(job.streamed(out.c_str()), StreamOutcome::failed);
        }
        EXPECT_EQ(platform.messages,
                  std::vector{warning(messages::cannotWrite, messages::errorSavingFile)});
        // Checked after both failures, so an output or a temporary file left by either one would
        // show.
        EXPECT_EQ(testing::namesIn(directory.path()),
                  (std::vector<std::string>{"clip.wav", "in.wav"}));
    }
}

// Generate: the new document's waveform written block by block is the file New Waveform and
// its save give, in every format, for waveforms that run on across the blocks.
TEST_F(StreamedJobs, GenerateGivesTheBytesOfTheFilledNewDocument) {
    const std::vector<WaveformParams> waveforms{
        waveformOf(WaveShape::sine, WaveSweep::exponential, mixSmart),
        waveformOf(WaveShape::square, WaveSweep::linear, mixRaw),
        waveformOf(WaveShape::pinkNoise, WaveSweep::none, mixHalf)};
    // 613 is 21 blocks of 29 frames and 4 frames more, so the last block is a short one.
    const std::int32_t frames = 613;
    for (int format = 0; format < static_cast<int>(formatList.size()); ++format) {
        for (const WaveformParams& waveform : waveforms) {
            resetProgramState();
            newDocument(format);
            ASSERT_TRUE(fillWithWaveform(documentTable.currentIndex, frames, waveform));
            const std::string whole = directory.file("whole.wav");
            ASSERT_TRUE(storeChosenPath(whole));
            // The new document has no file of its own yet; giving it this path makes the save
            // below write there without asking for a name.
            copyPath(documentTable.currentDocument->path, whole.c_str());
            chooseFileKindFromPath();
            ASSERT_TRUE(writeWavFile());
            const Bytes expected = testing::readFileBytes(whole);
            const std::int32_t ba = documentTable.currentHeader->blockAlign;
            // One byte is less than a frame in the wider formats, 29 frames leave a short last
            // block, and 1 MiB takes the whole sound at once.
            for (const std::int32_t blockBytes : {1, 29 * ba, 1 << 20}) {
                // The second way starts from an empty program again, so nothing of the filled
                // document can help the streamed one.
                resetProgramState();
                newDocument(format);
                streamBlockBytes = blockBytes;
                const std::string out = directory.file("streamed.wav");
                ASSERT_EQ(streamGenerate(frames, waveform, out.c_str()), StreamOutcome::done);
                const Bytes streamed = testing::readFileBytes(out);
                ASSERT_TRUE(streamed == expected)
                    << "format " << format << ", shape " << static_cast<int>(waveform.shape)
                    << ", blocks of " << blockBytes << ": first difference at byte "
                    << firstDifference(streamed, expected);
            }
        }
    }
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(StreamedJobs, AGenerateThatCannotWriteSaysSoAndLeavesNoFile) {
    newDocument(11);
    const std::string out = directory.file("generated.wav");
    {
        const testing::FileSizeLimit limit(1000);
        // 44100 frames need at least 44100 bytes, so the limit of 1000 lets writing begin and then
        // stops it.
        EXPECT_EQ(streamGenerate(44100, WaveformParams{}, out.c_str()), StreamOutcome::failed);
    }
    EXPECT_EQ(platform.messages,
              std::vector{warning(messages::cannotWrite, messages::errorSavingFile)});
    // The directory started empty, so a half-written output or a temporary file would show here.
    EXPECT_TRUE(testing::namesIn(directory.path()).empty());
}

// One case per format of the input, so that they run side by side.
class StreamedJobsOnFormat : public StreamedJobs, public ::testing::WithParamInterface<int> {};

TEST_P(StreamedJobsOnFormat, GiveTheBytesOfTheWholeDocumentPathForEveryJobAndBlockSize) {
    const int format = GetParam();
    // The seed follows the format: cases get different inputs, yet a failing one repeats exactly,
    // alone or with the others.
    std::mt19937 random(2026 + static_cast<unsigned>(format));
    clipPath = directory.file("clip.wav");
    testing::writeFileBytes(clipPath, randomWav(5, 700, random, false));
    // Between 200 and 799 frames, enough for the fixed and the derived selections below to stay
    // inside the file.
    const std::int32_t frames = 200 + static_cast<std::int32_t>(random() % 600);
    const std::string in = directory.file("in.wav");
    // Inputs of even format numbers carry the attribute chunk and the odd ones do not, so jobs
    // meet files of both kinds.
    testing::writeFileBytes(in, randomWav(format, frames, random, format % 2 == 0));
    // A cursor at the start, a middle part, a single frame, the last five frames, a cursor in the
    // middle and the whole sound. For 600 frames the second is 150+200 and the fourth 595+5.
    const std::vector<Selection> selections{{0, 0}, {frames / 4, frames / 3}, {7, 1},
                                            {frames - 5, 5}, {frames / 2, 0}, {0, frames}};
    // Every mix mode, both ways of widening to stereo and every interpolation meet.
    mixMode = static_cast<MixMode>(format % 4);
    // Needed just for the frame size, from which the block sizes are made.
    WavHeader header = headerTemplate;
    formatFromIndex(header, format);
    const std::int32_t ba = header.blockAlign;
    for (const Job& job : jobs()) {
        for (const Selection selection : selections) {
            // Worked out once per job and selection, then held against all four block sizes, as
            // the size of the blocks must not change the result.
            const Bytes expected = wholeResult(job, in, selection);
            for (const std::int32_t blockBytes : {1, 3 * ba, 29 * ba, 1 << 20}) {
                const Bytes streamed = streamedResult(job, in, selection, blockBytes);
                // ASSERT ends the case at the first mismatch; the message names the job, selection
                // and block size needed to run it again.
                ASSERT_TRUE(streamed == expected)
                    << job.name << ": " << streamed.size() << " bytes, not " << expected.size()
                    << ", first difference at byte " << firstDifference(streamed, expected)
                    << "; selection " << selection.start << "+" << selection.count
                    << ", blocks of " << blockBytes;
            }
        }
    }
}

// The range follows the length of formatList, so a format added there gets its own case.
INSTANTIATE_TEST_SUITE_P(EveryStandardFormat, StreamedJobsOnFormat,
                         ::testing::Range(0, static_cast<int>(formatList.size())));

}  // namespace
}  // namespace tessarune
