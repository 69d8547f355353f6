/*
 * Runs edits on documents made for each test and compares samples, selection, undo journal and
 * messages with values worked out by hand or reached by another route. A test opens a document,
 * selects frames, then sends a command word through run or calls an edit function directly to see
 * its EditOutcome. Documents, journal, clipboard and the test platform are shared state, so the
 * loops over cases start from resetProgramState. The tests of long effects also steer the
 * platform's clock, whose step decides whether progress is shown, and cancelAtUpdate, which picks
 * the update at which Cancel is pressed.
 */
#include "editing/edit_operation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/command_ids.h"
#include "document/messages.h"
#include "document/sample_block.h"
#include "editing/clipboard.h"
#include "editing/edit_messages.h"
#include "editing/undo_journal.h"
#include "effects/echo.h"
#include "effects/noise_removal.h"
#include "effects/vibrate.h"
#include "formats/format_list.h"
#include "formats/little_endian.h"
#include "formats/mixing.h"
#include "program/document_lifecycle.h"
#include "program/edit_reports.h"
#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::samples16;
using testing::warning;

class EditOperations : public testing::AppTest {
protected:
    // Finds the newest journal entry: slots with opcode 0 are passed over, and among the rest the
    // highest serial wins, wherever the slot lies. An edit must have been journalled before the
    // call, since with no entry there is nothing to refer to.
    static const EditOperation& latestEntry() {
        const EditOperation* latest = nullptr;
        for (const EditOperation& entry : undoJournal.journalSlots) {
            if (entry.opcode != 0 && (latest == nullptr || entry.serial > latest->serial)) {
                latest = &entry;
            }
        }
        return *latest;
    }
};

TEST_F(EditOperations, DeleteRemovesTheSelectionAndLeavesACursorWhereItBegan) {
    openWav("delete.wav", 1, 8, 11025, {1, 2, 3, 4, 5, 6, 7, 8});
    selectFrames(2, 3);
    run(command::deleteSelection);
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 2, 6, 7, 8}));
    // A cursor is a selection of length 0 whose start and end coincide.
    EXPECT_EQ(current().selStart, 2);
    EXPECT_EQ(current().selEnd, 2);
    EXPECT_EQ(current().selLength, 0);
    EXPECT_TRUE(current().modified);
    const EditOperation& entry = latestEntry();
    // The entry of the finished delete carries the negated opcode. Its count2 is 0 because nothing
    // stands in place of the removed frames, and the three bytes held are the values 3, 4 and 5.
    EXPECT_EQ(entry.opcode, -opDelete);
    EXPECT_EQ(entry.count2, 0);
    EXPECT_EQ(undoJournal.bytesHeld, 3);
}

TEST_F(EditOperations, CropKeepsOnlyTheSelection) {
    struct Case {
        const char* name;
        std::int32_t first;
        std::int32_t count;
        Bytes expected;
    };
    const Case cases[] = {
        {"at the start: only the tail goes", 0, 2, {1, 2}},
        {"at the end: only the head goes", 4, 2, {5, 6}},
        {"in the middle: both go", 2, 2, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh journal, since latestEntry searches all of it.
        resetProgramState();
        openWav("crop.wav", 1, 8, 11025, {1, 2, 3, 4, 5, 6});
        selectFrames(c.first, c.count);
        run(command::cropToSelection);
        EXPECT_EQ(samplesOf(current()), c.expected);
        EXPECT_EQ(current().selLength, 0);
        // What a crop keeps becomes the whole document, so the entry's second range begins at 0
        // and is as long as the selection was.
        EXPECT_EQ(latestEntry().start2, 0);
        EXPECT_EQ(latestEntry().count2, c.count);
    }
}

TEST_F(EditOperations, PasteReplacesTheSelectionOrInsertsAtACursor) {
    openWav("paste.wav", 1, 8, 11025, {1, 2, 3, 4, 5, 6});
    selectFrames(0, 2);
    run(command::copy);

    selectFrames(3, 0);  // a cursor: nothing is saved
    run(command::paste);
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 2, 3, 1, 2, 4, 5, 6}));
    EXPECT_FALSE(latestEntry().savedData.hasBuffer());
    EXPECT_EQ(undoJournal.bytesHeld, 0);

    // Frames 5 to 7 hold 4, 5 and 6. The two clipboard frames take their place, which leaves 8 - 3
    // + 2 = 7 frames, and the three replaced bytes are all the journal holds, as the first paste
    // added none.
    selectFrames(5, 3);
    run(command::paste);
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 2, 3, 1, 2, 1, 2}));
    EXPECT_EQ(undoJournal.bytesHeld, 3);
}

TEST_F(EditOperations, PastingIntoAnotherRateConvertsTheClipboardForGood) {
    openWav("fast.wav", 1, 16, 44100, Bytes(2000, 0));  // 1000 frames
    run(command::selectAll);
    run(command::copy);
    openWav("slow.wav", 1, 16, 22050, Bytes(20, 0));
    selectFrames(0, 0);
    run(command::paste);
    // The clipboard itself now has the target's rate, not just the samples that went into the
    // document.
    EXPECT_EQ(clipboard.clipHeader.sampleRate, 22050u);
    EXPECT_EQ(clipboard.clipLength, 1000);  // 500 frames
    EXPECT_EQ(current().frameCount, 510);
    // Adds another 500 frames. A clipboard converted a second time would add 250 and give 760; a
    // first paste that left its frames selected would have them replaced here and give 510.
    run(command::paste);
    EXPECT_EQ(current().frameCount, 1010);
}

TEST_F(EditOperations, PasteMixStopsAtTheEndOfTheDocument) {
    openWav("source.wav", 1, 16, 22050, samples16({100, 200, 300, 400}));
    run(command::selectAll);
    run(command::copy);
    openWav("target.wav", 1, 16, 22050, samples16({1, 1, 1}));
    selectFrames(1, 0);
    // From frame 1 the target has two frames left, so 100 and 200 are mixed in and 300 and 400 are
    // dropped; the mix does not lengthen the document. The entry's count is in frames, 2, not in
    // the four bytes they take.
    run(command::pasteMix);
    EXPECT_EQ(samplesOf(current()), samples16({1, 101, 201}));
    EXPECT_EQ(latestEntry().count, 2);
}

TEST_F(EditOperations, PasteMixIntoAnEmptyDocumentJournalsAnEmptyEdit) {
    openWav("source.wav", 1, 8, 11025, {10, 20});
    run(command::selectAll);
    run(command::copy);
    newDocument(0);
    run(command::pasteMix);
    EXPECT_EQ(current().dataBytes, 0);
    // No frame can be mixed, yet the command still counts as an edit: it takes a journal entry of
    // length 0 and marks the document modified.
    EXPECT_EQ(undoJournal.entryCount, 1);
    EXPECT_EQ(latestEntry().count, 0);
    EXPECT_TRUE(current().modified);
}

// Even its most negative value, which an inversion there and back would not give back.
TEST_F(EditOperations, PasteSubtractLeavesTheClipboardAsItWas) {
    openWav("source.wav", 1, 16, 22050, samples16({100, -50, -32768}));
    run(command::selectAll);
    run(command::copy);
    openWav("target.wav", 1, 16, 22050, samples16({1000, 1000, 1000}));
    selectFrames(0, 0);
    run(command::pasteSubtract);
    // 1000 - 100 = 900 and 1000 + 50 = 1050, while 1000 + 32768 = 33768 passes the largest 16-bit
    // value and is held at 32767.
    EXPECT_EQ(samplesOf(current()), samples16({900, 1050, 32767}));
    EXPECT_EQ(Bytes(clipboard.clipData.data(), clipboard.clipData.data() + 6),
              samples16({100, -50, -32768}));
}

// layoutsToMix fills these by position, so the order of channels, bits and rate must stay as it
// is.
struct SoundLayout {
    std::uint16_t channels;
    std::uint16_t bits;
    std::uint32_t rate;
};

// Every standard format, and a rate outside the list.
std::vector<SoundLayout> layoutsToMix() {
    std::vector<SoundLayout> layouts;
    for (const StandardFormat& format : formatList) {
        layouts.push_back({format.channels, format.bitsPerSample, format.sampleRate});
    }
    // 8000 Hz is no power of two away from 11025, 22050 or 44100 Hz, so these pairs resample by an
    // uneven ratio, such as 11025 / 8000 = 1.378.
    layouts.push_back({2, 16, 8000});
    return layouts;
}

// Noise with the extremes of the sample type at its start.
Bytes noiseWithExtremes(SoundLayout layout, std::int32_t frames, std::uint32_t seed) {
    // 300 frames of 16-bit stereo take 300 * 2 * 16 / 8 = 1200 bytes. The cast on the first factor
    // makes the whole product a size_t.
    Bytes bytes(static_cast<std::size_t>(frames) * layout.channels * layout.bits / 8);
    for (std::uint8_t& byte : bytes) {
        // A linear congruential generator: unsigned arithmetic wraps at 2^32 by definition, so the
        // same seed gives the same bytes on each run. The top byte is taken because the low bits
        // of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    // At 8 bits silence is 128, so 0 and 255 are the extremes, and 129 and 127 stand next to
    // silence as 1 and -1 do at 16 bits.
    const Bytes extremes = layout.bits == 16 ? samples16({-32768, 32767, -32768, 0, 1, -1})
                                             : Bytes{0, 255, 0, 128, 129, 127};
    // Overwrites the first 12 bytes at 16 bits and the first 6 at 8 bits, so the caller must ask
    // for enough frames to hold them.
    std::copy(extremes.begin(), extremes.end(), bytes.begin());
    return bytes;
}

// Subtract is Paste Mix of the clipboard converted to the target and then inverted, for every
// pair of formats, whether the edit is undoable or too large to be.
TEST_F(EditOperations, PasteSubtractMixesTheInverseOfTheConvertedClipboard) {
    // The source has 300 frames, and 370 of the target's 400 follow the cursor at 30. So 300
    // frames at 44100 Hz shrink to 75 at 11025 Hz and end inside the target, while 300 at 11025 Hz
    // grow to 1200 at 44100 Hz and are cut off.
    const std::vector<SoundLayout> layouts = layoutsToMix();
    for (const SoundLayout& from : layouts) {
        for (const SoundLayout& to : layouts) {
            SCOPED_TRACE(std::to_string(from.rate) + "/" + std::to_string(from.bits) + "/" +
                         std::to_string(from.channels) + " into " + std::to_string(to.rate) +
                         "/" + std::to_string(to.bits) + "/" + std::to_string(to.channels));
            const Bytes source = noiseWithExtremes(from, 300, 1);
            const Bytes target = noiseWithExtremes(to, 400, 2);
            // Starts each way from the same state. The source has to be copied anew each time,
            // because a paste leaves the clipboard converted to the target, and the next paste
            // would have no conversion left to do.
            const auto copySource = [&] {
                resetProgramState();
                openWav("source.wav", from.channels, from.bits, from.rate, source);
                run(command::selectAll);
                run(command::copy);
                openWav("target.wav", to.channels, to.bits, to.rate, target);
                selectFrames(30, 0);
            };

            // The expectation takes the user's way: Paste Mix converts the clipboard, which is
            // then inverted in a document of its own and mixed.
            copySource();
            run(command::pasteMix);
            // Kept before the clipboard is filled again below. It is both the sound to invert and
            // what Paste Subtract must leave on the clipboard.
            const Bytes converted(clipboard.clipData.data(),
                                  clipboard.clipData.data() + clipboard.clipLength);
            openWav("converted.wav", to.channels, to.bits, to.rate, converted);
            run(command::selectAll);
            run(command::invert);
            run(command::copy);
            openWav("expected.wav", to.channels, to.bits, to.rate, target);
            selectFrames(30, 0);
            run(command::pasteMix);
            const Bytes expected = samplesOf(current());
            // Guards the comparisons below: if the mix had changed nothing, a subtract that did
            // nothing would pass as well.
            ASSERT_NE(expected, target);

            copySource();
            run(command::pasteSubtract);
            EXPECT_EQ(samplesOf(current()), expected);
            EXPECT_EQ(Bytes(clipboard.clipData.data(),
                            clipboard.clipData.data() + clipboard.clipLength),
                      converted);

            copySource();
            // With no budget the edit is refused as too large to undo but stays pending, and
            // executeBeyondUndo then carries it out.
            undoJournal.byteBudget = 0;
            ASSERT_EQ(pasteSubtractClipboard(documentTable.currentIndex),
                      EditOutcome::tooLargeToUndo);
            ASSERT_EQ(executeBeyondUndo(), EditOutcome::done);
            EXPECT_EQ(samplesOf(current()), expected);
        }
    }
}

TEST_F(EditOperations, AChangeOfFrequencyToHalfTheRateDoublesTheRange) {
    openWav("pitch.wav", 1, 16, 44100, Bytes(200, 0));
    selectFrames(10, 20);
    ParameterBlock params{};
    // The rate is a float at offset 1 of the block, where a float is not aligned, so it is stored
    // through storeF32 and not through a float pointer.
    storeF32(params.data() + 1, 22050.0f);
    runEffect(documentTable.currentIndex, opChangeFrequency, params, params);
    // The 20 selected frames become 20 * 44100 / 22050 = 40, and the document's 100 become 100 -
    // 20 + 40 = 120.
    EXPECT_EQ(latestEntry().count2, 40);
    EXPECT_EQ(current().frameCount, 120);
}

TEST_F(EditOperations, AnEditWithoutMemoryChangesNothingAndSaysSo) {
    openWav("tight.wav", 1, 8, 11025, Bytes(100, 7));
    run(command::selectAll);
    run(command::copy);
    // A cursor, so that the paste has to add its 100 bytes. Over the whole selection it would
    // replace 100 bytes with 100 and need no growth.
    selectFrames(0, 0);
    setSampleAllocationLimit(150);  // the document cannot grow by 100 bytes to 200
    run(command::paste);
    EXPECT_EQ(platform.messages,
              std::vector{warning(messages::outOfMemoryForSamples, messages::memoryError)});
    EXPECT_EQ(current().dataBytes, 100);
    // An entry left behind here would let Undo take back an edit that was not made.
    EXPECT_EQ(undoJournal.entryCount, 0);
    EXPECT_FALSE(current().modified);
}

TEST_F(EditOperations, APartlyLoadedDocumentRefusesEdits) {
    openWav("window.wav", 1, 8, 11025, Bytes(100, 7));
    current().windowLength = 50;  // as when only the file's start fitted in memory
    // Frames 10 to 14 lie within the 50 loaded bytes, and the delete is refused all the same: a
    // windowLength below dataBytes is enough.
    selectFrames(10, 5);
    run(command::deleteSelection);
    EXPECT_EQ(platform.messages, std::vector{warning(messages::documentTooLargeToEdit,
                                                     messages::memoryError)});
    EXPECT_EQ(current().dataBytes, 100);
    EXPECT_EQ(undoJournal.entryCount, 0);
}

// The executor only says why; the layer above shows it.
TEST_F(EditOperations, ARefusedEditSaysWhyAndShowsNothingItself) {
    openWav("edit.wav", 1, 8, 11025, Bytes(100, 7));
    selectFrames(10, 5);
    setSampleAllocationLimit(4);  // not even the five saved bytes
    EXPECT_EQ(runQuickEffect(documentTable.currentIndex, opInvert), EditOutcome::outOfMemory);
    // -1 lifts the limit, so that the short window is the only cause of the next refusal.
    setSampleAllocationLimit(-1);
    current().windowLength = 50;
    EXPECT_EQ(deleteSelection(documentTable.currentIndex), EditOutcome::partlyLoaded);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(current().dataBytes, 100);
    EXPECT_EQ(undoJournal.entryCount, 0);
    // With the window back at the full 100 bytes the same selection can be inverted, so neither
    // refusal left anything behind that blocks a later edit.
    current().windowLength = 100;
    EXPECT_EQ(runQuickEffect(documentTable.currentIndex, opInvert), EditOutcome::done);
}

TEST_F(EditOperations, InsertSilenceAtTheSelectionStartOfItsLength) {
    openWav("silence.wav", 1, 8, 11025, {1, 2, 3});
    selectFrames(1, 2);
    // The selection gives only the place and the length: two frames of 0x80, silence in 8-bit
    // samples, go in before the value 2, and the selected 2 and 3 stay. Nothing is replaced, so
    // the journal has no bytes to hold.
    insertSilenceAtSelection(documentTable.currentIndex, ParameterBlock{});
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 0x80, 0x80, 2, 3}));
    EXPECT_EQ(undoJournal.bytesHeld, 0);
}

TEST_F(EditOperations, AnyNewEditEndsEveryRedo) {
    openWav("a.wav", 1, 8, 11025, {1, 2, 3, 4});
    selectFrames(0, 2);
    run(command::deleteSelection);
    run(command::undo);
    openWav("b.wav", 1, 8, 11025, {5, 6, 7, 8});
    selectFrames(0, 2);
    run(command::deleteSelection);
    run(350);
    // The bytes expected are those of a.wav with its delete undone. A redo that had outlived the
    // edit of b.wav would give 3, 4 instead.
    run(command::redo);
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 2, 3, 4}));
}

// 16-bit stereo at 44100 Hz: a tone with quiet stretches, long enough for every long effect to
// report several steps.
Bytes longStereoSound(std::int32_t frames) {
    // Two values go in for each frame, one per channel, so 200000 frames make 800000 bytes.
    std::vector<std::int16_t> values;
    for (std::int32_t i = 0; i < frames; ++i) {
        // Of each 20000 frames the first 15000 reach up to 9000 and the last 5000 only up to 90.
        // The second channel is the first one inverted at half its height, so the two differ.
        const double tone = 9000.0 * std::sin(i * 0.031 + 0.5) * (i % 20000 < 15000 ? 1.0 : 0.01);
        values.push_back(static_cast<std::int16_t>(tone));
        values.push_back(static_cast<std::int16_t>(-tone / 2));
    }
    return samples16(values);
}

// Builds the block for opChangeFrequency: the new rate at offset 1 and zero in the other bytes.
ParameterBlock rateChange(float virtualRate) {
    ParameterBlock params{};
    storeF32(params.data() + 1, virtualRate);
    return params;
}

// name only labels a failure, while title is the text the progress display must show, so several
// rows can share one title.
struct LongEffect {
    const char* name;
    std::int8_t opcode;
    ParameterBlock params;
    std::int32_t frames;
    const char* title;
};

// Each long routine, and each of the resampler's ways.
std::vector<LongEffect> longEffects() {
    // In a 44100 Hz document the three rates stretch the sound by 1/2, 2 and 1.47: 200000 frames
    // become 100000, and 100000 become 200000 or 147000. Each row needs enough frames for at least
    // two updates, since one test cancels at the second.
    return {
        {"vibrate with itself", opVibrate, toParameters(VibrateParams{0.5f, 0, 20.0f}), 40000,
         "Vibrate"},
        {"geometric echo", opEcho, toParameters(EchoParams{0.5f, 50, 0}), 200000, "Echo"},
        {"linear echo", opEcho, toParameters(EchoParams{0.5f, 50, 1}), 200000, "Echo"},
        {"echo without delay", opEcho, toParameters(EchoParams{0.5f, 0, 0}), 200000, "Echo"},
        {"noise removal", opNoiseRemoval,
         toParameters(NoiseRemovalParams{parabolicTransition, 256}), 200000, "Noise Removal"},
        {"a higher frequency, thinned", opChangeFrequency, rateChange(88200.0f), 200000,
         "Change Frequency"},
        {"a lower frequency, by phases", opChangeFrequency, rateChange(22050.0f), 100000,
         "Change Frequency"},
        {"a lower frequency, interpolated", opChangeFrequency, rateChange(30000.0f), 100000,
         "Change Frequency"},
    };
}

// A clock a second on at each reading shows the work at its first step and moves the bar at
// every one.
TEST_F(EditOperations, ACancelledEffectLeavesTheDocumentItsJournalAndItsStateAsTheyWere) {
    for (const LongEffect& effect : longEffects()) {
        for (const int cancelAt : {1, 2}) {
            SCOPED_TRACE(std::string(effect.name) + ", cancelled at update " +
                         std::to_string(cancelAt));
            resetProgramState();
            platform.progress.clear();
            // The clock stands still while the document is opened and its history is made, so that
            // the effect alone can show progress.
            platform.clockStepMs = 0;
            platform.cancelAtUpdate = 0;
            openWav("long.wav", 2, 16, 44100, longStereoSound(effect.frames));
            // An undone edit, which a new edit would end.
            selectFrames(0, 10);
            run(command::invert);
            run(command::undo);
            const Bytes before = samplesOf(current());
            const std::int32_t journalBefore = undoJournal.entryCount;
            const std::int64_t heldBefore = undoJournal.bytesHeld;

            platform.clockStepMs = 1000;
            platform.cancelAtUpdate = cancelAt;
            // A cursor: the effect works on the whole document.
            selectFrames(7, 0);
            const EditOutcome outcome =
                runEffect(documentTable.currentIndex, effect.opcode, effect.params, effect.params);
            EXPECT_EQ(outcome, EditOutcome::cancelled);
            // reportEdit returns true for a cancelled edit and shows no message, which the check
            // of platform.messages below confirms.
            EXPECT_TRUE(reportEdit(outcome));
            EXPECT_EQ(samplesOf(current()), before);
            EXPECT_EQ(current().frameCount, effect.frames);
            // Seven frames of 4 bytes. The cursor stays where it was, although the effect took the
            // whole document as its range.
            EXPECT_EQ(current().selStart, 7 * 4);
            EXPECT_EQ(current().selLength, 0);
            EXPECT_EQ(undoJournal.entryCount, journalBefore);
            EXPECT_EQ(undoJournal.bytesHeld, heldBefore);
            // The undone invert can still be redone, so an effect may end the redo only once it
            // can no longer be cancelled.
            EXPECT_TRUE(canRedo(documentTable.currentIndex));
            EXPECT_FALSE(current().modified);
            EXPECT_TRUE(platform.messages.empty());
            ASSERT_EQ(platform.progress.size(), 1u);
            EXPECT_EQ(platform.progress[0].name, effect.title);
            EXPECT_TRUE(platform.progress[0].cancellable);
            // One fraction for each update up to the Cancel; one more would mean that the effect
            // had worked on after it.
            EXPECT_EQ(platform.progress[0].fractions.size(), static_cast<std::size_t>(cancelAt));
            EXPECT_TRUE(platform.progress[0].closed);
        }
    }
}

TEST_F(EditOperations, AnEffectShownWhileItRunsGivesTheSameBytes) {
    for (const LongEffect& effect : longEffects()) {
        SCOPED_TRACE(effect.name);
        Bytes unseen;
        // The still clock must come first: its run shows no progress and leaves in unseen the
        // bytes that the shown run is compared with.
        for (const std::int64_t stepMs : {0, 1000}) {
            resetProgramState();
            platform.progress.clear();
            platform.clockStepMs = 0;
            openWav("long.wav", 2, 16, 44100, longStereoSound(effect.frames));
            platform.clockStepMs = stepMs;
            selectFrames(0, effect.frames);
            EXPECT_EQ(
                runEffect(documentTable.currentIndex, effect.opcode, effect.params, effect.params),
                EditOutcome::done);
            if (stepMs == 0) {
                EXPECT_TRUE(platform.progress.empty());
                unseen = samplesOf(current());
                continue;
            }
            EXPECT_EQ(samplesOf(current()), unseen);
            EXPECT_EQ(undoJournal.entryCount, 1);
            ASSERT_EQ(platform.progress.size(), 1u);
            const std::vector<double>& fractions = platform.progress[0].fractions;
            EXPECT_GE(fractions.size(), 2u);
            // The bar may stand still from one update to the next, but it must not go back or pass
            // the whole.
            EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
            EXPECT_LE(fractions.back(), 1.0);
            EXPECT_TRUE(platform.progress[0].closed);
        }
    }
}

// An edit too large for the journal runs on a copy of its range kept for Cancel alone; where
// nobody can cancel, or without the memory for the copy, it runs to its end.
TEST_F(EditOperations, AnEditBeyondUndoIsPutBackWhenCancelledAndRunsOnWithoutACopy) {
    const struct {
        const char* name;
        bool cancelOffered;
        bool memoryForTheCopy;
    } cases[] = {
        {"with memory for the copy", true, true},
        {"without", true, false},
        {"where nobody can cancel", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        platform.progress.clear();
        platform.clockStepMs = 0;
        platform.cancelOffered = c.cancelOffered;
        openWav("long.wav", 2, 16, 44100, longStereoSound(200000));
        const Bytes before = samplesOf(current());
        // The range takes 800000 bytes, far beyond this budget, so runEffect refuses it and leaves
        // the operation pending for executeOperation.
        undoJournal.byteBudget = 1000;
        if (!c.memoryForTheCopy) {
            // The echo stays within the document's length, so this limit denies the copy kept for
            // Cancel but not the effect itself.
            setSampleAllocationLimit(100);
        }
        platform.clockStepMs = 1000;
        platform.cancelAtUpdate = 1;
        const ParameterBlock params = toParameters(EchoParams{0.5f, 50, 0});
        selectFrames(0, 200000);
        EXPECT_EQ(runEffect(documentTable.currentIndex, opEcho, params, params),
                  EditOutcome::tooLargeToUndo);
        // Cancelling takes both: a user who can press it and a copy to put back. In the other two
        // cases the platform is still set to cancel at update 1, and the edit must run to its end
        // regardless.
        const bool putBack = c.cancelOffered && c.memoryForTheCopy;
        EXPECT_EQ(executeOperation(BeyondUndo::allow),
                  putBack ? EditOutcome::cancelled : EditOutcome::done);
        setSampleAllocationLimit(-1);
        EXPECT_EQ(samplesOf(current()) == before, putBack);
        EXPECT_EQ(current().modified, !putBack);
        ASSERT_EQ(platform.progress.size(), 1u);
        EXPECT_EQ(platform.progress[0].cancellable, putBack);
    }
}

// Copying a long range for undo is part of the work shown: even an effect without steps of
// its own (Invert) shows the work while its range is copied, and Cancel there changes nothing.
TEST_F(EditOperations, TheCopyOfALongRangeShowsTheWorkAndCanBeCancelled) {
    // The value must not be 0: inverted 16-bit silence is silence again, and the check that the
    // second invert changes the samples would fail.
    openWav("long.wav", 2, 16, 44100, Bytes(std::size_t{24} << 20, 0x11));  // 24 MiB
    selectFrames(0, current().frameCount);
    const Bytes before = samplesOf(current());
    platform.progress.clear();
    platform.clockStepMs = 1000;
    platform.cancelAtUpdate = 1;
    run(command::invert);
    ASSERT_EQ(platform.progress.size(), 1u);
    EXPECT_EQ(platform.progress[0].name, "Invert");
    EXPECT_TRUE(platform.progress[0].cancellable);
    EXPECT_EQ(samplesOf(current()), before);
    EXPECT_FALSE(current().modified);
    EXPECT_EQ(undoJournal.entryCount, 0);

    // Without a Cancel the same command goes through, on the selection that the cancelled one left
    // in place.
    platform.cancelAtUpdate = 0;
    run(command::invert);
    EXPECT_NE(samplesOf(current()), before);
    EXPECT_EQ(undoJournal.entryCount, 1);
}

// Undo and Redo of a long edit show their work, which cannot be cancelled; a Cancel pressed
// while a Delete moves the tail cannot stop it halfway either, and the Delete is done whole.
TEST_F(EditOperations, MovingALongTailShowsTheWorkAndNeverStopsHalfway) {
    Bytes samples(std::size_t{24} << 20);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // i * 7 alone repeats every 256 bytes. Adding i / 4096 changes the pattern from one
        // 4096-byte stretch to the next, so a tail moved by a whole stretch too far would show.
        samples[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
    }
    openWav("tail.wav", 2, 16, 44100, samples);
    // One frame of 4 bytes goes from the front, so nearly all of the 24 MiB have to move.
    selectFrames(0, 1);
    platform.progress.clear();
    platform.clockStepMs = 1000;
    platform.cancelAtUpdate = 1;
    run(command::deleteSelection);
    EXPECT_EQ(samplesOf(current()), Bytes(samples.begin() + 4, samples.end()));
    EXPECT_EQ(undoJournal.entryCount, 1);

    platform.cancelAtUpdate = 0;
    // Undo comes before Redo, so the document ends without its first frame again, as the check
    // after the loop expects.
    for (const CommandWord command : {command::undo, command::redo}) {
        platform.progress.clear();
        run(command);
        ASSERT_EQ(platform.progress.size(), 1u);
        // The loop variable has the same name as the namespace, but before :: only namespaces,
        // types and templates are looked up, so command::undo still finds the constant.
        EXPECT_EQ(platform.progress[0].name, command == command::undo ? "Undo" : "Redo");
        EXPECT_FALSE(platform.progress[0].cancellable);
    }
    EXPECT_EQ(samplesOf(current()), Bytes(samples.begin() + 4, samples.end()));
}

}  // namespace
}  // namespace tessarune
