// tessarune-cli edit, paste and effect: the editor's commands run on files, exactly as the
// menu runs them on the current document, then the result saved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/terminal_platform.h"

namespace tessarune {

// Frames as typed: a count of none or 0 is a lone cursor at start.
struct FrameSelection {
    std::int32_t start = 0;
    std::optional<std::int32_t> count;
};

// --force: OUT may be the file of finer samples (24-bit, float) that an input was decoded
// from, which the job's 8- or 16-bit result then replaces.
extern bool replacingFinerSourcesAllowed;

enum class EditKind { remove, crop };
enum class PasteKind { insert, mix, subtract };

// Each returns the process exit code: 0 done, 1 a file problem or a refused operation
// (its message on stderr, nothing written), 2 bad usage.
int runEdit(EditKind kind, const std::string& in, const std::string& out,
            const FrameSelection& selection, TerminalMessageBoxes& messages);
int runPaste(PasteKind kind, const std::string& destination, const std::string& source,
             const std::string& out, const FrameSelection& sourceSelection,
             const FrameSelection& destinationSelection, TerminalMessageBoxes& messages);

// A quick effect, by the menu command that runs it, on the selection, or on the whole
// document when nothing is selected.
int runQuickEffectCommand(CommandWord command, const std::string& in, const std::string& out,
                          const FrameSelection& selection, TerminalMessageBoxes& messages);

// The settings of the dialog effects, as given on the command line; each number is then
// corrected as the effect's dialog corrects the number typed into it.
struct EffectOptions {
    std::optional<double> factor;            // volume
    std::optional<double> from;              // fade, 0..1
    std::optional<double> to;                // fade, 0..1
    std::optional<double> value;             // baseline: exact mode with a value
    std::optional<double> delay;             // echo, ms
    std::optional<double> volume;            // echo, vibrate: 0..1
    bool linear = false;                     // echo
    std::optional<double> threshold;         // noise removal
    std::string transition = "parabolic";    // noise removal
    std::optional<std::string> source;       // vibrate
    std::optional<double> frequency;         // vibrate, Hz
    std::optional<double> rate;              // change frequency, Hz
    std::optional<double> percent;           // change frequency
    std::vector<std::string> notes;          // change frequency: KEY OCT KEY OCT
    std::optional<double> minHz;             // filter
    std::optional<double> maxHz;             // filter
    std::string method = "isolation";        // filter: isolation or low-pass
    // The waveform's, with frequency and to (its sweep's end) above
    std::string shape = "sine";
    std::optional<std::string> sweep;        // linear or exponential
    std::optional<double> amplitude;         // dBFS, at most 0
    std::optional<double> level;             // 0..1, instead of amplitude
    std::optional<double> phase;             // degrees
    std::optional<double> duty;              // percent
    std::int32_t seed = 1;
    std::optional<double> depth;             // modulate: tremolo depth, percent
    bool ring = false;                       // modulate: ring modulation
};

// An effect of the Effects menu's dialogs, by its batch tool name.
int runDialogEffect(const std::string& name, const std::string& in, const std::string& out,
                    const FrameSelection& selection, const EffectOptions& options,
                    TerminalMessageBoxes& messages);

// A new document in the standard format at formatIndex, seconds long, filled with the
// waveform of options, written to out.
int runGenerate(const std::string& out, int formatIndex, double seconds,
                const EffectOptions& options, TerminalMessageBoxes& messages);

// The whole file converted to the standard format at formatIndex of the format list.
int runConvert(const std::string& in, const std::string& out, int formatIndex,
               TerminalMessageBoxes& messages);

// Silence of frames frames, or of milliseconds as the dialog takes a typed length, at start.
struct SilenceLength {
    std::optional<std::int32_t> frames;
    std::optional<double> milliseconds;
};
int runInsertSilence(const std::string& in, const std::string& out, std::int32_t start,
                     const SilenceLength& length, TerminalMessageBoxes& messages);

}  // namespace tessarune
