/*
 * Drives the main window on a fake platform through layout, closing, opening files, keys and the
 * level meter. The fixture starts the program and pumps its posted commands; a test then sets what
 * the platform reports, such as the client size or the user's answers, calls a window handler or
 * runs a command, and reads back globals, messages and pixels. The accelerator and menu tests need
 * no running program: they call the lookup functions directly, and the menu test compares the keys
 * shown in the menu tables with what acceleratorCommand() gives.
 */
#include "ui/main_window_procedure.h"

#include <gtest/gtest.h>

#include "document/command_ids.h"
#include "document/dialog_windows.h"
#include "support/app_test.h"
#include "ui/accelerators.h"
#include "ui/dialog_table.h"
#include "ui/menu_table.h"
#include "ui/start_up.h"
#include "view/level_meter.h"
#include "view/waveform_drawing.h"

namespace tessarune {
namespace {

using testing::question;

class MainWindowProcedure : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(startProgram({}));
        platform.pump();
    }

    // Needs an open document with frames in it. Deleting a little from its start is enough to make
    // closing ask about it.
    void modifyCurrent() {
        selectFrames(0, 1);
        run(command::deleteSelection);
    }
};

TEST_F(MainWindowProcedure, StartsWithItsControlsLaidOutAndTheDialogsHidden) {
    // Fatal on a mismatch, because front() and back() below are undefined on an empty list.
    ASSERT_EQ(platform.windowControls.size(), 13u);
    EXPECT_EQ(platform.windowControls.front().id, command::play);
    EXPECT_EQ(platform.windowControls.back().id, control::scrollbar);
    EXPECT_TRUE(platform.windowShown);
    EXPECT_EQ(platform.controlRegistry[control::unitsCombo].items,
              (std::vector<std::string>{"Samples", "Bytes", "Milliseconds", "Time (h:mm:ss.mmm)"}));
    EXPECT_EQ(platform.currentItem(control::unitsCombo), 0);
    EXPECT_EQ(platform.currentItem(control::magnificationCombo), 3);
    EXPECT_EQ(waveHeight, 480 - 16 - 84 - 128);  // below the toolbar, the boxes and the ruler
    // The wave starts at 84 and is 480 - 16 - 84 - 128 = 252 high, so the scrollbar right under it
    // is at 84 + 252 = 336. Its 16 rows and the 128 below them end at 480.
    EXPECT_EQ(platform.geometry(control::scrollbar), (Rect{0, 336, 640, 16}));
    EXPECT_FALSE(platform.isShown(dialog::displayUnits));
    EXPECT_EQ(platform.title, "Tessarune");
}

TEST_F(MainWindowProcedure, EveryResizeButMinimisingLaysOutAndRefreshesOnce) {
    platform.client = {1280, 1000};
    // Dropping what is already queued lets the comparison below prove that the resize posts
    // exactly one refresh.
    platform.posted.clear();
    mainWindowSized(SizeChange::maximised);
    EXPECT_EQ(waveHeight, 1000 - 16 - 84 - 128);
    EXPECT_EQ(platform.geometry(control::scrollbar), (Rect{0, 856, 1280, 16}));
    EXPECT_EQ(platform.posted, std::deque<CommandWord>{command::refreshAll});

    platform.posted.clear();
    // The client size really changes here, so a layout done by mistake would show as a wave height
    // of 252 in place of 772.
    platform.client = {640, 480};
    mainWindowSized(SizeChange::minimised);
    EXPECT_EQ(waveHeight, 1000 - 16 - 84 - 128);
    EXPECT_TRUE(platform.posted.empty());
}

TEST_F(MainWindowProcedure, ClosingAsksForEachModifiedDocumentLastFirst) {
    openWav("first.wav", 1, 8, 11025, {1, 2, 3});
    modifyCurrent();
    openWav("second.wav", 1, 8, 11025, {1, 2, 3});
    modifyCurrent();
    platform.messages.clear();

    // One answer for each question expected, used in the order the questions come. Both are "no",
    // so the documents close without being written.
    platform.answers = {Answer::no, Answer::no};
    EXPECT_TRUE(mainWindowCloseRequested());
    EXPECT_EQ(platform.messages,
              (std::vector{question("The file \"second.wav\" was not saved.  Save now?", "Confirm Save"),
                           question("The file \"first.wav\" was not saved.  Save now?", "Confirm Save")}));
    EXPECT_EQ(documentTable.documentCount, 0);
}

TEST_F(MainWindowProcedure, CancelAtAQuestionKeepsTheProgramAndItsDocuments) {
    const std::string path = openWav("kept.wav", 1, 8, 11025, {1, 2, 3});
    modifyCurrent();
    platform.answers = {Answer::cancel};
    EXPECT_FALSE(mainWindowCloseRequested());
    EXPECT_EQ(documentTable.documentCount, 1);
    // 44 header bytes and the three 8-bit frames the file was opened with. The document in memory
    // has already lost some of them, so the size shows the file still has its old contents.
    EXPECT_EQ(testing::readFileBytes(path).size(), 44u + 3u);  // nothing written
}

TEST_F(MainWindowProcedure, FilesGivenAtStartOpenAsOpenDoes) {
    const std::string good = put("good.wav", testing::canonicalWav(1, 8, 11025, {1, 2}));
    // The repeated path must add neither a second document nor a message of its own, so the one
    // message counted below belongs to the missing file.
    const std::string files[] = {good, directory.file("missing.wav"), good};
    openNamedFiles(files);
    platform.pump();
    EXPECT_EQ(documentTable.documentCount, 1);  // the same path is never open twice
    EXPECT_EQ(platform.messages.size(), 1u);     // the missing file says so
}

TEST(Accelerators, MatchTheirModifiersExactly) {
    struct Case {
        KeyStroke stroke;
        std::optional<CommandWord> command;
    };
    // The flags after the key are Shift, Control and one further modifier, in that order. A stroke
    // must match on all of them: Control with Z is undo, adding Shift makes it redo, and adding
    // the third modifier gives nothing.
    const Case cases[] = {
        {{'P'}, command::play},
        {{'P', true}, std::nullopt},
        {{'S', false, true}, command::save},  // not Insert Silence
        {{'S', true, true}, command::saveAs},
        {{'I', false, true}, command::insertSilence},
        {{'N', false, true}, command::newFile},
        {{'O', false, true}, command::open},
        {{'W', false, true}, command::close},
        {{'Q', false, true}, command::exit},
        {{'Y', false, true}, command::redo},
        {{'Z', true, true}, command::redo},
        {{'R', false, true}, command::redo},
        {{'Z', false, true}, command::undo},
        {{'S'}, command::stop},
        {{keyOf(Key::f1)}, command::helpContents},
        {{keyOf(Key::f1), true}, command::helpIndex},
        {{keyOf(Key::del)}, command::deleteSelection},
        {{'Z', false, true, true}, std::nullopt},
        {{'Q'}, std::nullopt},
        {{'=', false, true}, command::zoomIn},
        {{'-', false, true}, command::zoomOut},
        {{'E', false, true}, command::zoomToSelection},  // not Echo
        {{'E'}, command::echo},
        {{'0', false, true}, command::zoomToFit},
        {{'0'}, std::nullopt},
        {{keyOf(Key::space)}, command::playOrStop},
        {{'M', false, true}, command::addMarker},  // Paste Mix takes Shift with it
        {{'M', true, true}, command::pasteMix},
        {{keyOf(Key::right), false, true}, command::nextMarker},
        {{keyOf(Key::left), false, true}, command::previousMarker},
    };
    for (const Case& c : cases) {
        // The trace puts the key into the failure message, as the compared commands alone would
        // not tell which row failed.
        SCOPED_TRACE(c.stroke.key);
        EXPECT_EQ(acceleratorCommand(c.stroke), c.command);
    }
}

TEST(Accelerators, TheCursorKeysMoveAndWithShiftExtendAndEscapeLeavesABox) {
    struct Case {
        KeyStroke stroke;
        std::optional<CommandWord> command;
    };
    // The arrow keys carry three meanings told apart by modifiers alone: plain moves the cursor,
    // Shift extends, and Control, in the test above, goes to a marker.
    const Case cases[] = {
        {{keyOf(Key::home)}, command::cursorToStart},
        {{keyOf(Key::end)}, command::cursorToEnd},
        {{keyOf(Key::left)}, command::cursorLeft},
        {{keyOf(Key::right)}, command::cursorRight},
        {{keyOf(Key::home), true}, command::extendToStart},
        {{keyOf(Key::end), true}, command::extendToEnd},
        {{keyOf(Key::left), true}, command::extendLeft},
        {{keyOf(Key::right), true}, command::extendRight},
        {{keyOf(Key::pageUp)}, command::pageBack},
        {{keyOf(Key::pageDown)}, command::pageOn},
        {{keyOf(Key::left), false, false, true}, std::nullopt},
        {{keyOf(Key::escape)}, std::nullopt},  // outside a box Escape gives nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stroke.key);
        EXPECT_EQ(acceleratorCommand(c.stroke), c.command);
    }
    // In a position box only Escape is a command; letters, Space and Delete type.
    EXPECT_EQ(positionBoxKeyCommand({keyOf(Key::escape)}), command::leavePositionBox);
    // All but the last of these give a command outside a box, so a box must use its own lookup or
    // typing "P" would start playback. The last shows that Escape counts only without Shift.
    for (const KeyStroke stroke : {KeyStroke{'P'}, KeyStroke{'E'}, KeyStroke{keyOf(Key::space)},
                                   KeyStroke{keyOf(Key::del)}, KeyStroke{keyOf(Key::home)},
                                   KeyStroke{keyOf(Key::escape), true}}) {
        SCOPED_TRACE(stroke.key);
        EXPECT_EQ(positionBoxKeyCommand(stroke), std::nullopt);
    }
}

// The key a menu item names after its tab, as a stroke.
std::optional<KeyStroke> strokeOf(std::string_view name) {
    KeyStroke stroke{0};
    // Each prefix is tried once, Control first. "Ctrl+Shift+S" leaves "S" with both flags set, but
    // "Shift+Ctrl+S" would leave "Ctrl+S", which matches no name below and gives nullopt. Menu
    // texts must therefore write Control before Shift.
    for (std::string_view prefix : {"Ctrl+", "Shift+"}) {
        if (name.starts_with(prefix)) {
            (prefix == "Ctrl+" ? stroke.control : stroke.shift) = true;
            name.remove_prefix(prefix.size());
        }
    }
    if (name == "Del") {
        stroke.key = keyOf(Key::del);
    } else if (name == "Pause") {
        stroke.key = keyOf(Key::pause);
    } else if (name == "F1") {
        stroke.key = keyOf(Key::f1);
    } else if (name == "Space") {
        stroke.key = keyOf(Key::space);
    } else if (name == "Left") {
        stroke.key = keyOf(Key::left);
    } else if (name == "Right") {
        stroke.key = keyOf(Key::right);
    } else if (name.size() == 1) {
        stroke.key = name[0];
    } else {
        // The caller treats this as a fatal failure, so a menu that shows a new named key needs a
        // branch above.
        return std::nullopt;
    }
    return stroke;
}

void expectKeysMatch(std::span<const MenuItem> items, int& keyed) {
    for (const MenuItem& item : items) {
        // Submenus are walked before the check for a tab, since an item without a key of its own
        // may still hold items that have one. The count is passed by reference to add up over all
        // levels.
        expectKeysMatch(item.submenu, keyed);
        const std::size_t tab = item.text.find('\t');
        if (tab == std::string_view::npos) {
            continue;
        }
        SCOPED_TRACE(item.text);
        // An item with several keys lists them with ", " between.
        std::string_view keys = item.text.substr(tab + 1);
        // For "Ctrl+Y, Ctrl+Shift+Z" the first pass takes the six characters before the comma and
        // skips two more. The second finds no comma, takes the whole rest and empties keys, which
        // ends the loop.
        while (!keys.empty()) {
            const std::size_t comma = keys.find(", ");
            const std::optional<KeyStroke> stroke = strokeOf(keys.substr(0, comma));
            ASSERT_TRUE(stroke);
            EXPECT_EQ(acceleratorCommand(*stroke), item.command);
            ++keyed;
            keys = comma == std::string_view::npos ? std::string_view{} : keys.substr(comma + 2);
        }
    }
}

TEST(MenuBar, EveryKeyShownInAMenuGivesThatItemsCommand) {
    int keyed = 0;
    for (const Menu& menu : menuBar()) {
        expectKeysMatch(menu.items, keyed);
    }
    // The walk checks only keys that are shown, so a key dropped from a menu would pass unnoticed
    // without this total. It counts keys, not items: an item listing two adds two.
    EXPECT_EQ(keyed, 42);  // every accelerator has its item
    EXPECT_EQ(menuBar()[windowMenuPosition].title, "Window");
    EXPECT_EQ(menuBar()[2].title, "View");  // between Edit and Play/Record
    EXPECT_EQ(menuBar()[3].title, "Play/Record");
}

// The meter is given by its edges and the control by origin and size. The comparisons are strict,
// so rectangles that merely touch, such as a meter ending at 100 and a control starting at 100, do
// not overlap.
bool overlaps(const MeterRect& meter, const Rect& control) {
    return meter.left < control.x + control.width && control.x < meter.right &&
           meter.top < control.y + control.height && control.y < meter.bottom;
}

TEST_F(MainWindowProcedure, TheLevelMeterSitsBesideTheControlsCoveringNone) {
    for (const ClientSize size : {ClientSize{640, 480}, ClientSize{1280, 800}}) {
        platform.client = size;
        // The canvas follows the client size, so that the pixel read below falls inside what was
        // drawn.
        platform.canvas.resize(size.width, size.height);
        const MeterRect meter = levelMeterRect();
        ASSERT_GE(meter.right - meter.left, 100);
        EXPECT_LE(meter.right, size.width);
        EXPECT_GT(meter.top, 29);  // below the separator
        EXPECT_LE(meter.bottom, rulerTop);
        for (const ControlTemplate& control : platform.windowControls) {
            EXPECT_FALSE(overlaps(meter, platform.geometry(control.id))) << control.id;
        }
        run(command::refreshAll);
        EXPECT_EQ(platform.canvas.pixel(meter.left + 10, meter.top + 3), meterUnlit);
    }
    platform.client = {500, 300};  // the narrowest window has no room for it
    // A right edge at or before the left one means there is no meter, so code using this rectangle
    // must not count on a positive width.
    const MeterRect none = levelMeterRect();
    EXPECT_LE(none.right, none.left);
}

TEST_F(MainWindowProcedure, AClickOnTheLevelMeterTakesTheClipMarksAway) {
    WavHeader format;
    format.channels = 1;
    format.bitsPerSample = 8;
    format.blockAlign = 1;
    // 8-bit WAV samples are unsigned with silence at 128, so 255 is the highest there is and a
    // single frame sets the clip mark.
    const std::uint8_t clip[] = {255};
    meterFrames(format, clip, 1, 0);
    // Fatal, because without a mark to begin with the clicks below would prove nothing.
    ASSERT_TRUE(levelMeter.channel[0].clipped);
    const MeterRect meter = levelMeterRect();
    mainWindowButtonDown(meter.left - 10, meter.top + 3, false);  // beside it: nothing
    EXPECT_TRUE(levelMeter.channel[0].clipped);
    mainWindowButtonDown(meter.right - 3, meter.top + 3, false);
    EXPECT_FALSE(levelMeter.channel[0].clipped);
    // No command is run after the click, so the mark's place must already be unlit when the button
    // handler returns.
    EXPECT_EQ(platform.canvas.pixel(meter.right - 3, meter.top + 3), meterUnlit);
}

}  // namespace
}  // namespace tessarune
