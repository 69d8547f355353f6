// tessarune-cli edit, paste and effect: the editor's commands run on files, exactly as the
// menu runs them on the current document, then the result saved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/terminal_platform.h"

namespace tessarune {

// Frames as typed: a count of none or 0 is a lone cursor at start.
struct FrameSelection {
    std::int64_t start = 0;
    std::optional<std::int64_t> count;
};

enum class EditKind { remove, crop };
enum class PasteKind { insert, mix, subtract };

// Each returns the process exit code: 0 done, 1 a file problem or a refused operation
// (its message on stderr, nothing written), 2 bad usage.
int runEdit(EditKind kind, const std::string& in, const std::string& out,
            const FrameSelection& selection, TerminalMessageBoxes& messages);
int runPaste(PasteKind kind, const std::string& destination, const std::string& source,
             const std::string& out, const FrameSelection& sourceSelection,
             const FrameSelection& destinationSelection, TerminalMessageBoxes& messages);

// A quick effect by its command name (mute, quick-fade-in, ... swap-channels) on the
// selection, or on the whole document when nothing is selected. False for another name.
bool isQuickEffectName(const std::string& name);
int runQuickEffectCommand(const std::string& name, const std::string& in, const std::string& out,
                          const FrameSelection& selection, TerminalMessageBoxes& messages);

// The whole file converted to the standard format at formatIndex of the format list.
int runConvert(const std::string& in, const std::string& out, int formatIndex,
               TerminalMessageBoxes& messages);

// Silence of frames frames, or of milliseconds as typed into the dialog, at start.
struct SilenceLength {
    std::optional<std::int64_t> frames;
    std::optional<std::int64_t> milliseconds;
};
int runInsertSilence(const std::string& in, const std::string& out, std::int64_t start,
                     const SilenceLength& length, TerminalMessageBoxes& messages);

}  // namespace tessarune
