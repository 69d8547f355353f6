// Markers as the user works with them: added at the cursor, renamed and deleted from the
// Markers list or a marker's context menu, visited with Ctrl+Right and Ctrl+Left, dragged,
// undone and redone, drawn, and saved into the file's cue and adtl chunks.
#include <gtest/gtest.h>

#include <functional>

#include "editing/undo_journal.h"
#include "formats/cue_markers.h"
#include "support/image_canvas.h"
#include "ui/dialog_test.h"
#include "ui/main_window_procedure.h"
#include "ui/markers_dialog.h"
#include "view/marker_view.h"
#include "view/mouse_selection.h"
#include "view/waveform_drawing.h"

namespace tessarune {
namespace {

using namespace markers_dialog;

// Frame and label of each marker, in the document's order.
using Shown = std::vector<std::pair<std::int32_t, std::string>>;

// Reads the list as the document stores it and does not sort, so comparing it with a Shown literal
// also checks that markers are kept in order of frame.
Shown markersShown() {
    Shown shown;
    for (const CueMarker& marker : documentTable.currentDocument->markers) {
        shown.emplace_back(marker.frame, marker.label);
    }
    return shown;
}

// Opens a small sound and gives the tests short ways to add a marker and reach the Markers list.
// One byte a frame makes byte offsets and frame numbers the same here, which is why selStart can
// be compared with a frame directly.
class Markers : public testing::DialogTest {
  protected:
    // 200 frames of 8-bit mono, rising.
    void openRamp() {
        // Values 0 to 199 fit in a byte without wrapping.
        testing::Bytes samples(200);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<std::uint8_t>(i);
        }
        openWav("ramp.wav", 1, 8, 11025, samples);
    }
    // The command marks the cursor's place, so an empty selection is put there first. The cursor
    // stays where the marker was added; a test that needs it elsewhere has to select again.
    void addAt(std::int32_t frame) {
        selectFrames(frame, 0);
        run(command::addMarker);
    }
    testing::HeadlessDialog& list() { return platform.dialog(dialog::markers); }
    // The client column of the frame in the waveform area.
    static int columnOf(std::int32_t frame) {
        // The mouse calls and the canvas take client columns, so 4 is added to the column within
        // the waveform area.
        return static_cast<int>(waveformColumnOf(current(), frame)) + 4;
    }
    static constexpr int waveY = 100;
};

// The steps build on one another: each starts from the markers the one before it left, so their
// order cannot change.
TEST_F(Markers, EachChangeIsAnEditThatUndoAndRedoTakeBackAndRepeat) {
    openRamp();
    struct Step {
        const char* name;
        std::function<void()> act;
        Shown after;
    };
    // Labels are numbered by order of adding, the list by time: the marker added second, at frame
    // 10, comes first yet is called Marker 2.
    const Step steps[] = {
        {"added at the cursor", [this] { addAt(50); }, {{50, "Marker 1"}}},
        {"a second before it, in time order", [this] { addAt(10); },
         {{10, "Marker 2"}, {50, "Marker 1"}}},
        {"renamed in the list",
         [this] {
             // Entry 1 is the marker at frame 50, since the list runs in time order.
             run(command::markers);
             list().choose(markerList, 1);
             list().type(labelBox, "Chorus");
             press(dialog::markers, renameButton);
             press(dialog::markers, cancelButton);
         },
         {{10, "Marker 2"}, {50, "Chorus"}}},
        {"deleted in the list",
         [this] {
             // Entry 0 is now the marker at frame 10.
             run(command::markers);
             list().choose(markerList, 0);
             press(dialog::markers, deleteButton);
             press(dialog::markers, cancelButton);
         },
         {{50, "Chorus"}}},
    };
    // Starts empty, as undoing the first addition must leave no marker.
    Shown before;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(markersShown(), step.after);
        EXPECT_TRUE(current().modified);
        run(command::undo);
        EXPECT_EQ(markersShown(), before);
        // Besides checking redo, this puts the step's result back for the next step to work on.
        run(command::redo);
        EXPECT_EQ(markersShown(), step.after);
        before = step.after;
    }
    // Undone back to the file, the document is as it was opened.
    for (int i = 0; i < 4; ++i) {
        // Four steps were each left redone, so four undos lead back to the opened file and clear
        // its modified state too.
        run(command::undo);
    }
    EXPECT_TRUE(current().markers.empty());
    EXPECT_FALSE(current().modified);
}

TEST_F(Markers, TheListShowsPositionsAndLabelsAndGoToPutsTheCursorThere) {
    openRamp();
    // Added in reverse order of time, so the entries and the numbers in the labels run opposite
    // ways.
    addAt(120);
    addAt(30);
    run(command::markers);
    EXPECT_EQ(list().controlRegistry[markerList].items,
              (std::vector<std::string>{"30  Marker 2", "120  Marker 1"}));
    // Nothing has been chosen yet: the dialog opens with the first entry's label in the box.
    EXPECT_EQ(list().text(labelBox), "Marker 2");
    list().choose(markerList, 1);
    EXPECT_EQ(list().text(labelBox), "Marker 1");
    // Go To also closes the dialog, unlike Rename and Delete, after which the tests press Cancel.
    press(dialog::markers, goToButton);
    EXPECT_FALSE(platform.isShown(dialog::markers));
    EXPECT_EQ(current().selStart, 120);
    EXPECT_EQ(current().selLength, 0);
}

// As the position boxes show them: 30 frames of 11025 Hz are 2.7 ms.
TEST_F(Markers, TheListShowsPositionsInTheDisplayUnit) {
    struct Case {
        DisplayUnit unit;
        const char* entry;
    };
    // At one byte a frame, samples and bytes read alike. 30 / 11025 s is 0.00272 s, rounded to 3
    // ms in both time forms.
    const Case cases[] = {{DisplayUnit::samples, "30  Marker 1"},
                          {DisplayUnit::bytes, "30  Marker 1"},
                          {DisplayUnit::milliseconds, "3  Marker 1"},
                          {DisplayUnit::time, "0:00:00.003  Marker 1"}};
    openRamp();
    addAt(30);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.unit));
        displayUnit = c.unit;
        run(command::markers);
        EXPECT_EQ(list().controlRegistry[markerList].items, std::vector<std::string>{c.entry});
        // Closed and opened again for the next unit, as the entries are checked after a fresh
        // opening.
        press(dialog::markers, cancelButton);
    }
}

TEST_F(Markers, NextAndPreviousMoveTheCursorFromMarkerToMarker) {
    openRamp();
    addAt(150);
    addAt(40);
    addAt(90);
    // Between the markers at 40 and 90, so the first move shows that the nearest one in time is
    // taken, not the one added next.
    selectFrames(60, 0);
    const struct {
        CommandWord command;
        std::int32_t cursor;
    } moves[] = {
        {command::nextMarker, 90},      {command::nextMarker, 150},
        {command::nextMarker, 150},     // none after the last: the cursor stays
        {command::previousMarker, 90},  {command::previousMarker, 40},
        {command::previousMarker, 40},
    };
    // Each move starts where the last one ended. From 150, going back gives 90: a cursor standing
    // on a marker passes over that marker.
    for (const auto& move : moves) {
        run(move.command);
        EXPECT_EQ(current().selStart, move.cursor);
        EXPECT_EQ(current().selLength, 0);
    }
}

TEST_F(Markers, AMarkersContextMenuRenamesOrDeletesIt) {
    openRamp();
    addAt(20);
    addAt(100);
    // Away from every marker there is no menu.
    mainWindowContextMenu(columnOf(60), waveY);
    EXPECT_TRUE(platform.popups.empty());
    // Two columns beside the line still counts as on the marker.
    mainWindowContextMenu(columnOf(100) + 2, waveY);
    ASSERT_EQ(platform.popups.size(), 1u);
    EXPECT_EQ(platform.popups[0].commands,
              (std::vector<CommandWord>{command::renameMarker, command::deleteMarker}));
    // Renaming opens the Markers list with the clicked marker chosen, entry 1 at frame 100, and
    // the label box ready for typing.
    run(command::renameMarker);
    ASSERT_TRUE(platform.isShown(dialog::markers));
    EXPECT_EQ(list().currentItem(markerList), 1);
    EXPECT_EQ(list().focus, labelBox);
    list().type(labelBox, "Bridge");
    press(dialog::markers, renameButton);
    press(dialog::markers, cancelButton);
    EXPECT_EQ(markersShown(), (Shown{{20, "Marker 1"}, {100, "Bridge"}}));

    // The menu is opened on the other marker this time, so deletion must follow the latest click
    // and not the marker renamed before.
    mainWindowContextMenu(columnOf(20), waveY);
    run(command::deleteMarker);
    EXPECT_EQ(markersShown(), (Shown{{100, "Bridge"}}));
}

TEST_F(Markers, AMarkerDraggedMovesAndTheSelectionStays) {
    openRamp();
    addAt(50);
    // Adding left the cursor on frame 50; moved to 0, it would show a drag that wrongly changed
    // the selection.
    selectFrames(0, 0);
    // One column off the line is close enough to take hold of the marker.
    mainWindowButtonDown(columnOf(50) - 1, waveY, false);
    platform.pump();
    mouseMoved(columnOf(70), waveY);
    platform.pump();
    EXPECT_EQ(current().markers[0].frame, 50);  // moved only when let go
    // Let go at 80 after the last move was seen at 70: the release decides the frame.
    mouseButtonUp(columnOf(80), waveY);
    platform.pump();
    EXPECT_EQ(markersShown(), (Shown{{80, "Marker 1"}}));
    EXPECT_EQ(current().selStart, 0);
    EXPECT_EQ(current().selLength, 0);
    // The whole drag is one edit, so a single undo brings the marker back to 50.
    run(command::undo);
    EXPECT_EQ(markersShown(), (Shown{{50, "Marker 1"}}));
    // Let go where it was taken, nothing is done.
    const std::int32_t serial = undoJournal.serialCounter;
    mainWindowButtonDown(columnOf(50), waveY, false);
    mouseButtonUp(columnOf(50), waveY);
    platform.pump();
    // A move from 50 to 50 would leave the same markers, so the journal's counter is compared
    // instead.
    EXPECT_EQ(undoJournal.serialCounter, serial);
}

TEST_F(Markers, AreDrawnAsALineWithTheirLabelAndATickInTheOverview) {
    openRamp();
    addAt(100);
    selectFrames(10, 0);  // the cursor elsewhere: on its column it would invert the line
    run(command::refreshAll);
    const int x = columnOf(100);
    const std::vector<int> rows = platform.canvas.rowsOf(x, markerColour);
    // At least, not exactly: the column may hold marker-coloured rows beyond the waveform's own
    // height.
    EXPECT_GE(rows.size(), static_cast<std::size_t>(waveHeight));
    const bool labelled = std::any_of(
        platform.canvas.texts.begin(), platform.canvas.texts.end(), [&](const auto& text) {
            return text.text == "Marker 1" && text.x == x + 2 && text.colour == markerColour;
        });
    EXPECT_TRUE(labelled);
    const int stripTop = platform.client.height - 128;
    // An empty range at frame 100 gives the tick's column, moved by the same 4 columns as in
    // columnOf.
    const int tick = overviewColumns(current(), 100, 100).first + 4;
    EXPECT_EQ(platform.canvas.pixel(tick, stripTop + 1), markerColour);
}

TEST_F(Markers, SavedTheyReadBackFromTheFile) {
    openRamp();
    addAt(5);
    addAt(150);
    run(command::markers);
    list().choose(markerList, 0);
    list().type(labelBox, "Start here");
    press(dialog::markers, renameButton);
    press(dialog::markers, cancelButton);
    // A copy, because the document it comes from is closed before the comparison.
    const std::vector<CueMarker> saved = current().markers;
    run(command::save);
    EXPECT_FALSE(current().modified);
    // Closed first, so that opening the path has to read the markers from the file.
    run(command::close);
    openPath(directory.file("ramp.wav"));
    EXPECT_EQ(current().markers, saved);
    EXPECT_EQ(markersShown(), (Shown{{5, "Start here"}, {150, "Marker 2"}}));
}

}  // namespace
}  // namespace tessarune
