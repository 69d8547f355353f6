/*
 * Sends command numbers to the program through a recording test platform and checks what they do
 * to documents, the selection, playback and the controls. A test opens a document, sends a
 * command, and then reads the program's global state or the platform's lists: delivered holds the
 * commands that arrived, posted the follow-ups still queued, messages what the user was shown.
 * Tests that look at follow-ups clear these lists first, because opening a document can fill them
 * too. Loops that repeat one scenario call resetProgramState, since the open documents and the
 * selection outlive a pass. Selection positions count bytes, which equal frames only in 8-bit
 * mono.
 */
#include "program/command_dispatcher.h"

#include <gtest/gtest.h>

#include "document/command_ids.h"
#include "document/messages.h"
#include "editing/undo_journal.h"
#include "effects/effect_table.h"
#include "playback/playback_state.h"
#include "program/document_lifecycle.h"
#include "support/app_test.h"
#include "view/positions.h"

namespace tessarune {
namespace {

using testing::MenuItem;
using testing::warning;

// Gives the tests combo boxes that are already filled, and a count of the Stop commands that a
// command brings about.
class CommandDispatcher : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // As the main window fills them when it is created.
        for (const char* unit : {"Samples", "Bytes", "Milliseconds"}) {
            // The order matters, because choices are made by item number: item 2 has to be
            // Milliseconds for the test that chooses 2.
            platform.addItem(control::unitsCombo, unit);
        }
        // Item numbers stand for factors here: item 0 is 8, item 3 is 1 and item 5 is 1/4, so a
        // magnification of 0.25 shows as item 5.
        for (const char* factor : {"8", "4", "2", "1", "1/2", "1/4", "1/8"}) {
            platform.addItem(control::magnificationCombo, factor);
        }
    }

    // Stops sent on behalf of the command delivered first.
    int stopsSent() const {
        // The first entry is the command under test, so skipping it keeps a Stop sent by the test
        // itself from being counted. The list must hold at least that entry; the tests clear it
        // and then send a command before they call this.
        return static_cast<int>(
            std::count(platform.delivered.begin() + 1, platform.delivered.end(), command::stop));
    }
};

// A command or an opcode given twice would start another effect than its own; each starts an
// effect the engine has.
TEST(EffectCommands, EveryRowIsFoundByItsCommandAndOpcodeAndNamesAnEffect) {
    for (const EffectCommand& row : effectCommands()) {
        SCOPED_TRACE(::testing::Message() << "command " << row.command);
        // Compares addresses, not contents: if two rows shared a command, the lookup could return
        // only one of them and the check would fail for the other.
        EXPECT_EQ(effectCommandOf(row.command), &row);
        EXPECT_EQ(effectCommandOfOpcode(row.opcode), &row);
        EXPECT_NE(effectOfOpcode(row.opcode), nullptr);
    }
    // A command outside the table gives null, which tells a caller that it starts no effect.
    EXPECT_EQ(effectCommandOf(command::undo), nullptr);
}

TEST_F(CommandDispatcher, EveryCommandThatChangesADocumentOrTheSelectionStopsPlaybackFirst) {
    openNew("playing.wav");
    struct Case {
        const char* name;
        CommandWord command;
        bool stops;
    };
    // The same control can go either way, depending on its notification: a changed text in a
    // position box lets playback go on, while Enter in one changes the selection and stops it. The
    // ignored number 112 stops playback as well, although it does nothing else.
    const Case cases[] = {
        {"Select All", command::selectAll, true},
        {"a Window menu entry", 350, true},
        {"an ignored number", 112, true},
        {"Update Selection", control::updateSelectionButton, true},
        {"a position box's notification",
         commandWord(control::startBox, notification::editChanged), false},
        {"Enter in a position box", commandWord(control::endBox, notification::enterPressed),
         true},
        {"Play", command::play, false},
        {"Play/Stop", command::playOrStop, false},
        {"Zoom In", command::zoomIn, false},
        {"Zoom to Fit", command::zoomToFit, false},
        {"a chosen magnification",
         commandWord(control::magnificationCombo, notification::selectionChanged), false},
        {"a chosen unit", commandWord(control::unitsCombo, notification::selectionChanged),
         false},
        {"Pause", command::pause, false},
        {"Stop", command::stop, false},
        {"overview redraw", command::redrawOverview, false},
        {"waveform redraw", command::redrawWaveform, false},
        {"Help Contents", command::helpContents, false},
        {"Help Index", command::helpIndex, false},
        {"Home", command::cursorToStart, true},
        {"Shift+Right", command::extendRight, true},
        {"Page Down", command::pageOn, false},
        {"Page Up", command::pageBack, false},
        {"Escape in a position box", command::leavePositionBox, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because the case before may have stopped, paused or restarted
        // playback.
        playbackState.playMode = PlayMode::playing;
        platform.delivered.clear();
        platform.send(c.command);
        // Exactly one Stop is expected, so a command that stops playback twice fails as well.
        EXPECT_EQ(stopsSent(), c.stops ? 1 : 0);
        ASSERT_FALSE(platform.delivered.empty());
        if (c.stops) {
            // Stop runs before the command goes on.
            EXPECT_EQ(platform.delivered[1], command::stop);
        }
        // Drops the follow-ups this case queued, so that the next case starts without them.
        platform.posted.clear();
    }
}

TEST_F(CommandDispatcher, FillingThePositionBoxesWhilePlayingLeavesItPlaying) {
    openNew("playing.wav");
    platform.posted.clear();
    playbackState.playMode = PlayMode::paused;
    platform.delivered.clear();
    platform.send(command::refreshAll);
    // Each box the refresh fills notifies; a notification only notes what the user typed.
    EXPECT_EQ(stopsSent(), 0);
    // A Stop that came by a way other than the delivered list would still show here as a changed
    // mode.
    EXPECT_EQ(playbackState.playMode, PlayMode::paused);
    // Shows that the boxes really did notify; without this, zero Stops could just mean that the
    // refresh filled nothing.
    for (ControlId box : {control::startBox, control::lengthBox, control::endBox}) {
        EXPECT_NE(std::find(platform.delivered.begin(), platform.delivered.end(),
                            commandWord(static_cast<std::uint16_t>(box),
                                        notification::editChanged)),
                  platform.delivered.end());
    }
}

TEST_F(CommandDispatcher, EnterInAPositionBoxUpdatesTheSelection) {
    for (const ControlId box : {control::startBox, control::lengthBox, control::endBox}) {
        SCOPED_TRACE(box);
        // Without a fresh start, the selection 3 and 4 left by the first box would let the other
        // two pass even if their Enter did nothing.
        resetProgramState();
        openWav("boxes.wav", 1, 8, 11025, testing::Bytes(20, 0x80));
        platform.type(control::startBox, "3");
        platform.type(control::lengthBox, "4");
        platform.pressEnter(box);
        platform.pump();
        EXPECT_EQ(current().selStart, 3);
        EXPECT_EQ(current().selLength, 4);
    }
}

TEST_F(CommandDispatcher, ATypedPositionThatIsNotATimeIsNamedAndChangesNothing) {
    // Stereo 16-bit takes 4 bytes a frame, so this is 100,000 frames or about 2.27 seconds, long
    // enough for the times typed below.
    openWav("boxes.wav", 2, 16, 44100, testing::Bytes(400'000, 0));
    selectFrames(10, 5);
    displayUnit = DisplayUnit::time;
    platform.type(control::startBox, "0:00:01.000");
    // Not a time, as 75 is too many seconds after a minutes part. The start box holds a good time,
    // which must not be applied on its own.
    platform.type(control::endBox, "1:75");
    run(commandWord(control::updateSelectionButton, notification::clicked));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "Please type a time as h:mm:ss.mmm, m:ss.mmm or ss.mmm.");
    EXPECT_EQ(platform.messages[0].caption, "Update Selection");
    // The focus goes to the box with the bad text, not to the first box, so the user can correct
    // it at once.
    EXPECT_TRUE(platform.hasFocus(control::endBox));
    // The old selection in bytes: frame 10 times 4 is 40, and 5 frames times 4 are 20.
    EXPECT_EQ(current().selStart, 40);
    EXPECT_EQ(current().selLength, 20);

    // Put right, the same boxes apply.
    platform.type(control::endBox, "0:00:01.500");
    platform.pressEnter(control::endBox);
    platform.pump();
    EXPECT_EQ(platform.messages.size(), 1u);
    // One second is 44,100 frames of 4 bytes, 176,400; one and a half seconds are 264,600.
    EXPECT_EQ(current().selStart, 176'400);
    EXPECT_EQ(current().selEnd, 264'600);
}

TEST_F(CommandDispatcher, AfterAPasteTheViewShowsWhereThePastedPartBegins) {
    openWav("long.wav", 1, 8, 11025, testing::Bytes(20'000, 0x80));
    atOnePixelAFrame();
    selectFrames(0, 10);
    run(command::copy);
    // Puts the view at the start, so that only the paste can account for a view at 15,000.
    current().viewStart = 0;
    selectFrames(15'000, 0);  // far outside the view at 1:1
    run(command::paste);
    EXPECT_EQ(current().viewStart, 15'000);
    // A paste inside the view leaves it where it is.
    selectFrames(15'100, 0);
    run(command::paste);
    // The second paste is at 15,100, which at one pixel a frame is 100 pixels into the view, so
    // there is no need to scroll.
    EXPECT_EQ(current().viewStart, 15'000);
}

TEST_F(CommandDispatcher, WindowEntriesSelectOnlyOpenDocuments) {
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        openNew(name);
    }
    platform.posted.clear();
    // Window entries count up from 350, so 352 is the third document, index 2.
    platform.send(352);
    EXPECT_EQ(documentTable.currentIndex, 2);
    EXPECT_EQ(platform.posted, std::deque<CommandWord>{command::refreshAll});

    // Goes back to the first document, so that a 353 wrongly taken as the last document would show
    // as index 2.
    run(350);
    platform.posted.clear();
    // Would be index 3, one past the three open documents; it changes nothing and queues no
    // refresh.
    platform.send(353);
    EXPECT_EQ(documentTable.currentIndex, 0);
    EXPECT_TRUE(platform.posted.empty());
}

TEST_F(CommandDispatcher, UnavailableFeaturesShowTheirMessage) {
    const std::vector<CommandWord> featureCommands = {
        command::hiddenFeature1,  command::hiddenFeature2,
        command::hiddenFeature3};
    for (CommandWord id : featureCommands) {
        SCOPED_TRACE(id);
        platform.messages.clear();
        run(id);
        EXPECT_EQ(platform.messages, std::vector{warning(messages::advancedFeature,
                                                         messages::featureUnavailable)});
    }
    // The check above uses the same constant on both sides and would accept any wording; this one
    // fixes the text itself.
    EXPECT_EQ(messages::advancedFeature,
              "This is an advanced feature of Tessarune.  As more work is performed on the "
              "Tessarune project, more options will become available.");
}

// Help Contents and Help Index open their windows, each time they are given, with no message.
TEST_F(CommandDispatcher, HelpContentsShowsTheManualAndHelpIndexTheCommandIndex) {
    run(command::helpContents);
    EXPECT_EQ(platform.help.manualShown, 1);
    EXPECT_EQ(platform.help.commandIndexShown, 0);
    run(command::helpIndex);
    run(command::helpIndex);
    EXPECT_EQ(platform.help.manualShown, 1);
    EXPECT_EQ(platform.help.commandIndexShown, 2);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(CommandDispatcher, NumbersWithoutARowDoNothing) {
    openNew("quiet.wav");
    platform.posted.clear();
    platform.delivered.clear();
    // 349 lies just below the Window entries, and 351 would be the second document while only one
    // is open.
    for (CommandWord id : {0u, 101u, 112u, 125u, 128u, 171u, 200u, 202u, 206u, 349u, 351u,
                           493u, 500u, 507u, 0xFFFFu}) {
        platform.send(id);
    }
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.posted.empty());
    // Fifteen numbers were sent and fifteen deliveries recorded, so none of them led to another
    // command, not even a Stop, as nothing is playing.
    EXPECT_EQ(platform.delivered.size(), std::size_t{15});
}

TEST_F(CommandDispatcher, SelectAllAndCloseNeedSomethingToWorkOn) {
    // With no document open, both commands must return without touching a current document.
    run(command::selectAll);
    run(command::close);
    EXPECT_TRUE(platform.posted.empty());

    newDocument(11);  // open but empty
    platform.posted.clear();
    run(command::selectAll);
    // An empty document has no last frame to select, so the length stays 0.
    EXPECT_EQ(current().selLength, 0);

    openNew("ten-frames.wav");
    run(command::selectAll);
    EXPECT_EQ(current().selStart, 0);
    EXPECT_EQ(current().selLength, 10);
    // The end is the last position inside the selection: 0 + 10 - 1 = 9.
    EXPECT_EQ(current().selEnd, 9);
    EXPECT_EQ(platform.text(control::lengthBox), "10");
}

TEST_F(CommandDispatcher, OpenAsksForAWavFileAndACancelDoesNothing) {
    run(command::open);
    ASSERT_EQ(platform.chooserCalls.size(), std::size_t{1});
    EXPECT_EQ(platform.chooserCalls[0].title, "Open Sound File");
    EXPECT_EQ(platform.chooserCalls[0].defaultExtension, "wav");
    // The filters come in pairs, a label and then its patterns, with the widest set of sound files
    // first.
    EXPECT_EQ(platform.chooserCalls[0].filters,
              (std::vector<std::string>{
                  "Sound files (*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff *.aifc *.caf "
                  "*.w64 *.rf64)",
                  "*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff *.aifc *.caf *.w64 *.rf64",
                  "WAV file (*.wav)", "*.wav", "All Files (*.*)", "*.*"}));
    EXPECT_EQ(documentTable.documentCount, 0);
    EXPECT_TRUE(platform.posted.empty());
}

TEST_F(CommandDispatcher, ATooLongChosenPathIsRefused) {
    // The path has 4,205 characters and names no real file, so the message also shows that the
    // length is checked before the file is looked for.
    openPath("/" + std::string(4200, 'p') + ".wav");
    EXPECT_EQ(platform.messages,
              std::vector{warning(messages::pathTooLong, messages::errorLoadingFile)});
    EXPECT_EQ(documentTable.documentCount, 0);
}

TEST_F(CommandDispatcher, ExitAsksTheWindowToClose) {
    run(command::exit);
    EXPECT_EQ(platform.closeRequests, 1);
}

TEST_F(CommandDispatcher, TheFullRefreshUpdatesTitleScrollbarMagnificationAndBoxes) {
    openNew("shown.wav");
    // The three fields are set by hand and must agree with each other: 2 + 4 - 1 = 5.
    current().selStart = 2;
    current().selEnd = 5;
    current().selLength = 4;
    current().magnification = 0.25f;
    run(command::refreshAll);
    EXPECT_EQ(platform.title, "shown.wav - Tessarune");
    EXPECT_EQ(platform.currentItem(control::magnificationCombo), 5);
    EXPECT_EQ(platform.text(control::startBox), "2");
    EXPECT_EQ(platform.text(control::lengthBox), "4");
    EXPECT_EQ(platform.text(control::endBox), "5");
}

TEST_F(CommandDispatcher, TheTitleAndTheWindowMenuMarkAModifiedDocument) {
    // Checks the title and the whole menu together, so a mark put on the other document, which is
    // never changed here, fails too.
    const auto shows = [this](const char* title, const char* first) {
        EXPECT_EQ(platform.title, title);
        EXPECT_EQ(platform.windowEntries(),
                  (std::vector<MenuItem>{{350, first}, {351, "2 - other.wav"}}));
    };
    openNew("tone.wav");
    openNew("other.wav");
    run(350);
    run(command::invert);
    shows("tone.wav* - Tessarune", "1 - tone.wav*");
    run(command::save);
    shows("tone.wav - Tessarune", "1 - tone.wav");
    run(command::invert);
    // However the flag is cleared, as an undo back to the saved state does, the next
    // refresh shows it.
    current().modified = false;
    run(command::refreshAll);
    shows("tone.wav - Tessarune", "1 - tone.wav");
}

TEST_F(CommandDispatcher, ALongNameLeavesRoomForTheModifiedMark) {
    openNew(std::string(251, 'n') + ".wav");
    current().modified = true;
    run(command::refreshAll);
    // An n right before the mark means that the end of the name, with its extension, was cut to
    // make room, not the mark.
    EXPECT_TRUE(platform.title.ends_with("n* - Tessarune")) << platform.title;
    EXPECT_TRUE(platform.windowEntries().at(0).label.ends_with("*"));
}

TEST_F(CommandDispatcher, TheComboBoxesActOnlyOnAChoice) {
    openNew("chosen.wav");
    platform.posted.clear();
    // Moves the combo box without a choice being notified; the click sent next must not make the
    // program read the new item.
    platform.selectItem(control::unitsCombo, 1);
    platform.send(commandWord(control::unitsCombo, notification::clicked));
    EXPECT_EQ(displayUnit, DisplayUnit::samples);

    platform.choose(control::unitsCombo, 2);
    EXPECT_EQ(displayUnit, DisplayUnit::milliseconds);

    platform.choose(control::magnificationCombo, 0);
    EXPECT_EQ(current().magnification, 8.0f);
    EXPECT_EQ(platform.posted.back(), command::redrawWaveform);
}

TEST_F(CommandDispatcher, FormatCommandsConvertAsAnEditThatEndsTheRedo) {
    // Two stereo frames, (100, 300) and (-100, -300). Mono takes the mean of each, which gives 200
    // and -200.
    openWav("convert.wav", 2, 16, 22050, testing::samples16({100, 300, -100, -300}));
    selectFrames(0, 1);
    // A deletion that is undone leaves something to redo, which the conversion then has to drop.
    run(command::deleteSelection);
    run(command::undo);
    run(command::convertToMono);  // Convert to Mono
    EXPECT_EQ(documentTable.currentHeader->channels, 1);
    EXPECT_EQ(samplesOf(current()), testing::samples16({200, -200}));
    EXPECT_TRUE(current().modified);
    run(command::redo);  // nothing left to redo
    // Had the redo survived, the deletion would have been repeated and one frame would be left.
    EXPECT_EQ(current().frameCount, 2);

    run(command::convertTo11025Hz8Bit);  // 11025 Hz, 8-bit
    EXPECT_EQ(documentTable.currentHeader->sampleRate, 11025u);
    EXPECT_EQ(documentTable.currentHeader->bitsPerSample, 8);
    // Half the sample rate leaves half the frames, so 2 become 1.
    EXPECT_EQ(current().frameCount, 1);
    EXPECT_EQ(current().formatIndex, 0);
}

TEST_F(CommandDispatcher, EnterInAPositionBoxGivesTheKeysBackToTheWaveform) {
    openWav("boxes.wav", 1, 8, 11025, testing::Bytes(20, 0x80));
    platform.type(control::startBox, "3");
    const int focusBefore = platform.windowFocusTaken;
    platform.pressEnter(control::startBox);
    platform.pump();
    EXPECT_EQ(current().selStart, 3);
    EXPECT_EQ(platform.windowFocusTaken, focusBefore + 1);
    EXPECT_EQ(platform.focus, 0);
}

TEST_F(CommandDispatcher, EscapeInAPositionBoxLeavesItWithoutApplying) {
    openWav("boxes.wav", 1, 8, 11025, testing::Bytes(20, 0x80));
    selectFrames(2, 5);
    // Fills the boxes with 2 and 5, the texts that Escape has to bring back over what is typed
    // next.
    run(command::refreshAll);
    platform.type(control::startBox, "9");
    platform.type(control::lengthBox, "1");
    const int focusBefore = platform.windowFocusTaken;
    run(command::leavePositionBox);
    EXPECT_EQ(platform.windowFocusTaken, focusBefore + 1);
    EXPECT_EQ(platform.text(control::startBox), "2");
    EXPECT_EQ(platform.text(control::lengthBox), "5");
    // What was typed is forgotten: Update Selection afterwards keeps the selection.
    run(commandWord(control::updateSelectionButton, notification::clicked));
    EXPECT_EQ(current().selStart, 2);
    EXPECT_EQ(current().selLength, 5);
}

TEST_F(CommandDispatcher, CutAndDeleteLeaveACursorWhereTheRemovedRangeBegan) {
    struct Case {
        const char* name;
        CommandWord command;
        std::int32_t first;
        std::int32_t count;
        testing::Bytes left;
        std::int32_t cursor;
    };
    // After frames 5 to 7 are deleted, frame 4 is the last one, so the cursor steps back from 5 to
    // 4. When nothing is left it rests at 0, though no frame is there.
    const Case cases[] = {
        {"Delete in the middle", command::deleteSelection, 2, 3, {0, 1, 5, 6, 7}, 2},
        {"Cut in the middle", command::cut, 2, 3, {0, 1, 5, 6, 7}, 2},
        {"Delete at the end: the cursor on the last frame left", command::deleteSelection, 5, 3,
         {0, 1, 2, 3, 4}, 4},
        {"Cut of everything", command::cut, 0, 8, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        openWav("cut.wav", 1, 8, 11025, {0, 1, 2, 3, 4, 5, 6, 7});
        selectFrames(c.first, c.count);
        run(c.command);
        EXPECT_EQ(samplesOf(current()), c.left);
        EXPECT_EQ(current().selStart, c.cursor);
        // With nothing selected, the end equals the start; the rule start + length - 1 holds only
        // for a length above 0.
        EXPECT_EQ(current().selEnd, c.cursor);
        EXPECT_EQ(current().selLength, 0);
        EXPECT_EQ(platform.text(control::lengthBox), "0");
        // A second Delete has nothing selected to remove.
        run(command::deleteSelection);
        EXPECT_EQ(samplesOf(current()), c.left);
    }
}

TEST_F(CommandDispatcher, ARefusedDeleteKeepsTheSelection) {
    openWav("big.wav", 1, 8, 11025, testing::Bytes(1001, 3));
    // One byte less than the deletion would need to keep for Undo, so the program has to ask
    // before it goes on.
    undoJournal.byteBudget = 1000;
    run(command::selectAll);
    // Queued before the command runs, because the question is asked and answered within it.
    platform.answers.push_back(Answer::no);
    run(command::deleteSelection);
    EXPECT_EQ(current().dataBytes, 1001);
    EXPECT_EQ(current().selLength, 1001);
}

TEST_F(CommandDispatcher, TypedPositionsAreAppliedByUpdateSelection) {
    openNew("typed.wav");
    platform.type(control::startBox, "3");
    platform.type(control::lengthBox, "4");
    // Takes the focus out of the boxes, so the typed values must have been noted while typing and
    // not read from a focused box.
    platform.focus = 0;
    run(commandWord(control::updateSelectionButton, notification::clicked));
    EXPECT_EQ(current().selStart, 3);
    // Follows from the typed start and length: 3 + 4 - 1 = 6.
    EXPECT_EQ(current().selEnd, 6);
    EXPECT_EQ(current().selLength, 4);
}

}  // namespace
}  // namespace tessarune
