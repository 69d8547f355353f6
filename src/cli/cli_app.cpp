/*
 * Turns a command line into one call of the batch tool's run functions and returns its exit code.
 * runCli declares the subcommands with CLI11 and binds their options to local variables, with
 * checks that refuse bad values before they are stored. After a good parse it installs the
 * terminal platform, resets the program state and then sets the global engine options, in that
 * order. Exactly one subcommand has been parsed by then, and a chain of tests hands its variables
 * to the matching run function. The effect command comes last and chooses its function by opcode.
 */
#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <array>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/edit_commands.h"
#include "cli/info_command.h"
#include "cli/number_reading.h"
#include "cli/record_command.h"
#include "cli/srf_command.h"
#include "cli/terminal_platform.h"
#include "document/edit_record.h"
#include "editing/undo_journal.h"
#include "formats/format_list.h"
#include "formats/mixing.h"
#include "formats/resampling.h"
#include "platform/capture_device.h"
#include "program/command_dispatcher.h"
#include "program/program_state.h"

namespace tessarune {

namespace {

constexpr int exitUsage = 2;

// The settings the Mix Options and Change Sample Frequency dialogs would have made.
struct EngineSettings {
    // These initial values hold when an option is not given. The default_str calls below only
    // change the help text, so the two have to be kept in step.
    int mix = mixRaw;
    int stereoToMono = mixHalf;
    int monoToStereo = 0;
    int antiAlias = 2;

    // Copies the choices into the engine's globals. runCli calls it after resetProgramState, so
    // that the reset does not come between the choices and the command.
    void apply() const {
        mixOptions.generalMode = static_cast<MixMode>(mix);
        mixOptions.stereoToMonoMode = static_cast<MixMode>(stereoToMono);
        mixOptions.monoToStereoMode = static_cast<std::int8_t>(monoToStereo);
        antiAliasMode = static_cast<std::int8_t>(antiAlias);
    }
};

// CheckedTransformer replaces a name by its number before the option is stored and refuses names
// outside the map. It also lets through a number that the map gives.
const std::map<std::string, int> mixModeNames{
    {"raw", mixRaw}, {"half", mixHalf}, {"smart", mixSmart}, {"tweak", mixVolumeTweak}};

// These options belong to the app and not to a subcommand, so they are typed before the
// subcommand's name, as in --mix half paste.
void addEngineOptions(CLI::App& app, EngineSettings& settings) {
    app.add_option("--mix", settings.mix, "how Paste Mix combines two values")
        ->transform(CLI::CheckedTransformer(mixModeNames))
        ->default_str("raw");
    app.add_option("--stereo-to-mono", settings.stereoToMono,
                   "how two channels become one")
        ->transform(CLI::CheckedTransformer(mixModeNames))
        ->default_str("half");
    app.add_option("--mono-to-stereo", settings.monoToStereo,
                   "whether a mono value is halved into both channels")
        ->transform(CLI::CheckedTransformer(std::map<std::string, int>{{"exact", 0}, {"half", 1}}))
        ->default_str("exact");
    app.add_option("--anti-alias", settings.antiAlias, "interpolation when the rate rises")
        ->transform(CLI::CheckedTransformer(
            std::map<std::string, int>{{"none", 0}, {"linear", 1}, {"parabolic", 2}}))
        ->default_str("parabolic");
}

// CLI11 takes an empty string as acceptance and other text as the error's message. The reader runs
// here to test the text and again in the option's callback to get the value.
const CLI::Validator frameNumber(
    [](const std::string& text) {
        return readFrameNumber(text) ? std::string()
                                     : "'" + text + "' is not a whole number from 0 to 2147483647";
    },
    "FRAMES");

const CLI::Validator decimalNumber(
    [](const std::string& text) {
        return readDecimalNumber(text) ? std::string() : "'" + text + "' is not a decimal number";
    },
    "NUMBER");

// Options read with the strict readers: a value they refuse is a usage error naming the option.
template <typename Target>
CLI::Option* addFrameOption(CLI::App& command, const std::string& name, Target& target,
                            const std::string& help) {
    // The reader's result is dereferenced without a test because CLI11 runs the check before the
    // callback. Target may be an optional or a plain integer such as formatIndex; it is held by
    // reference and must outlive the parse.
    return command
        .add_option_function<std::string>(
            name, [&target](const std::string& text) { target = *readFrameNumber(text); }, help)
        ->check(frameNumber);
}

// An option that is not given leaves target empty, so the commands can tell an absent value from
// 0.
CLI::Option* addDecimalOption(CLI::App& command, const std::string& name,
                              std::optional<double>& target, const std::string& help) {
    return command
        .add_option_function<std::string>(
            name, [&target](const std::string& text) { target = *readDecimalNumber(text); },
            help)
        ->check(decimalNumber);
}

// The effects the batch tool runs, by name.
struct EffectName {
    std::string_view name;
    std::int8_t opcode;
};

// The effect command's name check and the lookup after parsing both read this table, so a new row
// is accepted at once. How the effect then runs is decided from its opcode at the end of runCli.
constexpr std::array effectNameTable{
    EffectName{"mute", opMute},
    EffectName{"quick-fade-in", opQuickFadeIn},
    EffectName{"quick-fade-out", opQuickFadeOut},
    EffectName{"fix-distortion", opFixDistortion},
    EffectName{"invert", opInvert},
    EffectName{"pan-left-to-right", opPanLeftToRight},
    EffectName{"pan-right-to-left", opPanRightToLeft},
    EffectName{"reverse", opReverse},
    EffectName{"swap-channels", opSwapChannels},
    EffectName{"baseline", opVolumeBaseline},
    EffectName{"change-frequency", opChangeFrequency},
    EffectName{"echo", opEcho},
    EffectName{"fade", opFade},
    EffectName{"filter", opFilter},
    EffectName{"insert-silence", opInsertSilence},
    EffectName{"noise-removal", opNoiseRemoval},
    EffectName{"vibrate", opVibrate},
    EffectName{"volume", opVolume},
    EffectName{"mix-waveform", opMixWaveform},
    EffectName{"subtract-waveform", opSubtractWaveform},
    EffectName{"modulate", opModulate},
};

std::vector<std::string> effectNames() {
    std::vector<std::string> names;
    for (const EffectName& effect : effectNameTable) {
        names.emplace_back(effect.name);
    }
    return names;
}

std::int8_t opcodeOfEffectName(std::string_view name) {
    for (const EffectName& effect : effectNameTable) {
        if (effect.name == name) {
            return effect.opcode;
        }
    }
    // For a name outside the table. runCli does not get here, since the check on the effect's name
    // refuses it during the parse.
    return 0;
}

// The waveform's options but its frequencies, which the effect command shares with others.
void addWaveformOptions(CLI::App& command, EffectOptions& options) {
    // Without this option the shape is the one EffectOptions starts with; default_str sets
    // nothing.
    command.add_option("--shape", options.shape, "waveform: the shape")
        ->check(CLI::IsMember({"sine", "square", "triangle", "sawtooth", "white", "pink"}))
        ->default_str("sine");
    command.add_option("--sweep", options.sweep, "waveform: how the frequency runs to --to")
        ->check(CLI::IsMember({"linear", "exponential"}));
    addDecimalOption(command, "--amplitude", options.amplitude,
                     "waveform: the peak in dBFS, 0 or below (0 by default)");
    addDecimalOption(command, "--level", options.level,
                     "waveform: the peak from 0 to 1, instead of --amplitude");
    addDecimalOption(command, "--phase", options.phase, "waveform: the start phase in degrees");
    addDecimalOption(command, "--duty", options.duty,
                     "waveform: the square's part at its top, in percent (50 by default)");
    addFrameOption(command, "--seed", options.seed, "waveform: the noise's seed (1 by default)");
}

// A prefix of src- gives --src-start and --src-count, an empty one --start and --count. The paste
// command needs both pairs, and CLI11 refuses two options of the same name on one command.
void addSelectionOptions(CLI::App& command, FrameSelection& selection, const std::string& prefix,
                         const std::string& what) {
    addFrameOption(command, "--" + prefix + "start", selection.start, "first frame of " + what);
    addFrameOption(command, "--" + prefix + "count", selection.count,
                   "frames of " + what + "; 0 or none: a cursor at the start");
}

}  // namespace

// Returns exitUsage for a refused command line, CLI11's own code after help or version, and
// otherwise what the run function returns. The capture device is used by the record command alone.
int runCli(int argc, char** argv, CaptureDevice* capture) {
    CLI::App app{"Tessarune's editing engine on WAV files, without a window.",
                 "tessarune-cli"};
    app.set_version_flag("--version", std::string("tessarune-cli ") + TESSARUNE_VERSION);
    app.require_subcommand(1);
    EngineSettings settings;
    addEngineOptions(app, settings);
    bool quiet = false;
    app.add_flag("--quiet", quiet, "no progress line on stderr for long work");
    bool force = false;
    app.add_flag("--force", force,
                 "let OUT replace the 24-bit or float file an input was decoded from");

    std::vector<std::string> infoPaths;
    CLI::App* info = app.add_subcommand(
        "info", "Print what the editor finds in each WAV file, one JSON object per line.");
    info->add_option("files", infoPaths, "WAV files to describe")->required();
    bool infoStatistics = false;
    info->add_flag("--stats", infoStatistics,
                   "also peak, RMS, DC offset and clipping per channel, loudness, loudness "
                   "range and true peak");

    std::string editKind;
    // Both in and out are bound by several subcommands, as formatIndex is further down. They can
    // be shared because one subcommand is parsed per run.
    std::string in;
    std::string out;
    FrameSelection editSelection;
    CLI::App* edit = app.add_subcommand("edit", "Delete or crop a range of frames.");
    edit->add_option("kind", editKind, "delete or crop")
        ->required()
        ->check(CLI::IsMember({"delete", "crop"}));
    // Positional arguments are filled in the order they are added, so the order of these calls is
    // the order in which they are typed.
    edit->add_option("in", in, "WAV file to edit")->required();
    edit->add_option("out", out, "WAV file to write")->required();
    addSelectionOptions(*edit, editSelection, "", "the selection");

    std::string pasteKind;
    std::string destination;
    std::string source;
    FrameSelection sourceSelection;
    FrameSelection destinationSelection;
    CLI::App* paste = app.add_subcommand(
        "paste", "Copy a range of SRC and paste it into DEST as Paste, Paste Mix or Paste Subtract do.");
    paste->add_option("kind", pasteKind, "insert, mix or subtract")
        ->required()
        ->check(CLI::IsMember({"insert", "mix", "subtract"}));
    paste->add_option("dest", destination, "WAV file pasted into")->required();
    paste->add_option("src", source, "WAV file copied from")->required();
    paste->add_option("out", out, "WAV file to write")->required();
    addSelectionOptions(*paste, sourceSelection, "src-", "the copied range");
    // A missing count means a mere cursor, which will do for the selection in DEST but leaves
    // nothing to copy from SRC.
    paste->get_option("--src-count")->required();
    addSelectionOptions(*paste, destinationSelection, "", "the selection in DEST");

    std::string effectName;
    FrameSelection effectSelection;
    SilenceLength silence;
    CLI::App* effect = app.add_subcommand(
        "effect", "Apply an effect to the selected frames, or to the whole file without --count.");
    effect->add_option("name", effectName, "the effect")
        ->required()
        ->check(CLI::IsMember(effectNames()));
    effect->add_option("in", in, "WAV file to change")->required();
    effect->add_option("out", out, "WAV file to write")->required();
    addSelectionOptions(*effect, effectSelection, "", "the selection");
    // One set serves all the effects, and --to is a volume for fade but a frequency for the
    // waveform. Parsing does not tie an option to the effect named: --factor beside echo gets
    // through here.
    EffectOptions effectOptions;
    addDecimalOption(*effect, "--factor", effectOptions.factor, "volume: the factor");
    addDecimalOption(*effect, "--from", effectOptions.from,
                     "fade: the volume at the start, 0 to 1");
    addDecimalOption(*effect, "--to", effectOptions.to,
                     "fade: the volume just after the end, 0 to 1; waveform: the sweep's end in Hz");
    addDecimalOption(*effect, "--value", effectOptions.value,
                     "baseline: an exact value; without it the baseline is found");
    addDecimalOption(*effect, "--delay", effectOptions.delay,
                     "echo: milliseconds between repeats");
    addDecimalOption(*effect, "--volume", effectOptions.volume, "echo, vibrate: 0 to 1");
    effect->add_flag("--linear", effectOptions.linear, "echo: one repeat, linear decay");
    addDecimalOption(*effect, "--threshold", effectOptions.threshold,
                     "noise-removal: the loudest value counted as quiet");
    effect->add_option("--transition", effectOptions.transition, "noise-removal")
        ->check(CLI::IsMember({"parabolic", "linear", "none"}));
    effect->add_option("--source", effectOptions.source, "vibrate: the WAV file mixed in");
    addDecimalOption(*effect, "--frequency", effectOptions.frequency,
                     "vibrate, waveform: Hz (the waveform's 440 by default)");
    addWaveformOptions(*effect, effectOptions);
    addDecimalOption(*effect, "--depth", effectOptions.depth,
                     "modulate: tremolo depth in percent");
    effect->add_flag("--ring", effectOptions.ring, "modulate: ring modulation");
    addDecimalOption(*effect, "--min", effectOptions.minHz,
                     "filter: the lower bound in Hz (isolation only)");
    addDecimalOption(*effect, "--max", effectOptions.maxHz, "filter: the upper bound in Hz");
    effect->add_option("--method", effectOptions.method, "filter: isolation or low-pass")
        ->check(CLI::IsMember({"isolation", "low-pass"}));
    addDecimalOption(*effect, "--rate", effectOptions.rate,
                     "change-frequency: the target rate in Hz");
    addDecimalOption(*effect, "--percent", effectOptions.percent,
                     "change-frequency: a percentage");
    // Takes exactly four words, two pairs of key and octave; fewer is a usage error.
    effect->add_option("--notes", effectOptions.notes,
                       "change-frequency: KEY OCTAVE KEY OCTAVE, such as C 4 D 4")
        ->expected(4);
    CLI::Option* frames = addFrameOption(*effect, "--frames", silence.frames, "frames of silence");
    CLI::Option* ms = addDecimalOption(*effect, "--ms", silence.milliseconds,
                                       "milliseconds of silence, as the dialog takes them");
    // A silence has one length, so giving both is a usage error. Giving neither is caught after
    // the parse, through the same two pointers.
    frames->excludes(ms);
    ms->excludes(frames);

    int formatIndex = 0;
    std::optional<double> seconds;
    EffectOptions generateOptions;
    CLI::App* generate = app.add_subcommand(
        "generate", "Write a new WAV file in a standard format filled with the waveform.");
    generate->add_option("out", out, "WAV file to write")->required();
    addDecimalOption(*generate, "--seconds", seconds, "the length")->required();
    // The index is a sum: 4 for each step up in rate, 2 for 16-bit, 1 for stereo. So 6 is 4 + 2,
    // which is 22050 Hz, 16-bit, mono. Both checks apply: 12 is a whole number but fails the
    // range.
    addFrameOption(*generate, "--format", formatIndex,
                   "0 to 11: 11025, 22050 or 44100 Hz (x4), 16-bit (+2), stereo (+1)")
        ->required()
        ->check(CLI::Range(0, 11));
    addDecimalOption(*generate, "--frequency", generateOptions.frequency,
                     "Hz (440 by default)");
    addDecimalOption(*generate, "--to", generateOptions.to, "the sweep's end in Hz");
    addWaveformOptions(*generate, generateOptions);

    std::optional<double> recordSeconds;
    // Recording has a default format, so it gets its own variable; formatIndex starts at 0 and its
    // option is required wherever it is bound.
    int recordFormat = defaultFormatIndex;
    std::string recordDevice;
    CLI::App* record = app.add_subcommand(
        "record", "Record from the sound input into a WAV file for a given length.");
    record->add_option("out", out, "WAV file to write")->required();
    addDecimalOption(*record, "--seconds", recordSeconds, "the length")->required();
    addFrameOption(*record, "--format", recordFormat,
                   "0 to 11 (11 by default): 11025, 22050 or 44100 Hz (x4), 16-bit (+2), "
                   "stereo (+1)")
        ->check(CLI::Range(0, 11));
    record->add_option("--device", recordDevice, "the input's name (the default input if none)");

    CLI::App* convert =
        app.add_subcommand("convert", "Convert a WAV file to one of the twelve standard formats.");
    convert->add_option("in", in, "WAV file to convert")->required();
    convert->add_option("out", out, "WAV file to write")->required();
    addFrameOption(*convert, "--format", formatIndex,
                   "0 to 11: 11025, 22050 or 44100 Hz (x4), 16-bit (+2), stereo (+1)")
        ->required()
        ->check(CLI::Range(0, 11));

    CLI::App* srf = app.add_subcommand("srf", "Pack WAV files into SRF containers and back.");
    // Naming srf alone is a usage error, so the tests after parsing ask for pack, list or extract
    // and not for srf itself.
    srf->require_subcommand(1);
    std::string container;
    std::vector<std::string> packFiles;
    bool includeHeights = false;
    CLI::App* pack = srf->add_subcommand("pack", "Write a container of the WAV files, in order.");
    // Added before the files, so the first name typed is the container written and the names after
    // it are what it stores.
    pack->add_option("out", container, "SRF file to write")->required();
    pack->add_flag("--heights", includeHeights, "follow each file with its table of packet peaks");
    pack->add_option("files", packFiles, "WAV files to store")->required();
    CLI::App* list =
        srf->add_subcommand("list", "Print the container's entries, one JSON object per line.");
    list->add_option("file", container, "SRF file to read")->required();
    std::string extractDirectory;
    CLI::App* extract = srf->add_subcommand(
        "extract", "Write the container's files out; only plain names, into one directory.");
    extract->add_option("file", container, "SRF file to read")->required();
    extract->add_option("--dir", extractDirectory, "where to write; the container's own folder "
                                                   "by default");

    try {
        app.parse(argc, argv);
        // Whether a length is needed depends on the effect's name, which required() cannot
        // express. Thrown inside the try, the error is reported and returned like CLI11's own.
        if (effect->parsed() && effectName == "insert-silence" && !frames->count() &&
            !ms->count()) {
            throw CLI::RequiredError("--frames or --ms");
        }
    } catch (const CLI::CallForHelp& e) {
        // Help and version arrive as exceptions derived from ParseError. They are caught ahead of
        // it, or asking for help would return exitUsage.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Prints the message; its own code is dropped, so that usage errors share a single code.
        app.exit(e);
        return exitUsage;
    }

    // A refused command line has returned by now, before the engine's global state is touched.
    TerminalMessageBoxes& messages = installTerminalPlatform();
    installTerminalProgress(quiet);
    resetProgramState();
    // Nothing is undone here: every edit is made beyond undo, without a copy of its range.
    undoJournal.byteBudget = 0;
    // Set after the reset, like the next line, so that the command finds the options as given.
    settings.apply();
    replacingFinerSourcesAllowed = force;
    if (info->parsed()) {
        return runInfo(infoPaths, infoStatistics, std::cout, messages);
    }
    if (edit->parsed()) {
        // Testing for one word is enough, since the membership check has refused all but delete
        // and crop. The paste kinds below rely on the same.
        return runEdit(editKind == "delete" ? EditKind::remove : EditKind::crop, in, out,
                       editSelection, messages);
    }
    if (paste->parsed()) {
        const PasteKind kind = pasteKind == "insert" ? PasteKind::insert
                               : pasteKind == "mix"  ? PasteKind::mix
                                                     : PasteKind::subtract;
        return runPaste(kind, destination, source, out, sourceSelection, destinationSelection,
                        messages);
    }
    if (pack->parsed()) {
        return runSrfPack(container, packFiles, includeHeights, messages);
    }
    if (list->parsed()) {
        return runSrfList(container, std::cout, messages);
    }
    if (extract->parsed()) {
        return runSrfExtract(container, extractDirectory, messages);
    }
    if (generate->parsed()) {
        // The option is required, so seconds holds a value once this subcommand is parsed; the
        // same goes for recordSeconds.
        return runGenerate(out, formatIndex, *seconds, generateOptions, messages);
    }
    if (convert->parsed()) {
        return runConvert(in, out, formatIndex, messages);
    }
    if (record->parsed()) {
        // The device is the caller's, so it is installed for this one run and taken out again
        // before returning.
        installCaptureDevice(capture);
        const int result = runRecord(out, *recordSeconds, recordFormat, recordDevice, messages);
        installCaptureDevice(nullptr);
        return result;
    }
    // The name was checked against the table while the arguments were read.
    const std::int8_t opcode = opcodeOfEffectName(effectName);
    // Silence brings its own length, so the selection gives just its start and --count plays no
    // part.
    if (opcode == opInsertSilence) {
        return runInsertSilence(in, out, effectSelection.start, silence, messages);
    }
    // An effect whose command has no dialog runs by that command, without effectOptions. An opcode
    // with no command gives null and goes on to runDialogEffect, as do the effects with a dialog.
    if (const EffectCommand* quick = effectCommandOfOpcode(opcode); quick && quick->dialog == 0) {
        return runQuickEffectCommand(quick->command, in, out, effectSelection, messages);
    }
    return runDialogEffect(effectName, in, out, effectSelection, effectOptions, messages);
}

}  // namespace tessarune
