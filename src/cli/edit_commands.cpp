#include "cli/edit_commands.h"

#include <algorithm>
#include <iostream>
#include <limits>

#include "core/chosen_path.h"
#include "core/command_dispatcher.h"
#include "core/command_ids.h"
#include "core/document_files.h"
#include "core/document_lifecycle.h"
#include "core/document_table.h"
#include "editing/edit_operation.h"
#include "editing/format_conversion.h"
#include "platform/mul_div.h"

namespace tessarune {

namespace {

constexpr int exitDone = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

// Opens path as the Open command does and makes it current; false (reported) when it
// cannot be.
bool openFile(const std::string& path, TerminalMessageBoxes& messages) {
    messages.setSubject(path);
    if (!storeChosenPath(path)) {
        return false;
    }
    const int before = messages.shownCount();
    openDocument();
    return documentTable.documentCount > 0 && messages.shownCount() == before;
}

int usageError(const std::string& message) {
    std::cerr << "tessarune-cli: " << message << '\n';
    return exitUsage;
}

// Sets the current document's selection from typed frames, as the editor holds it in
// bytes; false when it reaches outside the document.
bool selectFrames(const FrameSelection& selection) {
    AudioDocument& document = *documentTable.currentDocument;
    const std::int64_t frames = document.frameCount;
    const std::int64_t count = selection.count.value_or(0);
    if (selection.start < 0 || count < 0 || selection.start + count > frames) {
        return false;
    }
    const std::int32_t ba = documentTable.currentHeader->blockAlign;
    document.selStart = static_cast<std::int32_t>(selection.start * ba);
    document.selLength = static_cast<std::int32_t>(count * ba);
    document.selEnd = count == 0 ? document.selStart : document.selStart + document.selLength - ba;
    return true;
}

std::string outsideMessage(const std::string& path) {
    return "the selection reaches outside " + path + " (" +
           std::to_string(documentTable.currentDocument->frameCount) + " frames)";
}

// Runs the command as the menu does; false when it was refused with a message.
bool runCommand(CommandWord command, TerminalMessageBoxes& messages) {
    const int before = messages.shownCount();
    dispatchCommand(command);
    return messages.shownCount() == before;
}

int saveAs(const std::string& out, TerminalMessageBoxes& messages) {
    messages.setSubject(out);
    copyPath(documentTable.currentDocument->path, out);
    return writeWavFile() ? exitDone : exitFailed;
}

struct NamedCommand {
    const char* name;
    CommandWord command;
};

constexpr NamedCommand quickEffects[] = {
    {"mute", 129},           {"quick-fade-in", 130},     {"quick-fade-out", 131},
    {"fix-distortion", 132}, {"invert", 133},            {"pan-left-to-right", 134},
    {"pan-right-to-left", 135}, {"reverse", 136},        {"swap-channels", 137},
};

}  // namespace

bool isQuickEffectName(const std::string& name) {
    for (const NamedCommand& effect : quickEffects) {
        if (name == effect.name) {
            return true;
        }
    }
    return false;
}

int runQuickEffectCommand(const std::string& name, const std::string& in, const std::string& out,
                          const FrameSelection& selection, TerminalMessageBoxes& messages) {
    CommandWord command = 0;
    for (const NamedCommand& effect : quickEffects) {
        if (name == effect.name) {
            command = effect.command;
        }
    }
    if (!openFile(in, messages)) {
        return exitFailed;
    }
    if (!selectFrames(selection)) {
        return usageError(outsideMessage(in));
    }
    if (!runCommand(command, messages)) {
        return exitFailed;
    }
    return saveAs(out, messages);
}

int runConvert(const std::string& in, const std::string& out, int formatIndex,
               TerminalMessageBoxes& messages) {
    if (!openFile(in, messages)) {
        return exitFailed;
    }
    if (!convertToListedFormat(formatIndex)) {
        return exitFailed;
    }
    return saveAs(out, messages);
}

int runEdit(EditKind kind, const std::string& in, const std::string& out,
            const FrameSelection& selection, TerminalMessageBoxes& messages) {
    if (!openFile(in, messages)) {
        return exitFailed;
    }
    if (!selectFrames(selection)) {
        return usageError(outsideMessage(in));
    }
    const CommandWord command =
        kind == EditKind::remove ? command::deleteSelection : command::cropToSelection;
    if (!runCommand(command, messages)) {
        return exitFailed;
    }
    return saveAs(out, messages);
}

int runPaste(PasteKind kind, const std::string& destination, const std::string& source,
             const std::string& out, const FrameSelection& sourceSelection,
             const FrameSelection& destinationSelection, TerminalMessageBoxes& messages) {
    if (!openFile(source, messages)) {
        return exitFailed;
    }
    if (!selectFrames(sourceSelection)) {
        return usageError(outsideMessage(source));
    }
    if (!runCommand(command::copy, messages)) {
        return exitFailed;
    }
    if (!openFile(destination, messages)) {
        return exitFailed;
    }
    if (!selectFrames(destinationSelection)) {
        return usageError(outsideMessage(destination));
    }
    const CommandWord command = kind == PasteKind::insert ? command::paste
                                : kind == PasteKind::mix  ? command::pasteMix
                                                          : command::pasteSubtract;
    if (!runCommand(command, messages)) {
        return exitFailed;
    }
    return saveAs(out, messages);
}

int runInsertSilence(const std::string& in, const std::string& out, std::int64_t start,
                     const SilenceLength& length, TerminalMessageBoxes& messages) {
    if (!openFile(in, messages)) {
        return exitFailed;
    }
    AudioDocument& document = *documentTable.currentDocument;
    const WavHeader& header = *documentTable.currentHeader;
    if (!selectFrames(FrameSelection{start, 0})) {
        return usageError(outsideMessage(in));
    }
    ParameterBlock silenceParams{};
    if (length.milliseconds) {
        // As the dialog's typed length: whole milliseconds, rounded to bytes with mulDiv.
        const std::int64_t typed = std::max<std::int64_t>(0, *length.milliseconds);
        if (typed > std::numeric_limits<std::int32_t>::max()) {
            return usageError("the silence is too long");
        }
        const std::int32_t bytes =
            mulDiv(static_cast<std::int32_t>(typed), static_cast<std::int32_t>(header.byteRate), 1000);
        if (bytes < 0) {
            return usageError("the silence is too long");
        }
        document.selLength = bytes;
        document.selEnd = bytes == 0 ? document.selStart : document.selStart + bytes - header.blockAlign;
        silenceParams[0] = 1;
    } else {
        const std::int64_t frames = length.frames.value_or(0);
        if (frames < 0 || frames * header.blockAlign > std::numeric_limits<std::int32_t>::max()) {
            return usageError("the silence is too long");
        }
        document.selLength = static_cast<std::int32_t>(frames * header.blockAlign);
        document.selEnd = frames == 0 ? document.selStart
                                      : document.selStart + document.selLength - header.blockAlign;
    }
    const int before = messages.shownCount();
    insertSilenceAtSelection(documentTable.currentIndex, silenceParams);
    if (messages.shownCount() != before) {
        return exitFailed;
    }
    return saveAs(out, messages);
}

}  // namespace tessarune
