/*
 * Keeps a list of WAV paths in step with a list box, packs them into an SRF container and reads
 * such a container back. Row i of the box stands for batchList.paths[i], so each change is made to
 * both. Changes by adding or removing set listModified, and loading another container or closing
 * the dialog first asks whether to save while it is set. No accept hook is given: writing happens
 * in save().
 */
#include "ui/batch_assemble_dialog.h"

#include <algorithm>
#include <optional>

#include "document/chosen_path.h"
#include "document/document_table.h"
#include "document/messages.h"
#include "document/text_buffer.h"
#include "formats/srf_container.h"
#include "platform/message_boxes.h"
#include "program/srf_batches.h"

namespace tessarune {

BatchList batchList;

namespace {

using namespace batch_assemble_dialog;

constexpr DialogId self = dialog::batchAssemble;

Controls& box() {
    return dialogs().controlsOf(self);
}

// Both results come from a null-terminated string, which lets askToSave pass data() to a "%s".
std::string_view bareName(const std::string& path) {
    const char* name = fileNameOfPath(path.c_str());
    return name != nullptr ? name : "";
}

void load() {
    box().clearItems(fileList);
    box().setChecked(includeHeights, true);
    batchList = {};
    // Reserved after the reset, since assigning a fresh BatchList replaces the vector.
    batchList.paths.reserve(maxBatchEntries);
}

void selectionChanged() {
    // No selection comes back as a negative index and becomes 0, so that add() has a valid place
    // to insert even in an empty list.
    batchList.currentEntry = std::max(box().currentItem(fileList), 0);
}

// Every chosen file goes to the current entry, so files chosen together end up in reverse.
void add() {
    if (batchList.pathCount() >= maxBatchEntries) {
        return;
    }
    FileChooserRequest request;
    request.title = "Add WAV Files";
    request.filters = wavFileFilters;
    request.defaultExtension = "wav";
    request.multiSelect = true;
    const std::vector<std::string> chosen = fileChoosers().chooseOpen(request);
    if (chosen.empty()) {
        return;
    }
    // The place stays fixed through the loop: with current entry 2, choosing a and then b leaves b
    // at 2, a at 3 and the former entry 2 at 4. Since currentEntry does not move, it matches the
    // row selected last.
    const int at = batchList.currentEntry;
    for (const std::string& path : chosen) {
        if (batchList.pathCount() >= maxBatchEntries) {
            showWarning(messages::srfListFull, messages::batchAssemble);
            break;
        }
        batchList.paths.insert(batchList.paths.begin() + at, path);
        box().insertItem(fileList, at, bareName(path));
        box().selectItem(fileList, at);
    }
    // Reached after the break too, because the files that fitted before the list was full stay in
    // it.
    batchList.listModified = true;
}

void remove() {
    BatchList& list = batchList;
    if (list.pathCount() == 0) {
        return;
    }
    // Brings an index at or past the end back to the last entry, so that the erase below is valid.
    if (list.currentEntry + 1 >= list.pathCount()) {
        list.currentEntry = list.pathCount() - 1;
    }
    list.paths.erase(list.paths.begin() + list.currentEntry);
    box().removeItem(fileList, list.currentEntry);
    // Removing entry 2 of 3 leaves two paths, and min(2, 1) selects the new last one. After the
    // last path goes, min gives -1 and max makes it 0.
    list.currentEntry = std::max(std::min(list.currentEntry, list.pathCount() - 1), 0);
    box().selectItem(fileList, list.currentEntry);
    list.listModified = true;
}

// Writes the list into a container the user names. The list counts as saved only once the
// container is written, so a cancelled or failed save still asks again at closing.
void save() {
    if (batchList.pathCount() == 0) {
        // An emptied list has nothing to write, so it no longer causes a question at closing.
        batchList.listModified = false;
        return;
    }
    if (!chooseSaveFile(batchList.srfPath, "Save SRF File", srfFileFilters, "srf", true)) {
        return;
    }
    // Taken over before packing, so after a failed save the next question names this path.
    batchList.srfPath = chosenPath.data();
    if (packSrf(batchList.srfPath.c_str(), batchList.paths, box().isChecked(includeHeights))
            .written) {
        batchList.listModified = false;
    }
}

// Returns no result: the callers go on whatever the answer, and also when the save is cancelled or
// fails.
void askToSave() {
    if (!batchList.listModified) {
        return;
    }
    const std::string_view text = formatText("The file \"%s\" was not saved.  Save now?",
                                             bareName(batchList.srfPath).data());
    if (messageBoxes().ask(text, messages::confirmSave) == Answer::yes) {
        save();
    }
}

// The container keeps bare names only; they are looked for beside it.
void loadContainer() {
    askToSave();
    if (!chooseOpenFile("Load SRF File", srfFileFilters, "srf")) {
        return;
    }
    // Read after askToSave, which may itself have put a path into chosenPath through save().
    const std::string path = chosenPath.data();
    const std::optional<SrfDirectory> directory = loadSrfDirectory(path.c_str());
    // Up to here neither the list nor the box has been touched, so a cancelled choice or an
    // unreadable directory leaves both as they were.
    if (!directory) {
        return;
    }
    const std::string folder = directoryOfPath(path);
    batchList.srfPath = path;
    batchList.paths.clear();
    batchList.currentEntry = 0;
    box().setChecked(includeHeights, directory->header.includeHeights != 0);
    box().clearItems(fileList);
    for (const SrfEntry& entry : directory->entries) {
        const std::optional<std::string_view> name = plainFileName(entry);
        // An entry without a plain file name gets an empty path instead of being skipped;
        // otherwise later paths would no longer line up with their rows.
        batchList.paths.push_back(name ? folder + "/" + std::string(*name) : std::string());
        box().addItem(fileList, storedName(entry));
    }
    batchList.listModified = false;
}

void control(CommandWord command) {
    const ControlId id = commandIdOf(command);
    const std::uint16_t code = notificationOf(command);
    // The list box is dealt with first because it reports a changed selection, which the test for
    // clicks below would drop.
    if (id == fileList) {
        if (code == notification::selectionChanged) {
            selectionChanged();
        }
        return;
    }
    if (code != notification::clicked) {
        return;
    }
    switch (id) {
        case addButton:
            add();
            break;
        case removeButton:
            remove();
            break;
        case loadButton:
            loadContainer();
            break;
        case saveButton:
            save();
            break;
        // A click on includeHeights ends here: the check box is read when the container is saved.
        default:
            break;
    }
}

void closing() {
    // Must come before the reset, since saving needs the paths, and while the check box can still
    // be read.
    askToSave();
    batchList = {};
}

}  // namespace

void batchAssembleDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({.id = self, .load = load, .control = control, .closing = closing},
                        message);
}

}  // namespace tessarune
