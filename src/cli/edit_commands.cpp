/*
 * Carries out the subcommands that read or make a sound, change it and write the result. Each one
 * opens its input as the current document (runGenerate makes a new one), sets what the job needs
 * there, such as the selection, and packs the work into a form that streams and a form that works
 * in memory. runJob picks between the two forms for everything but runGenerate, which makes the
 * same choice itself. The steps share documentTable, for the current document and header, and
 * chosenPath, which both opening and saving overwrite, so their order matters. Results come back
 * as process exit codes.
 */
#include "cli/edit_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

#include "document/chosen_path.h"
#include "document/command_ids.h"
#include "document/document_table.h"
#include "document/typed_numbers.h"
#include "editing/edit_operation.h"
#include "editing/format_conversion.h"
#include "formats/sound_file.h"
#include "effects/change_frequency.h"
#include "effects/effect_table.h"
#include "effects/echo.h"
#include "effects/filter.h"
#include "effects/noise_removal.h"
#include "effects/silence_and_filter.h"
#include "effects/vibrate.h"
#include "effects/volume_baseline.h"
#include "effects/volume_params.h"
#include "effects/waveform_generator.h"
#include "formats/mixing.h"
#include "platform/mul_div.h"
#include "program/command_dispatcher.h"
#include "program/document_files.h"
#include "program/waveform_document.h"
#include "program/document_lifecycle.h"
#include "program/edit_reports.h"
#include "program/streamed_jobs.h"

namespace tessarune {

// While this is true, coarsenedSource finds nothing to object to and runJob writes over an input
// that holds finer samples. The refusal in runJob names --force as the way to allow it.
bool replacingFinerSourcesAllowed = false;

namespace {

// A job that could not open, edit or write gives 1. Options that make no sense give 2, and so does
// a selection outside the document, although the file has been opened by then.
constexpr int exitDone = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

// Opens path as the Open command does and makes it current; false (reported) when it
// cannot be. A warning that still opens the file, such as a truncated one's, goes to stderr
// and the command runs on what was loaded, as in the editor. A job that streams leaves the
// samples of a WAV file in the file.
bool openFile(const std::string& path, TerminalMessageBoxes& messages,
              SampleHolding holding = SampleHolding::inMemory) {
    messages.setSubject(path);
    if (!storeChosenPath(path)) {
        return false;
    }
    openDocument(holding);
    // openDocument hands back no result, so success is read from its effect: the current document
    // must carry the path just stored. If another document is still current, its path differs and
    // the answer is false. The count is tested first so that currentDocument is not followed when
    // the table is empty.
    return documentTable.documentCount > 0 &&
           std::strcmp(documentTable.currentDocument->path.data(), chosenPath.data()) == 0;
}

// Streaming writes WAV files; the other kinds go through the document in memory.
SampleHolding holdingFor(const std::string& out) {
    // The kind comes from the output's name, not the input's, so a WAV file that is to be written
    // as another kind is still loaded whole.
    return soundFileKindOfPath(out.c_str()) == SoundFileKind::wav ? SampleHolding::inFile
                                                                  : SampleHolding::inMemory;
}

// Opens in for a job that writes out: its samples stay in the file if the job may stream.
bool openInput(const std::string& in, const std::string& out, TerminalMessageBoxes& messages) {
    return openFile(in, messages, holdingFor(out));
}

// Returns the exit code so that a caller can report the problem and leave in one statement.
int usageError(const std::string& message) {
    std::cerr << "tessarune-cli: " << message << '\n';
    return exitUsage;
}

// Sets the current document's selection from typed frames, as the editor holds it in
// bytes; false when it reaches outside the document.
bool selectFrames(const FrameSelection& selection) {
    AudioDocument& document = *documentTable.currentDocument;
    const std::int64_t start = selection.start;
    // A missing count means 0, an empty selection that marks a place. Because the sum is compared
    // with > below, start may equal frameCount when count is 0, which is the place just after the
    // last frame.
    const std::int64_t count = selection.count.value_or(0);
    // In 64 bits: neither the sum nor the byte offsets may wrap.
    if (start < 0 || count < 0 || start + count > document.frameCount) {
        return false;
    }
    const std::int64_t ba = documentTable.currentHeader->blockAlign;
    // The range check has bounded both products by the byte size of the document, so the narrowing
    // relies on that size fitting in 32 bits.
    document.selStart = static_cast<std::int32_t>(start * ba);
    document.selLength = static_cast<std::int32_t>(count * ba);
    // selEnd is the offset of the last selected frame, not one past it, and equals selStart when
    // nothing is selected. With 4 bytes a frame, start 10 and count 5 give selStart 40, selLength
    // 20 and selEnd 56, where frame 14 begins.
    document.selEnd = count == 0 ? document.selStart : document.selStart + document.selLength - ba;
    return true;
}

// The frame count is taken from the current document, so call this while the document that path
// names is still current.
std::string outsideMessage(const std::string& path) {
    return "the selection reaches outside " + path + " (" +
           std::to_string(documentTable.currentDocument->frameCount) + " frames)";
}

// Runs the command as the menu does; false when it was refused with a message.
bool runCommand(CommandWord command, TerminalMessageBoxes& messages) {
    // dispatchCommand gives no result to test, so a refusal is recognised by the message count
    // having moved. A box shown during the command therefore counts as a refusal whatever it says,
    // and runJob then saves nothing.
    const int before = messages.shownCount();
    dispatchCommand(command);
    return messages.shownCount() == before;
}

int saveAs(const std::string& out, TerminalMessageBoxes& messages) {
    messages.setSubject(out);
    // A path cut to fit would name another file.
    if (!storeSavePath(out)) {
        return exitFailed;
    }
    // storeSavePath has left the output path in chosenPath. It has to reach the document before
    // the next two calls, which take no arguments and so depend on this shared state. From here on
    // the document carries the output's path instead of the input's.
    copyPath(documentTable.currentDocument->path, chosenPath.data());
    chooseFileKindFromPath();
    return writeWavFile() ? exitDone : exitFailed;
}

// A batch job on the current document, in the two forms it can run in: streamed from the
// file it was opened from to the file at path, and on the document in memory (false when
// refused, with its message shown) before the document is saved.
struct Job {
    // Gets the output path and writes the file itself. Returning notStreamed asks runJob to fall
    // back to whole, while failed ends the job.
    std::function<StreamOutcome(const char* path)> streamed;
    // Changes the current document and writes no file; runJob saves afterwards, and only when this
    // returns true.
    std::function<bool()> whole;
};

// Runs the job to out streamed where it can be, else whole; the process exit code.
// The input whose finer samples writing out would replace, unless --force allows it; null
// when there is none.
const AudioDocument* coarsenedSource(const std::string& out) {
    if (replacingFinerSourcesAllowed) {
        return nullptr;
    }
    // Looks at all open documents and not just the current one, because a paste or a vibrate opens
    // a second file and the output may name either. The pointer returned leads into documentTable,
    // so use it before the table changes.
    for (int i = 0; i < documentTable.documentCount; ++i) {
        const AudioDocument& document = documentTable.documents[static_cast<std::size_t>(i)];
        if (wouldCoarsenSource(document, out.c_str())) {
            return &document;
        }
    }
    return nullptr;
}

int runJob(const std::string& out, TerminalMessageBoxes& messages, const Job& job) {
    // This comes before both forms of the job, so a refusal happens while the finer file is still
    // untouched.
    if (const AudioDocument* source = coarsenedSource(out)) {
        std::cerr << "tessarune-cli: " << source->path.data() << " holds "
                  << source->finerSource.data() << " samples; writing "
                  << documentTable.currentHeader->bitsPerSample
                  << "-bit samples over it needs --force\n";
        return exitFailed;
    }
    // False when the input was loaded into memory, as for an output that is not WAV. The job then
    // goes straight to its whole form.
    if (documentTable.currentDocument->samplesInFile) {
        messages.setSubject(out);
        if (!storeSavePath(out)) {
            return exitFailed;
        }
        // Streaming reads one file while it writes another, so the input gets a subject of its own
        // beside the output's. It is cleared right after the call so that it does not outlast the
        // streaming.
        messages.setReadSubject(documentTable.currentDocument->path.data());
        const StreamOutcome outcome = job.streamed(chosenPath.data());
        messages.setReadSubject("");
        switch (outcome) {
            case StreamOutcome::done:
                return exitDone;
            case StreamOutcome::failed:
                return exitFailed;
            // Not an error: this job cannot be streamed, so it carries on in memory. A failed
            // stream, in contrast, returns above and is not tried a second time.
            case StreamOutcome::notStreamed:
                break;
        }
        // The next step reads the input again, so the subject goes back from the output to the
        // input.
        messages.setSubject(documentTable.currentDocument->path.data());
        // The whole form works on samples in memory, and this document's are still in its file, so
        // they must be loaded before job.whole runs.
        if (!holdSamplesInMemory(documentTable.currentIndex)) {
            return exitFailed;
        }
    }
    if (!job.whole()) {
        return exitFailed;
    }
    // saveAs sets the subject and stores the path anew, so it does not matter whether the
    // streaming branch above was entered or what chosenPath holds by now.
    return saveAs(out, messages);
}

}  // namespace

int runQuickEffectCommand(CommandWord command, const std::string& in, const std::string& out,
                          const FrameSelection& selection, TerminalMessageBoxes& messages) {
    if (!openInput(in, out, messages)) {
        return exitFailed;
    }
    if (!selectFrames(selection)) {
        return usageError(outsideMessage(in));
    }
    // The table entry is used without a test, so command must be one that effectCommandOf knows.
    const std::int8_t opcode = effectCommandOf(command)->opcode;
    // These effects have no settings, so the streamed form passes two empty blocks with the
    // opcode, while the whole form goes through the menu's dispatcher with the command.
    return runJob(out, messages,
                  {.streamed = [opcode](const char* path) {
                       return streamEffect(opcode, ParameterBlock{}, ParameterBlock{}, path);
                   },
                   .whole = [command, &messages] { return runCommand(command, messages); }});
}

namespace {

// A fade, echo or vibrate volume, set by a slider from 0 to 1.
bool isSliderVolume(const std::optional<double>& volume) {
    // A missing volume fails, and so does NaN, since both comparisons must hold. Callers can
    // therefore read the value without a test once this is true.
    return volume && *volume >= 0.0 && *volume <= 1.0;
}

// The position in noteTable is the number the frequency parameters use for the key. The match is
// exact, including upper and lower case, and -1 means there is no such key.
int keyIndex(const std::string& name) {
    for (int key = 0; key < listedKeys; ++key) {
        if (noteTable.keyNames[static_cast<std::size_t>(key)] == name) {
            return key;
        }
    }
    return -1;
}

int octaveIndex(const std::string& name) {
    for (int octave = 0; octave < listedOctaves; ++octave) {
        if (noteTable.octaveNames[static_cast<std::size_t>(octave)] == name) {
            return octave;
        }
    }
    return -1;
}

// The parameters of the effect as its dialog's OK makes them; a message when the options
// do not make sense.
struct BuiltEffect {
    std::int8_t opcode = 0;
    ParameterBlock params{};
    // Empty means the effect was built. While it holds text, the other members may be unset or
    // half set and must not be run.
    std::string problem;
    // The rest of settings that pass the first block; a copy of it otherwise.
    std::optional<ParameterBlock> params2;

    // Returns a reference into this object, so the BuiltEffect has to live as long as the block is
    // in use.
    const ParameterBlock& second() const { return params2 ? *params2 : params; }
};

const std::map<std::string, WaveShape> waveShapeNames{
    {"sine", WaveShape::sine},           {"square", WaveShape::square},
    {"triangle", WaveShape::triangle},   {"sawtooth", WaveShape::sawtooth},
    {"white", WaveShape::whiteNoise},    {"pink", WaveShape::pinkNoise}};

// A frequency of the waveform: above 0 and at most half the sample rate, where it still
// sounds as itself.
std::string frequencyProblem(const char* option, double hz, std::uint32_t sampleRate) {
    if (hz <= 0.0) {
        return std::string(option) + " must be above 0 Hz";
    }
    // The limit itself is allowed: at 44100 Hz, 22050 passes and 22051 is refused. Dividing by 2.0
    // keeps the half of an odd rate.
    if (hz > sampleRate / 2.0) {
        std::ostringstream text;
        text << option << ": " << hz << " Hz is above " << sampleRate / 2.0
             << " Hz, half the sample rate";
        return text.str();
    }
    return {};
}

// The waveform of the options at sampleRate, or a message when they do not make sense.
std::string buildWaveform(const EffectOptions& options, std::uint32_t sampleRate,
                          WaveformParams& params) {
    // params is filled in as the checks go by, so after a message it is only partly set and the
    // caller has to drop it.
    const auto shape = waveShapeNames.find(options.shape);
    if (shape == waveShapeNames.end()) {
        return "--shape is one of sine, square, triangle, sawtooth, white or pink";
    }
    params.shape = shape->second;
    const double frequency = options.frequency.value_or(440.0);
    if (std::string problem = frequencyProblem("--frequency", frequency, sampleRate);
        !problem.empty()) {
        return problem;
    }
    params.frequency = static_cast<float>(frequency);
    // Without --to the sound ends at the frequency it starts at. The block for --to below
    // overwrites both this and the sweep.
    params.endFrequency = params.frequency;
    params.sweep = WaveSweep::none;
    if (options.sweep && !options.to) {
        return "--sweep needs --to, the frequency it ends at";
    }
    if (options.to) {
        if (std::string problem = frequencyProblem("--to", *options.to, sampleRate);
            !problem.empty()) {
            return problem;
        }
        params.endFrequency = static_cast<float>(*options.to);
        // --to is enough to ask for a sweep, and it is linear by default. A sweep name other than
        // "exponential" also gives a linear one.
        params.sweep = options.sweep.value_or("linear") == "exponential" ? WaveSweep::exponential
                                                                         : WaveSweep::linear;
    }
    if (options.amplitude && options.level) {
        return "give --amplitude in dBFS or --level from 0 to 1, not both";
    }
    if (options.amplitude && *options.amplitude > 0.0) {
        return "--amplitude is in dBFS: 0 or below";
    }
    if (options.level && (*options.level < 0.0 || *options.level > 1.0)) {
        return "--level must be from 0 to 1";
    }
    // At most one of the two is set by now. --level is used as it stands, --amplitude is converted
    // from decibels, and with neither the waveform has full amplitude.
    params.amplitude = options.level ? static_cast<float>(*options.level)
                       : options.amplitude ? amplitudeOfDecibels(*options.amplitude)
                                           : 1.0f;
    params.phaseDegrees = phaseWithinTurn(options.phase.value_or(0.0));
    const double duty = options.duty.value_or(50.0);
    if (duty < 0.0 || duty > 100.0) {
        return "--duty must be from 0 to 100 percent";
    }
    // Kept in hundredths of a percent, so 12.5 becomes 1250. The range check above limits the
    // result to 10000, which fits in 16 bits, and rounding keeps a product that falls just short
    // of a whole number from losing one.
    params.dutyHundredths = static_cast<std::int16_t>(std::lround(duty * 100.0));
    params.seed = options.seed;
    // The mix mode is not among the options; it comes from the shared mixOptions.
    params.mixMode = mixOptions.generalMode;
    return {};
}

BuiltEffect buildWaveformEffect(const std::string& name, const EffectOptions& options,
                                std::uint32_t sampleRate) {
    BuiltEffect built;
    WaveformParams params;
    built.problem = buildWaveform(options, sampleRate, params);
    if (!built.problem.empty()) {
        return built;
    }
    if (name == "modulate") {
        // The two sides are equal both when --ring and --depth are given together and when neither
        // is, so one test refuses both cases.
        if (options.ring == options.depth.has_value()) {
            built.problem = "modulate needs --depth P (tremolo) or --ring";
            return built;
        }
        if (options.depth && (*options.depth < 0.0 || *options.depth > 100.0)) {
            built.problem = "--depth must be from 0 to 100 percent";
            return built;
        }
        params.modulation = options.ring ? ModulationKind::ring : ModulationKind::tremolo;
        // With --ring there is no depth to read, and the default of 100 percent is stored as
        // 10000.
        params.depthHundredths =
            static_cast<std::int16_t>(std::lround(options.depth.value_or(100.0) * 100.0));
    }
    // A name that is neither of the first two is taken as subtract-waveform, so a new waveform
    // effect needs its own case here as well as in buildEffect.
    built.opcode = name == "modulate"      ? opModulate
                   : name == "mix-waveform" ? opMixWaveform
                                            : opSubtractWaveform;
    // The waveform's settings fill two blocks, so params2 is set here; effects that fit in one
    // leave it empty and second() repeats the first.
    const auto [first, second] = toParameters(params);
    built.params = first;
    built.params2 = second;
    return built;
}

BuiltEffect buildFrequencyChange(const EffectOptions& options, std::uint32_t sampleRate) {
    BuiltEffect built{opChangeFrequency, {}, {}, {}};
    // Works on a copy of the shared settings, so what the options leave alone keeps its value
    // there and a refused change alters nothing shared.
    FrequencyChangeParams params = frequencyChangeParams;
    double rate = 0.0;
    double percent = 100.0;
    // Counting the ways given catches both none and more than one with the same test.
    const int ways = (options.rate ? 1 : 0) + (options.percent ? 1 : 0) + (options.notes.empty() ? 0 : 1);
    if (ways != 1) {
        built.problem = "change-frequency needs one of --rate, --percent or --notes";
        return built;
    }
    if (options.rate) {
        params.changeMode = changeToRate;
        rate = *options.rate;
    } else if (options.percent) {
        params.changeMode = changeByPercent;
        percent = *options.percent;
    } else {
        if (options.notes.size() != 4) {
            built.problem = "--notes takes KEY OCTAVE KEY OCTAVE, such as C 4 D 4";
            return built;
        }
        // The four words are two pairs, the reference note and then the target. C 4 D 4 puts C and
        // 4 into the reference fields and D and 4 into the target fields.
        const int keys[] = {keyIndex(options.notes[0]), keyIndex(options.notes[2])};
        const int octaves[] = {octaveIndex(options.notes[1]), octaveIndex(options.notes[3])};
        if (keys[0] < 0 || keys[1] < 0 || octaves[0] < 0 || octaves[1] < 0) {
            built.problem = "--notes: keys are C, C#, D ... B and octaves 0 to 8";
            return built;
        }
        params.referenceKey = static_cast<std::int8_t>(keys[0]);
        params.referenceOctave = static_cast<std::int8_t>(octaves[0]);
        params.targetKey = static_cast<std::int8_t>(keys[1]);
        params.targetOctave = static_cast<std::int8_t>(octaves[1]);
        // Has to follow the four assignments above and come before the ratio is read below, since
        // it works from the notes stored in params.
        applyNoteChoice(params);
        // The dialog's box shows the ratio rounded to two decimals, and OK reads it back.
        percent = typedRealNumber(percentText(params.ratio));
    }
    if (!confirmFrequencyChange(params, rate, percent, sampleRate)) {
        // targetRate is read after the refusal, so this relies on confirmFrequencyChange having
        // stored the rate it turned down. A fault other than tooHigh is reported as a rate below 1
        // Hz.
        built.problem = targetRateFault(params.targetRate) == TargetRateFault::tooHigh
                            ? "the frequency change gives a rate above " +
                                  std::to_string(highestTargetRate) +
                                  " Hz, the highest there can be"
                            : "the frequency change gives a rate below 1 Hz";
        return built;
    }
    built.params = toParameters(params);
    return built;
}

BuiltEffect buildFilter(const EffectOptions& options, std::uint32_t sampleRate) {
    BuiltEffect built{opFilter, {}, {}, {}};
    FilterParams params = filterParams;
    // A method other than "low-pass" gives 0, the one that accepts --min.
    params.method = options.method == "low-pass" ? 1 : 0;
    if (params.method == 1 && options.minHz) {
        built.problem = "--min does not apply to --method low-pass";
        return built;
    }
    confirmFilter(params, options.maxHz, options.minHz);
    // The check needs the limits already in params, so it follows confirmFilter, and it needs the
    // sample rate of the opened file.
    if (const FilterFault fault = filterFaultOf(params, sampleRate); fault != FilterFault::none) {
        built.problem = filterFaultText(fault, params, sampleRate);
        return built;
    }
    built.params = toParameters(params);
    return built;
}

BuiltEffect buildEffect(const std::string& name, const EffectOptions& options,
                        const WavHeader& header, int currentIndex, int sourceIndex) {
    BuiltEffect built;
    if (name == "mix-waveform" || name == "subtract-waveform" || name == "modulate") {
        built = buildWaveformEffect(name, options, header.sampleRate);
    } else if (name == "volume") {
        if (!options.factor) {
            built.problem = "volume needs --factor";
            return built;
        }
        // Like most branches here, this starts from a copy of the effect's shared settings and
        // replaces just what the options give. Fade is built from its two options alone.
        VolumeParams params = volumeParams;
        params.factor = acceptedVolumeFactor(*options.factor);
        // The two empty braces stand for no problem and no second block.
        built = {opVolume, toParameters(params), {}, {}};
    } else if (name == "fade") {
        if (!isSliderVolume(options.from) || !isSliderVolume(options.to)) {
            built.problem = "fade needs --from and --to between 0 and 1";
            return built;
        }
        FadeParams params{static_cast<float>(*options.from), static_cast<float>(*options.to)};
        built = {opFade, toParameters(params), {}, {}};
    } else if (name == "baseline") {
        BaselineParams params = baselineParams;
        // Without --value the flag is 0 and baselineValue keeps what the shared settings hold.
        params.useExactValue = options.value ? 1 : 0;
        if (options.value) {
            params.baselineValue = wholeCount(*options.value);
        }
        built = {opVolumeBaseline, toParameters(params), {}, {}};
    } else if (name == "echo") {
        if (!options.delay || !isSliderVolume(options.volume)) {
            built.problem = "echo needs --delay and --volume between 0 and 1";
            return built;
        }
        EchoParams params = echoParams;
        params.delayMs = wholeCount(*options.delay);
        params.repeatVolume = static_cast<float>(*options.volume);
        params.linearDecay = options.linear ? 1 : 0;
        built = {opEcho, toParameters(params), {}, {}};
    } else if (name == "filter") {
        built = buildFilter(options, header.sampleRate);
    } else if (name == "noise-removal") {
        NoiseRemovalParams params = noiseRemovalParams;
        // The default depends on the bits per sample, so it can be chosen only once the input is
        // open.
        params.threshold = options.threshold ? wholeCount(*options.threshold)
                                             : defaultNoiseThreshold(header.bitsPerSample);
        // A missing or unknown transition name gives the parabolic one.
        params.transition = options.transition == "linear" ? linearTransition
                            : options.transition == "none" ? noTransition
                                                           : parabolicTransition;
        built = {opNoiseRemoval, toParameters(params), {}, {}};
    } else if (name == "vibrate") {
        if (!options.source || !options.frequency || !isSliderVolume(options.volume)) {
            built.problem = "vibrate needs --source, --frequency and --volume between 0 and 1";
            return built;
        }
        VibrateParams params = vibrateParams;
        params.volume = static_cast<float>(*options.volume);
        // The source and the document to change are both named by their index in documentTable,
        // not by path.
        confirmVibrate(params, *options.frequency, sourceIndex, currentIndex);
        built = {opVibrate, toParameters(params), {}, {}};
    } else {
        // A name not matched above ends up here, so a new effect must get its own branch or it
        // will be treated as a frequency change.
        built = buildFrequencyChange(options, header.sampleRate);
    }
    return built;
}

}  // namespace

int runDialogEffect(const std::string& name, const std::string& in, const std::string& out,
                    const FrameSelection& selection, const EffectOptions& options,
                    TerminalMessageBoxes& messages) {
    // Vibrate reads its source document whole.
    if (!openFile(in, messages, name == "vibrate" ? SampleHolding::inMemory : holdingFor(out))) {
        return exitFailed;
    }
    const int target = documentTable.currentIndex;
    // Stays equal to target when vibrate lacks --source; buildEffect then reports the missing
    // option.
    int source = target;
    if (name == "vibrate" && options.source) {
        if (!openFile(*options.source, messages)) {
            return exitFailed;
        }
        source = documentTable.currentIndex;
        // Opening the source has made it the current document. The target must be current again
        // before the selection, the header and runJob are used, since they all go by the current
        // document.
        selectDocument(target);
        messages.setSubject(in);
    }
    if (!selectFrames(selection)) {
        return usageError(outsideMessage(in));
    }
    const BuiltEffect built =
        buildEffect(name, options, *documentTable.currentHeader, target, source);
    if (!built.problem.empty()) {
        return usageError(built.problem);
    }
    // Both forms refer to built instead of copying it, which works because runJob has finished
    // with them before this function returns.
    return runJob(out, messages,
                  {.streamed = [&built](const char* path) {
                       return streamEffect(built.opcode, built.params, built.second(), path);
                   },
                   .whole = [&built, target] {
                       return reportEdit(
                           runEffect(target, built.opcode, built.params, built.second()));
                   }});
}

int runGenerate(const std::string& out, int formatIndex, double seconds,
                const EffectOptions& options, TerminalMessageBoxes& messages) {
    messages.setSubject(out);
    newDocument(formatIndex);
    const int doc = documentTable.currentIndex;
    const WavHeader& header = *documentTable.currentHeader;
    // Rounded to the nearest frame: at 44100 Hz, 0.5 seconds gives 22050 frames, while 0.00001
    // seconds gives 0.441, which rounds to 0 and is refused.
    const double frames = std::round(seconds * header.sampleRate);
    // Written as a negation so that NaN is refused too; frames < 1.0 would let it through.
    if (!(frames >= 1.0)) {
        return usageError("--seconds must give at least one frame");
    }
    // Compared as a double, before frames is narrowed to 32 bits below. At 44100 Hz and 4 bytes a
    // frame, 12173 seconds still fit and 12174 do not.
    if (frames * header.blockAlign > std::numeric_limits<std::int32_t>::max()) {
        return usageError("--seconds: the sound would pass 2 GB of samples");
    }
    WaveformParams params;
    if (const std::string problem = buildWaveform(options, header.sampleRate, params);
        !problem.empty()) {
        return usageError(problem);
    }
    // There is no input file to stream from or to guard against coarser samples, so this goes
    // without runJob. As there, notStreamed falls through to making the sound in memory.
    if (holdingFor(out) == SampleHolding::inFile) {
        if (!storeSavePath(out)) {
            return exitFailed;
        }
        const StreamOutcome outcome =
            streamGenerate(static_cast<std::int64_t>(frames), params, chosenPath.data());
        if (outcome != StreamOutcome::notStreamed) {
            return outcome == StreamOutcome::done ? exitDone : exitFailed;
        }
    }
    if (!fillWithWaveform(doc, static_cast<std::int32_t>(frames), params)) {
        return exitFailed;
    }
    return saveAs(out, messages);
}

int runConvert(const std::string& in, const std::string& out, int formatIndex,
               TerminalMessageBoxes& messages) {
    if (!openInput(in, out, messages)) {
        return exitFailed;
    }
    // No selection is set first: the conversion applies to the document as a whole.
    return runJob(out, messages,
                  {.streamed = [formatIndex](const char* path) {
                       return streamConvert(formatIndex, path);
                   },
                   .whole = [formatIndex] { return reportEdit(convertToListedFormat(formatIndex)); }});
}

int runEdit(EditKind kind, const std::string& in, const std::string& out,
            const FrameSelection& selection, TerminalMessageBoxes& messages) {
    if (!openInput(in, out, messages)) {
        return exitFailed;
    }
    if (!selectFrames(selection)) {
        return usageError(outsideMessage(in));
    }
    // The streamed form chooses by kind and the whole form by this command, so the two choices
    // must agree. A kind other than remove is treated as a crop in both.
    const CommandWord command =
        kind == EditKind::remove ? command::deleteSelection : command::cropToSelection;
    return runJob(out, messages,
                  {.streamed = [kind](const char* path) {
                       return kind == EditKind::remove ? streamDelete(path) : streamCrop(path);
                   },
                   .whole = [command, &messages] { return runCommand(command, messages); }});
}

int runPaste(PasteKind kind, const std::string& destination, const std::string& source,
             const std::string& out, const FrameSelection& sourceSelection,
             const FrameSelection& destinationSelection, TerminalMessageBoxes& messages) {
    const SampleHolding holding = holdingFor(out);
    if (!openFile(source, messages, holding)) {
        return exitFailed;
    }
    if (!selectFrames(sourceSelection)) {
        return usageError(outsideMessage(source));
    }
    // The copy is taken from the source's selection, so it must come after selectFrames and before
    // the destination is opened and becomes current.
    if (!copySelectionFromFile(documentTable.currentIndex)) {
        return exitFailed;
    }
    // Opened last because runJob and the paste work on the current document, which has to be the
    // destination.
    if (!openFile(destination, messages, holding)) {
        return exitFailed;
    }
    if (!selectFrames(destinationSelection)) {
        return usageError(outsideMessage(destination));
    }
    const CommandWord command = kind == PasteKind::insert ? command::paste
                                : kind == PasteKind::mix  ? command::pasteMix
                                                          : command::pasteSubtract;
    return runJob(out, messages,
                  {.streamed = [command](const char* path) { return streamPaste(command, path); },
                   .whole = [command, &messages] { return runCommand(command, messages); }});
}

int runInsertSilence(const std::string& in, const std::string& out, std::int32_t start,
                     const SilenceLength& length, TerminalMessageBoxes& messages) {
    if (!openInput(in, out, messages)) {
        return exitFailed;
    }
    AudioDocument& document = *documentTable.currentDocument;
    const WavHeader& header = *documentTable.currentHeader;
    // An empty selection marks where the silence goes. Its length is added below, in one of two
    // ways.
    if (!selectFrames(FrameSelection{start, 0})) {
        return usageError(outsideMessage(in));
    }
    SilenceParams params;
    if (length.milliseconds) {
        // As the dialog's typed length: whole milliseconds, rounded to whole frames.
        params.useTypedLength = 1;
        if (!confirmSilence(params, wholeCount(*length.milliseconds), document, header)) {
            return usageError("--ms: the silence is too long");
        }
    } else {
        // Here the selection's length stands for the length of the silence, so it may reach past
        // the end of the document and is not held against frameCount.
        const std::int64_t bytes = std::int64_t{length.frames.value_or(0)} * header.blockAlign;
        // Checks the end and not just the length, so that selEnd cannot overflow. With 4 bytes a
        // frame, start 100 and 50 frames give selStart 400, selLength 200 and selEnd 596.
        if (std::int64_t{document.selStart} + bytes > std::numeric_limits<std::int32_t>::max()) {
            return usageError("--frames: the silence is too long");
        }
        document.selLength = static_cast<std::int32_t>(bytes);
        document.selEnd = bytes == 0 ? document.selStart
                                     : document.selStart + document.selLength - header.blockAlign;
    }
    // streamInsertSilence gets nothing but the path, so the place and length must already be in
    // the shared state when the job starts. The whole form also passes params.
    return runJob(out, messages,
                  {.streamed = [](const char* path) { return streamInsertSilence(path); },
                   .whole = [&params] {
                       return reportEdit(insertSilenceAtSelection(documentTable.currentIndex,
                                                                  toParameters(params)));
                   }});
}

}  // namespace tessarune
