#include "ui/waveform_properties_dialog.h"

#include <algorithm>
#include <new>
#include <string>

#include "document/command_ids.h"
#include "document/document_table.h"
#include "document/messages.h"
#include "editing/tag_edits.h"
#include "platform/commands.h"
#include "platform/message_boxes.h"
#include "program/edit_reports.h"
#include "program/waveform_properties.h"

namespace tessarune {

namespace {

using namespace waveform_properties_dialog;

constexpr DialogId self = dialog::waveformProperties;

Controls& box() { return dialogs().controlsOf(self); }

ControlId tagBox(std::size_t index) { return firstTagBox + static_cast<ControlId>(index); }

// Each box's text as loaded: a box left alone keeps the file's bytes, even those its text
// cannot show as they are.
InfoTags loadedTexts;
InfoTags fileTags;

InfoTags boxTexts() {
    InfoTags texts;
    for (std::size_t k = 0; k < infoTagCount; ++k) {
        texts[k] = box().text(tagBox(k));
    }
    return texts;
}

void loadTags() {
    ReadInfoTags read;
    try {
        read = readInfoTags(documentTable.currentDocument->keptChunks);
    } catch (const std::bad_alloc&) {
        read.damaged = true;
    }
    fileTags = read.tags;
    for (std::size_t k = 0; k < infoTagCount; ++k) {
        box().setText(tagBox(k), read.tags[k]);
        box().setEnabled(tagBox(k), !read.damaged);
    }
    loadedTexts = boxTexts();
    box().setText(tagNote, read.damaged ? messages::damagedTags : std::string_view());
}

void load() {
    box().clearItems(propertiesList);
    for (const std::string& line : measuredProperties()) {
        box().addItem(propertiesList, line);
    }
    loadTags();
}

// The file's own text where the box was left alone, the box's where it was changed.
InfoTags chosenTags() {
    InfoTags tags = boxTexts();
    for (std::size_t k = 0; k < infoTagCount; ++k) {
        if (tags[k] == loadedTexts[k]) {
            tags[k] = fileTags[k];
        }
    }
    return tags;
}

bool canAccept() {
    const InfoTags tags = boxTexts();
    const bool fits = std::all_of(tags.begin(), tags.end(), [](const std::string& text) {
        return text.size() <= maxInfoTagBytes;
    });
    if (!fits) {
        showWarning(messages::tagTooLong, messages::waveformPropertiesCaption);
    }
    return fits;
}

void accept() {
    const InfoTags tags = chosenTags();
    if (tags == fileTags) {
        return;
    }
    const EditOutcome outcome = editTags(documentTable.currentIndex, tags);
    if (reportEdit(outcome) && outcome == EditOutcome::done) {
        // The title shows the document modified.
        postCommand(command::refreshAll);
    }
}

}  // namespace

void waveformPropertiesDialogProcedure(const DialogMessage& message) {
    // Looking changes nothing: the window is redrawn only when a tag changed.
    handleDialogMessage({.id = self,
                         .load = load,
                         .accept = accept,
                         .canAccept = canAccept,
                         .refreshWhenClosed = false},
                        message);
}

}  // namespace tessarune
