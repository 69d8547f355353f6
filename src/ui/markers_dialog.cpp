/*
 * Lists the current document's markers and turns the dialog's buttons into marker edits. The list
 * control holds only text, so listedIds runs parallel to it and leads from a chosen entry back to
 * a marker id; fillList rebuilds both together, and chosenMarker relies on their matching.
 * Renaming and deleting refill the list afterwards, so order, positions and the label box follow
 * the edited document. A marker picked in the waveform's context menu arrives through the shared
 * markerAtPointer.
 */
#include "ui/markers_dialog.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "document/document_table.h"
#include "editing/marker_edits.h"
#include "program/edit_reports.h"
#include "program/marker_commands.h"
#include "view/marker_view.h"
#include "view/positions.h"

namespace tessarune {

namespace {

using namespace markers_dialog;

constexpr DialogId self = dialog::markers;

// The ids of the list's entries, in its order.
std::vector<std::uint32_t> listedIds;

Controls& box() { return dialogs().controlsOf(self); }

const std::vector<CueMarker>& markers() { return documentTable.currentDocument->markers; }

// Null when nothing is chosen or the id no longer belongs to a marker. The pointer leads into the
// document's own markers, so it should not be used after an edit.
const CueMarker* chosenMarker() {
    const int entry = box().currentItem(markerList);
    if (entry < 0 || entry >= static_cast<int>(listedIds.size())) {
        return nullptr;
    }
    return findMarker(markers(), listedIds[static_cast<std::size_t>(entry)]);
}

void showChosenLabel() {
    const CueMarker* marker = chosenMarker();
    box().setText(labelBox, marker != nullptr ? marker->label : std::string());
}

// Fills the list in time order and chooses the entry of id, or the first.
void fillList(std::optional<std::uint32_t> chosen) {
    // Sorting pointers leaves the document's own order alone; the stable sort keeps that order for
    // markers on the same frame.
    std::vector<const CueMarker*> ordered;
    for (const CueMarker& marker : markers()) {
        ordered.push_back(&marker);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const CueMarker* a, const CueMarker* b) { return a->frame < b->frame; });
    box().clearItems(markerList);
    listedIds.clear();
    // Stays -1 for an empty list, so that nothing is selected below.
    int chosenEntry = ordered.empty() ? -1 : 0;
    const std::int32_t ba = documentTable.currentHeader->blockAlign;
    for (const CueMarker* marker : ordered) {
        if (chosen && marker->id == *chosen) {
            // The id has not been appended yet, so the size is the index this entry is about to
            // get.
            chosenEntry = static_cast<int>(listedIds.size());
        }
        listedIds.push_back(marker->id);
        // Computed in 64 bits because the product can exceed an int32: frame 600,000,000 at 4
        // bytes a frame is 2,400,000,000. The result is then capped at the document's data size,
        // which fits.
        const std::int64_t bytes = std::int64_t{marker->frame} * ba;
        const std::string position = unitText(static_cast<std::int32_t>(
            std::min<std::int64_t>(bytes, documentTable.currentDocument->dataBytes)));
        box().addItem(markerList, position + "  " + marker->label);
    }
    if (chosenEntry >= 0) {
        box().selectItem(markerList, chosenEntry);
    }
    showChosenLabel();
}

void load() {
    fillList(markerAtPointer);
    // Opened from a marker's context menu to rename it.
    if (markerAtPointer) {
        box().setFocus(labelBox);
    }
    // Used once: the next opening from the menu starts at the first entry again.
    markerAtPointer.reset();
}

void rename() {
    if (const CueMarker* marker = chosenMarker()) {
        // Copied before the edit, because marker points into the vector that the edit may change.
        const std::uint32_t id = marker->id;
        reportEdit(renameMarker(documentTable.currentIndex, id, box().text(labelBox)));
        fillList(id);
    }
}

// The entry that took the deleted one's place is chosen next.
void remove() {
    if (const CueMarker* marker = chosenMarker()) {
        const int entry = box().currentItem(markerList);
        reportEdit(deleteMarker(documentTable.currentIndex, marker->id));
        fillList(std::nullopt);
        // Of three entries, deleting the last (2) leaves two and gives min(2, 1) = 1; deleting the
        // only one gives min(0, -1) = -1, and nothing is selected.
        const int next = std::min(entry, static_cast<int>(listedIds.size()) - 1);
        if (next >= 0) {
            box().selectItem(markerList, next);
            showChosenLabel();
        }
    }
}

void goTo() {
    if (const CueMarker* marker = chosenMarker()) {
        putCursorAtFrame(marker->frame);
        dialogs().postClose(self);
    }
}

void control(CommandWord command) {
    const ControlId id = commandIdOf(command);
    const std::uint16_t code = notificationOf(command);
    if (id == markerList) {
        if (code == notification::selectionChanged) {
            showChosenLabel();
        }
        // The list's other notifications end here and never reach the button handling.
        return;
    }
    if (code != notification::clicked) {
        return;
    }
    switch (id) {
        case renameButton:
            rename();
            break;
        case deleteButton:
            remove();
            break;
        case goToButton:
            goTo();
            break;
        default:
            break;
    }
}

}  // namespace

void markersDialogProcedure(const DialogMessage& message) {
    // No accept handler is given: each edit takes effect at its click, and closing has nothing
    // left to apply.
    handleDialogMessage({.id = self, .load = load, .control = control}, message);
}

}  // namespace tessarune
