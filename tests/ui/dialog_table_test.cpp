/*
 * Checks the table of dialogs, their creation at start-up and the way they open and close. The
 * fixture has already created the dialogs and filled their lists on the headless platform, so the
 * first tests only inspect the results. One test swaps in a wrapper that refuses a creation, to
 * see that the remaining dialogs are not attempted. The last runs menu commands and closes each
 * dialog in two ways, checking visibility, the main window, focus and refreshes.
 */
#include "ui/dialog_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "dialog_test.h"

namespace tessarune {
namespace {

using testing::warning;

class DialogTable : public testing::DialogTest {};

TEST_F(DialogTable, ListsTheTwentyEightDialogsInIdOrderAndCreatesTheBuiltOnes) {
    ASSERT_EQ(dialogTable.size(), 28U);
    EXPECT_EQ(dialogTable.front().caption, "Adjust Volume Baseline");
    // Ids start at 401 and follow the table, so index 21 is the dialog with id 422.
    EXPECT_EQ(dialogTable[21].caption, "Select Display Units");
    EXPECT_EQ(dialogTable.back().caption, "New Waveform");

    // A built dialog has both a procedure and a template, and the template is its own.
    for (const DialogEntry& entry : dialogTable) {
        SCOPED_TRACE(entry.id);
        EXPECT_EQ(entry.procedure == nullptr, entry.layout == nullptr);
        if (entry.layout != nullptr) {
            EXPECT_EQ(entry.layout->id, entry.id);
            EXPECT_EQ(entry.layout->caption, entry.caption);
        }
    }

    // Collects ids in the registry's own order and compares them with an ascending list, so the
    // registry has to iterate by id. The ids absent from that list are 405, 410, 416 and 419,
    // which leaves 24 of the 28.
    std::vector<DialogId> created;
    for (const auto& [id, dialog] : platform.dialogRegistry) {
        created.push_back(id);
        EXPECT_EQ(dialog.caption, dialogTable[static_cast<std::size_t>(id - 401)].caption);
        // Creating a dialog must not show it.
        EXPECT_FALSE(dialog.shown);
    }
    // The dialogs without behaviour are not built.
    EXPECT_EQ(created, (std::vector<DialogId>{401, 402, 403, 404, 406, 407, 408, 409, 411, 412,
                                              413, 414, 415, 417, 418, 420, 421, 422, 423, 424,
                                              425, 426, 427, 428}));
}

TEST_F(DialogTable, FillsTheListsOfTheBuiltDialogs) {
    const std::vector<std::string> units{"Samples", "Bytes", "Milliseconds", "Time (h:mm:ss.mmm)"};
    EXPECT_EQ(platform.dialog(dialog::displayUnits).controlRegistry[1005].items, units);
    EXPECT_EQ(platform.dialog(dialog::displayUnits).controlRegistry[1006].items, units);

    const std::vector<std::string>& formats = platform.dialog(dialog::newWaveFile).controlRegistry[1001].items;
    // The size is asserted first because front() and back() need a non-empty list.
    ASSERT_EQ(formats.size(), 12U);
    EXPECT_EQ(formats.front(), "11025 Hz, 8-bit Mono");
    EXPECT_EQ(formats.back(), "44100 Hz, 16-bit Stereo");
}

// Refuses to create the dialog after `allowed` successful ones.
class FailingDialogs final : public Dialogs {
public:
    // Keeps only a reference to the inner object, which must outlive this one.
    FailingDialogs(Dialogs& inner, int allowed) : inner_(inner), allowed_(allowed) {}
    bool create(const DialogTemplate& dialog, DialogProcedure procedure) override {
        // Recorded before the decision, so the refused dialog is listed too.
        attempts.push_back(dialog.id);
        // The count is tested before it drops: with 2 allowed, the calls see 2, 1 and 0, and the
        // third is refused without reaching the inner object.
        return allowed_-- > 0 && inner_.create(dialog, procedure);
    }
    void show(DialogId id) override { inner_.show(id); }
    void hide(DialogId id) override { inner_.hide(id); }
    bool isShown(DialogId id) override { return inner_.isShown(id); }
    void postClose(DialogId id) override { inner_.postClose(id); }
    Controls& controlsOf(DialogId id) override { return inner_.controlsOf(id); }

    std::vector<DialogId> attempts;

private:
    Dialogs& inner_;
    int allowed_;
};

TEST_F(DialogTable, ADialogThatCannotBeCreatedStopsTheCreation) {
    // The fixture has already created the dialogs, so the registry is emptied for a fresh run.
    platform.dialogRegistry.clear();
    FailingDialogs failing(platform, 2);
    installDialogs(&failing);
    EXPECT_FALSE(createDialogs());
    // The installed pointer refers to a local object, so the platform has to be put back before
    // the test ends. The check above is an EXPECT, which lets control reach this line even when it
    // fails.
    installDialogs(&platform);

    EXPECT_EQ(failing.attempts, (std::vector<DialogId>{401, 402, 403}));
    EXPECT_EQ(platform.messages, std::vector{warning("CreateDialog returned NULL", "Warning!")});
}

// Every built dialog opens by its command over a disabled main window, and Cancel (Esc for the
// About box, which has no such button) or the close box hides it and gives the window back.
TEST_F(DialogTable, CommandsOpenTheirDialogsAndClosingGivesTheWindowBack) {
    struct Case {
        CommandWord command;
        DialogId dialog;
        bool refreshesOnClose;
    };
    const Case cases[] = {
        {command::newFile, dialog::newWaveFile, false},
        {command::units, dialog::displayUnits, true},
        {command::mixOptions, dialog::mixOptions, true},
        {command::copySpecial, dialog::copySpecial, false},
        {command::about, dialog::about, true},
        {command::editWaveform, dialog::waveformEditor, false},
        {command::newWaveform, dialog::newWaveform, true},
        {command::modulate, dialog::modulate, true},
    };
    for (const Case& c : cases) {
        // Each dialog is opened twice, so the second round also shows that it can open again after
        // being closed.
        for (const bool byCloseBox : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << "dialog " << c.dialog << (byCloseBox ? ", close box" : ", Cancel"));
            run(c.command);
            EXPECT_TRUE(platform.dialog(c.dialog).shown);
            EXPECT_FALSE(platform.windowEnabled);

            platform.delivered.clear();
            // The counter grows over all rounds, so only the difference made by this closing is
            // compared.
            const int focusBefore = platform.windowFocusTaken;
            if (byCloseBox) {
                platform.closeBox(c.dialog);
                // Handles what the close box posted; press() does the same after its click.
                platform.pump();
            } else {
                press(c.dialog, 2);
            }
            EXPECT_FALSE(platform.dialog(c.dialog).shown);
            EXPECT_TRUE(platform.windowEnabled);
            EXPECT_EQ(platform.windowFocusTaken, focusBefore + 1);
            EXPECT_EQ(refreshesDelivered(), c.refreshesOnClose ? 1 : 0);
        }
    }
    // Closing the dialogs for a new file or waveform without OK must leave no document behind.
    EXPECT_EQ(documentTable.documentCount, 0);
}

}  // namespace
}  // namespace tessarune
