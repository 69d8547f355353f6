/*
 * Converts documents between sample rates, bit depths and channel counts and checks the samples,
 * the header, the positions and the history afterwards. A test opens a document, converts it
 * through a function or a command, and reads the result from the current document and header. The
 * source format passed in has to match the document's, so it is often taken from layout() just
 * before the call. Resampling comes first, then the bit depth, then the channels, all as one edit.
 * The later tests use the platform's clock and Cancel, the journal's budget and an allocation
 * limit to steer how a conversion runs or stops.
 */
#include "editing/format_conversion.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/command_ids.h"
#include "document/messages.h"
#include "document/sample_block.h"
#include "editing/edit_messages.h"
#include "editing/undo_journal.h"
#include "formats/mixing.h"
#include "formats/resampling.h"
#include "program/edit_reports.h"
#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::Format;
using testing::formatOf;
using testing::samples16;
using testing::warning;

// Bytes that differ from frame to frame and channel to channel.
Bytes varied(std::size_t count) {
    // Gives 19, 92, 165, 238, 55 and so on, modulo 256. As 73 is odd, 256 bytes in a row all
    // differ before the pattern repeats.
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 73 + 19);
    }
    return bytes;
}

// The outcome as the user meets it: a refusal is shown; true when the document was converted.
bool converts(EditOutcome outcome) { return reportEdit(outcome) && outcome == EditOutcome::done; }

// A document of that layout and rate, converted to newRate and the layout to.
struct Conversion {
    const char* name;
    std::uint16_t channels;
    std::uint16_t bits;
    std::uint32_t rate;
    // Equal to rate where only the layout is to change.
    std::uint32_t newRate;
    FormatCode to;
};

class FormatConversion : public testing::AppTest {
  protected:
    // This and the two below look at the current document anew on each call, so after openWav they
    // speak of the document just opened.
    static int doc() { return documentTable.currentIndex; }
    static const WavHeader& header() { return *documentTable.currentHeader; }
    // Read from the header, so after a conversion it gives the new layout. A test that needs the
    // old one later has to keep it beforehand.
    static FormatCode layout() { return formatCodeOf(header().channels, header().bitsPerSample); }
};

TEST_F(FormatConversion, LayoutsChangeBitDepthBeforeChannels) {
    struct Case {
        const char* name;
        std::uint16_t channels;
        std::uint16_t bits;
        Bytes samples;
        FormatCode to;
        MixOptions options;
        Bytes expected;
    };
    // Raw mixing adds the channels at full height: 255 and 255 widen to 32512 each, and their sum
    // is held at 32767; 0 and 0 widen to -32768 each and are held at -32768; 128 and 129 give 0 +
    // 256 = 256.
    const MixOptions rawToMono{0, mixRaw, mixRaw, 0};
    // Each channel gets half of the widened value: 129 widens to 256 and gives 128 twice, 0 gives
    // -16384 and 255 gives 32512 / 2 = 16256.
    const MixOptions halvedToStereo{0, mixRaw, mixHalf, 1};
    // Widening takes (value - 128) * 256, and narrowing keeps the upper byte and adds 128, so -1
    // narrows to 127 and not to 128. In the first case 32767 and -1 narrow to 127 and -1, whose
    // half sum is 63, stored as 191.
    const Case cases[] = {
        // Combined at 16 bits, (384, 128) would give 129.
        {"16-bit stereo to 8-bit mono combines the narrowed values",
         2,
         16,
         samples16({384, 128, -32768, -32768, 32767, -1}),
         mono8,
         startupMixOptions,
         {128, 0, 191}},
        // Combined at 8 bits, (255, 255) would give 127 * 256.
        {"8-bit stereo to 16-bit mono combines the widened values",
         2,
         8,
         {255, 255, 0, 0, 128, 129},
         mono16,
         rawToMono,
         samples16({32767, -32768, 256})},
        {"8-bit mono to 16-bit stereo halves at 16 bits",
         1,
         8,
         {129, 0, 255},
         stereo16,
         halvedToStereo,
         samples16({128, 128, -16384, -16384, 16256, 16256})},
        {"16-bit mono to 8-bit stereo copies the upper bytes",
         1,
         16,
         samples16({-32768, -1, 0, 32767}),
         stereo8,
         startupMixOptions,
         {0, 0, 127, 127, 128, 128, 255, 255}},
        {"8-bit stereo to 8-bit mono under half-and-half",
         2,
         8,
         {255, 1, 200, 100},
         mono8,
         startupMixOptions,
         {128, 150}},
        {"8-bit mono to 16-bit mono",
         1,
         8,
         {0, 128, 255},
         mono16,
         startupMixOptions,
         samples16({-32768, 0, 32512})},
        {"stereo to stereo changes no sample", 2, 16, samples16({1, -2, 3, -4}), stereo16,
         startupMixOptions, samples16({1, -2, 3, -4})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        platform.messages.clear();
        // convertLayout is given no mix options; it goes by this shared setting, which therefore
        // has to be in place before the call.
        mixOptions = c.options;
        openWav("layout.wav", c.channels, c.bits, 11025, c.samples);
        // converts asks for the outcome done, so the stereo to stereo case must report a finished
        // conversion too, not that there was nothing to do.
        ASSERT_TRUE(converts(convertLayout(doc(), layout(), c.to)));
        EXPECT_EQ(samplesOf(current()), c.expected);
        EXPECT_EQ(layout(), c.to);
        EXPECT_TRUE(platform.messages.empty());
    }
}

TEST_F(FormatConversion, DerivedFieldsFollowTheNewFormat) {
    struct Case {
        const char* name;
        std::uint16_t channels;
        std::uint16_t bits;
        std::uint32_t rate;
        FormatCode to;
        Format expected;
        std::int8_t formatIndex;
        std::int32_t baseline;
    };
    // The block align is channels * bits / 8 and the byte rate is rate * block align, as in 44100
    // * 2 = 88200 for 16-bit mono. The format index is the entry's place in the format list, or -1
    // for a rate such as 48000 Hz that is not in it.
    const Case cases[] = {
        {"16-bit stereo to mono halves the byte rate",
         2,
         16,
         44100,
         mono16,
         {1, 16, 44100, 2, 88200},
         10,
         32768},
        {"16-bit to 8-bit takes the 8-bit baseline",
         2,
         16,
         22050,
         stereo8,
         {2, 8, 22050, 2, 44100},
         5,
         128},
        {"8-bit mono to 16-bit stereo", 1, 8, 11025, stereo16, {2, 16, 11025, 4, 44100}, 3, 32768},
        {"a rate outside the list has no format index",
         2,
         16,
         48000,
         mono8,
         {1, 8, 48000, 1, 48000},
         -1,
         128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        const std::int32_t frames = 5;
        openWav("derived.wav", c.channels, c.bits, c.rate,
                varied(static_cast<std::size_t>(frames * c.channels * c.bits / 8)));
        ASSERT_TRUE(converts(convertLayout(doc(), layout(), c.to)));
        EXPECT_EQ(formatOf(header()), c.expected);
        EXPECT_EQ(current().blockAlign, c.expected.blockAlign);
        EXPECT_EQ(current().frameCount, frames);
        EXPECT_EQ(current().dataBytes, frames * c.expected.blockAlign);
        // The loaded window has to follow the new size: a windowLength below dataBytes marks a
        // document as partly loaded, and later edits would be refused.
        EXPECT_EQ(current().windowLength, current().dataBytes);
        EXPECT_EQ(current().formatIndex, c.formatIndex);
        // EXPECT_EQ takes its arguments by reference, and a reference cannot bind to such a field,
        // hence the copy.
        const std::int32_t baseline = current().attributes.baseline;  // a packed field
        EXPECT_EQ(baseline, c.baseline);
    }
}

TEST_F(FormatConversion, RateChangesTakeTheFloorOfTheScaledLength) {
    struct Case {
        const char* name;
        std::uint32_t rate;
        std::int32_t frames;
        std::uint32_t newRate;
        std::int32_t newFrames;
    };
    // The new length is frames * newRate / rate without its fraction: 3 * 11025 / 44100 = 0.75
    // gives 0, 7 / 2 = 3.5 gives 3, and 7 * 8000 / 11025 = 5.08 gives 5.
    const Case cases[] = {
        {"three frames at 44100 Hz leave none at 11025 Hz", 44100, 3, 11025, 0},
        {"halving an odd count rounds down", 44100, 7, 22050, 3},
        {"doubling", 11025, 3, 22050, 6},
        {"quadrupling", 11025, 5, 44100, 20},
        {"the same rate keeps every frame", 22050, 5, 22050, 5},
        {"a ratio that is no power of two", 11025, 7, 8000, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        const Bytes source = varied(static_cast<std::size_t>(2 * c.frames));
        openWav("rate.wav", 1, 16, c.rate, source);

        // The document's samples are what resampling the run by itself gives.
        Bytes expected = source;
        // resample works in place, so the buffer must hold the longer of the two runs: 3 frames
        // raised to 6 need 12 bytes where the source has 6.
        expected.resize(std::max(source.size(), static_cast<std::size_t>(2 * c.newFrames)));
        // Must come before convertFormat, while header() still describes the source format that
        // resample reads.
        ASSERT_FALSE(resample(expected.data(), header(), c.newRate, 0, c.frames));
        // Cuts off what a lowered rate leaves behind the new end; with no frames left the expected
        // bytes are empty.
        expected.resize(static_cast<std::size_t>(2 * c.newFrames));

        ASSERT_TRUE(converts(convertFormat(doc(), c.rate, mono16, c.newRate, mono16)));
        EXPECT_EQ(current().frameCount, c.newFrames);
        EXPECT_EQ(current().dataBytes, 2 * c.newFrames);
        EXPECT_EQ(samplesOf(current()), expected);
        EXPECT_EQ(formatOf(header()), (Format{1, 16, c.newRate, 2, 2 * c.newRate}));
    }
}

TEST_F(FormatConversion, SixteenBitStereoToEightBitMonoResamplesThenNarrowsThenCombines) {
    // Lowering the rate keeps source frames 0 and 3, the last.
    openWav("three.wav", 2, 16, 44100,
            samples16({384, 128, 5000, 5000, -7000, 7000, -32768, 32767}));
    // Frame 0 narrows to 1 and 0, the last frame to -128 and 127. The shift rounds down, so the
    // sum -1 stays -1 and is stored as 127. Combining before narrowing would make 256 of frame 0,
    // which narrows to 1 and is stored as 129.
    ASSERT_TRUE(converts(convertFormat(doc(), 44100, stereo16, 22050, mono8)));
    // (1 + 0) >> 1 and (-128 + 127) >> 1.
    EXPECT_EQ(samplesOf(current()), (Bytes{128, 127}));
    EXPECT_EQ(formatOf(header()), (Format{1, 8, 22050, 1, 22050}));
    EXPECT_EQ(current().formatIndex, 4);
}

TEST_F(FormatConversion, AConversionEqualsItsStepsDoneOneByOne) {
    const Conversion cases[] = {
        {"16-bit stereo 44100 Hz to 8-bit mono 22050 Hz", 2, 16, 44100, 22050, mono8},
        {"8-bit mono 11025 Hz to 16-bit stereo 44100 Hz", 1, 8, 11025, 44100, stereo16},
        {"8-bit stereo 22050 Hz to 16-bit mono 11025 Hz", 2, 8, 22050, 11025, mono16},
        {"16-bit mono 11025 Hz to 8-bit stereo 22050 Hz", 1, 16, 11025, 22050, stereo8},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        // Seven frames, an odd number, so that halving the rate has a fraction to drop: 3.5
        // becomes 3.
        const Bytes source = varied(static_cast<std::size_t>(7 * c.channels * c.bits / 8));
        openWav("whole.wav", c.channels, c.bits, c.rate, source);
        // Kept for the steps below, because layout() no longer gives the source layout once the
        // document has been converted.
        const FormatCode from = layout();
        ASSERT_TRUE(converts(convertFormat(doc(), c.rate, from, c.newRate, c.to)));

        openWav("steps.wav", c.channels, c.bits, c.rate, source);
        // Bit 0 of a FormatCode tells the channels and bit 1 the sample width. This takes the
        // channels of the source and the width of the target, so 16-bit stereo to 8-bit mono goes
        // through 8-bit stereo.
        const FormatCode widthChanged = static_cast<FormatCode>((from & 1) | (c.to & 2));
        // The same layout on both sides, so only the rate changes here; the next two lines change
        // only the width and then only the channels.
        ASSERT_TRUE(converts(convertFormat(doc(), c.rate, from, c.newRate, from)));
        ASSERT_TRUE(converts(convertLayout(doc(), from, widthChanged)));
        ASSERT_TRUE(converts(convertLayout(doc(), widthChanged, c.to)));

        // whole.wav is document 0 and steps.wav document 1, which holds because the table was
        // reset at the start of the case.
        EXPECT_EQ(samplesOf(document(1)), samplesOf(document(0)));
        EXPECT_EQ(formatOf(documentTable.headers[1]), formatOf(documentTable.headers[0]));
    }
}

TEST_F(FormatConversion, AnEmptyDocumentTakesTheNewFormat) {
    openWav("empty.wav", 2, 16, 44100, {});
    // Having no samples is no reason to refuse: the conversion counts as done and the header takes
    // the new format, entry 0 of the format list.
    ASSERT_TRUE(converts(convertFormat(doc(), 44100, stereo16, 11025, mono8)));
    EXPECT_EQ(formatOf(header()), (Format{1, 8, 11025, 1, 11025}));
    EXPECT_EQ(current().dataBytes, 0);
    EXPECT_EQ(current().frameCount, 0);
    EXPECT_EQ(current().formatIndex, 0);

    // A second conversion, this time to larger frames, must still find nothing to move and keep
    // the cursor at 0.
    ASSERT_TRUE(converts(convertLayout(doc(), mono8, stereo16)));
    EXPECT_EQ(formatOf(header()), (Format{2, 16, 11025, 4, 44100}));
    EXPECT_EQ(current().blockAlign, 4);
    EXPECT_EQ(current().dataBytes, 0);
    EXPECT_EQ(current().selStart, 0);
    EXPECT_EQ(current().selLength, 0);
}

// The view and the selection stay at the same time of the sound, in the new frames.
TEST_F(FormatConversion, TheSelectionAndTheViewKeepTheirTime) {
    struct Case {
        const char* name;
        std::uint16_t channels;
        std::uint16_t bits;
        std::uint32_t rate;
        std::int32_t frames;
        std::int32_t selStart, selEnd, viewStart;  // bytes
        std::uint32_t newRate;  // 0: the layout alone
        FormatCode to;
        std::int32_t newStart, newEnd, newLength, newView;
    };
    // Positions are scaled as frames, then turned into bytes of the new size. For half the rate,
    // bytes 4000 to 4796 are frames 1000 to 1199, which become 500 to 599. The end is scaled as
    // the end of its frame: at twice the rate frame 19 ends at 20, which becomes 40, so the last
    // frame is 39 and not 38.
    const Case cases[] = {
        {"smaller frames", 2, 16, 11025, 8, 0, 4, 4, 0, mono8, 0, 1, 2, 1},
        {"near the end", 2, 16, 11025, 4, 8, 12, 12, 0, mono8, 2, 3, 2, 3},
        {"larger frames", 1, 8, 11025, 8, 3, 5, 7, 0, stereo16, 12, 20, 12, 28},
        {"half the rate and a quarter of the frame", 2, 16, 44100, 2000, 4000, 4796, 3200, 22050,
         mono8, 500, 599, 100, 400},
        {"twice the rate", 1, 8, 11025, 100, 10, 19, 5, 22050, mono8, 20, 39, 20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        openWav("selection.wav", c.channels, c.bits, c.rate,
                varied(static_cast<std::size_t>(c.frames * c.channels * c.bits / 8)));
        current().selStart = c.selStart;
        current().selEnd = c.selEnd;
        // selEnd is the start of the last selected frame, so the length is one frame more than the
        // difference. A selection of one frame has equal ends just as a cursor has, and only
        // selLength tells them apart.
        current().selLength = c.selEnd - c.selStart + header().blockAlign;
        current().viewStart = c.viewStart;
        if (c.newRate == 0) {
            ASSERT_TRUE(converts(convertLayout(doc(), layout(), c.to)));
        } else {
            ASSERT_TRUE(converts(convertFormat(doc(), c.rate, layout(), c.newRate, c.to)));
        }
        EXPECT_EQ(current().selStart, c.newStart);
        EXPECT_EQ(current().selEnd, c.newEnd);
        EXPECT_EQ(current().selLength, c.newLength);
        EXPECT_EQ(current().viewStart, c.newView);
    }
}

TEST_F(FormatConversion, ABlockThatCannotGrowChangesNothing) {
    struct Case {
        const char* name;
        std::uint16_t channels;
        std::uint16_t bits;
        std::uint32_t rate;
        std::uint32_t newRate;  // 0: the layout alone
        FormatCode to;
        bool converted;
    };
    // Each document has four frames. Widening 8-bit mono to 16-bit stereo takes 16 bytes for 4,
    // and 8-bit stereo to 16-bit mono goes from 8 through 16 back to 8. In the fourth case two
    // frames are left after resampling, yet as 16-bit stereo they need 8 bytes where the block had
    // 4.
    const Case cases[] = {
        {"widening", 1, 8, 11025, 0, stereo16, false},
        // Ends as large as it began, but passes through 16-bit stereo.
        {"8-bit stereo to 16-bit mono", 2, 8, 11025, 0, mono16, false},
        {"raising the rate", 1, 16, 11025, 22050, mono16, false},
        // Resampling alone would fit; the wider layout after it would not.
        {"a lower rate in a larger layout", 1, 8, 44100, 22050, stereo16, false},
        {"narrowing needs no room", 2, 16, 44100, 0, mono8, true},
        {"a lower rate needs no room", 2, 16, 44100, 11025, stereo16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        platform.messages.clear();
        openWav("full.wav", c.channels, c.bits, c.rate,
                varied(static_cast<std::size_t>(4 * c.channels * c.bits / 8)));
        // From here on no block larger than the document's own can be had.
        setSampleAllocationLimit(current().samples.capacity());
        const Bytes before = samplesOf(current());
        const Format format = formatOf(header());
        const bool converted = c.newRate == 0
                                   ? converts(convertLayout(doc(), layout(), c.to))
                                   : converts(convertFormat(doc(), c.rate, layout(), c.newRate, c.to));
        EXPECT_EQ(converted, c.converted);
        // The layout has to stay whole as well: a refusal that came after the bit depth had
        // changed would show here.
        EXPECT_EQ(layout(), c.converted ? c.to : formatCodeOf(c.channels, c.bits));
        if (!c.converted) {
            EXPECT_EQ(platform.messages,
                      std::vector{warning(messages::outOfMemoryForSamples, messages::memoryError)});
            EXPECT_EQ(samplesOf(current()), before);
            EXPECT_EQ(formatOf(header()), format);
            EXPECT_EQ(current().frameCount, 4);
            EXPECT_EQ(current().blockAlign, format.blockAlign);
        } else {
            EXPECT_TRUE(platform.messages.empty());
        }
    }
}

TEST_F(FormatConversion, RefusedConversionsChangeNothing) {
    struct Case {
        const char* name;
        bool partlyLoaded;
        // A plain function pointer is enough because the lambdas capture nothing. The document
        // comes in as an argument, as it is opened only later, inside the loop.
        bool (*convert)(int doc);
        bool shown;
    };
    // A partly loaded document is refused with a message, since a user can meet that case. Wrong
    // arguments are refused silently. The overflow is 0x7FFFFFFF * 4 = 8589934588, which does not
    // fit the header's 32-bit byte rate.
    const Case cases[] = {
        {"a partly loaded document, layout", true,
         [](int d) { return converts(convertLayout(d, stereo16, mono8)); }, true},
        {"a partly loaded document, format", true,
         [](int d) { return converts(convertFormat(d, 44100, stereo16, 11025, stereo16)); }, true},
        {"a source layout that is not the document's", false,
         [](int d) { return converts(convertLayout(d, mono8, stereo8)); }, false},
        {"a source rate that is not the document's", false,
         [](int d) { return converts(convertFormat(d, 22050, stereo16, 11025, stereo16)); }, false},
        {"a zero rate", false, [](int d) { return converts(convertFormat(d, 44100, stereo16, 0, mono8)); },
         false},
        {"a rate whose byte rate overflows", false,
         [](int d) { return converts(convertFormat(d, 44100, stereo16, 0x7FFFFFFF, stereo16)); }, false},
        {"no such layout", false, [](int d) { return converts(convertLayout(d, stereo16, 4)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        platform.messages.clear();
        openWav("refused.wav", 2, 16, 44100, varied(16));
        if (c.partlyLoaded) {
            // Half of the 16 bytes, which makes the document a partly loaded one.
            current().windowLength = 8;
        }
        const Bytes before(current().samples.data(), current().samples.data() + 16);
        EXPECT_FALSE(c.convert(doc()));
        if (c.shown) {
            EXPECT_EQ(platform.messages, std::vector{warning(messages::documentTooLargeToEdit,
                                                             messages::memoryError)});
        } else {
            EXPECT_TRUE(platform.messages.empty());
        }
        EXPECT_EQ(Bytes(current().samples.data(), current().samples.data() + 16), before);
        EXPECT_EQ(formatOf(header()), (Format{2, 16, 44100, 4, 176400}));
        EXPECT_EQ(current().dataBytes, 16);
    }
}

TEST_F(FormatConversion, AConversionThatCannotBeMadeKeepsTheHistory) {
    // Convert to Stereo, Convert to 44100 Hz 16-bit, and the dialog's 44100 Hz 16-bit stereo.
    for (const CommandWord conversion :
         {command::convertToStereo, command::convertTo44100Hz16Bit, CommandWord{0}}) {
        // 0 marks the dialog's case, which has no command here and calls convertToListedFormat
        // directly.
        SCOPED_TRACE(conversion);
        resetProgramState();
        openWav("kept.wav", 1, 8, 44100, varied(8));
        selectFrames(0, 1);
        run(command::deleteSelection);
        ASSERT_EQ(undoJournal.entryCount, 1);
        // Cleared after the delete, so that a failed conversion that marked the document would be
        // noticed.
        current().modified = false;
        // Seven frames of one byte are left after the delete; as 16-bit stereo, the dialog's
        // choice, they would take 28 bytes, which this limit denies.
        setSampleAllocationLimit(current().samples.capacity());
        if (conversion != 0) {
            run(conversion);
        } else {
            EXPECT_FALSE(converts(convertToListedFormat(11)));
        }
        EXPECT_EQ(undoJournal.entryCount, 1);
        EXPECT_FALSE(current().modified);
        setSampleAllocationLimit(-1);
        // The delete can still be undone and gives back the eighth byte, so the entry kept in the
        // journal still fits the document.
        run(command::undo);
        EXPECT_EQ(current().dataBytes, 8);
    }
}

TEST_F(FormatConversion, TheDialogsOkConvertsToTheChosenEntryAsOneEdit) {
    openWav("dialog.wav", 2, 16, 44100, varied(32));
    selectFrames(0, 1);
    run(command::deleteSelection);
    ASSERT_EQ(undoJournal.entryCount, 1);
    current().modified = false;

    // -1 means that no entry is chosen. The outcome is nothingToDo, and neither the journal nor
    // the modified flag nor the format may change.
    EXPECT_EQ(convertToListedFormat(-1), EditOutcome::nothingToDo);
    EXPECT_EQ(undoJournal.entryCount, 1);
    EXPECT_FALSE(current().modified);
    EXPECT_EQ(current().formatIndex, 11);

    // Entry 4 is 22050 Hz 8-bit mono, so rate, width and channels all change, yet the journal
    // grows by one entry only.
    ASSERT_TRUE(converts(convertToListedFormat(4)));
    EXPECT_EQ(undoJournal.entryCount, 2);
    EXPECT_TRUE(current().modified);
    EXPECT_EQ(formatOf(header()), (Format{1, 8, 22050, 1, 22050}));
    EXPECT_EQ(current().formatIndex, 4);
    EXPECT_EQ(current().dataBytes, 3);  // 7 frames at half the rate
}

// Everything a conversion may change, comparable as a whole.
struct DocumentState {
    // A field that a conversion can change has to be listed here and filled in stateOf, or the
    // tests that compare whole states would not notice it. The modified flag and the journal are
    // not part of it and are checked separately.
    Bytes samples;
    Format format;
    std::int32_t frameCount;
    std::int32_t dataBytes;
    std::int32_t selStart;
    std::int32_t selEnd;
    std::int32_t selLength;
    std::uint16_t blockAlign;
    std::int32_t viewStart;
    std::int32_t windowLength;
    std::int8_t formatIndex;
    std::int32_t baseline;
    std::vector<CueMarker> markers;

    // Compares the members one by one, so each member's type needs an == of its own.
    bool operator==(const DocumentState&) const = default;
};

// Fills DocumentState by position, so the two lists must keep the same order. Only the dataBytes
// in use are copied, since the block's capacity may be larger and the rest of it is no part of the
// sound.
DocumentState stateOf(const AudioDocument& document, const WavHeader& header) {
    return {Bytes(document.samples.data(), document.samples.data() + document.dataBytes),
            formatOf(header),
            document.frameCount,
            document.dataBytes,
            document.selStart,
            document.selEnd,
            document.selLength,
            document.blockAlign,
            document.viewStart,
            document.windowLength,
            document.formatIndex,
            document.attributes.baseline,
            document.markers};
}

// Cancelled at each step in turn: in the resampling, the bit depth and the channels.
TEST_F(FormatConversion, ACancelledConversionLeavesTheDocumentAndItsHistoryAsTheyWere) {
    struct Case {
        const char* name;
        std::uint16_t channels;
        std::uint16_t bits;
        std::uint32_t rate;
        bool (*convert)(int doc);
    };
    const Case cases[] = {
        {"16-bit stereo 44100 Hz to 8-bit mono 22050 Hz", 2, 16, 44100,
         [](int d) { return converts(convertFormat(d, 44100, stereo16, 22050, mono8)); }},
        {"8-bit mono 11025 Hz to 16-bit stereo 44100 Hz", 1, 8, 11025,
         [](int d) { return converts(convertFormat(d, 11025, mono8, 44100, stereo16)); }},
        {"8-bit stereo to 16-bit mono at the same rate", 2, 8, 22050,
         [](int d) { return converts(convertFormat(d, 22050, stereo8, 22050, mono16)); }},
        {"Convert to Mono", 2, 16, 44100, [](int d) { return converts(convertLayout(d, stereo16, mono16)); }},
        {"the dialog's 11025 Hz 8-bit mono", 2, 16, 44100,
         [](int) { return converts(convertToListedFormat(0)); }},
    };
    // Long enough for each conversion to show at least two updates, which the first run of each
    // case checks.
    constexpr std::size_t frames = 150000;
    for (const Case& c : cases) {
        int updates = 0;
        // The pass with 0 runs without a Cancel and sets updates. The passes after it cancel at
        // update 1, 2 and so on up to that number, so each update the conversion shows is tried
        // once.
        for (int cancelAt = 0; cancelAt == 0 || cancelAt <= updates; ++cancelAt) {
            SCOPED_TRACE(std::string(c.name) + ", cancelled at update " + std::to_string(cancelAt));
            resetProgramState();
            // The size from which a conversion counts as long enough to be cancellable; 0 lets the
            // length used here qualify.
            cancellableConversionBytes = 0;
            platform.progress.clear();
            platform.messages.clear();
            platform.clockStepMs = 0;
            openWav("long.wav", c.channels, c.bits, c.rate,
                    varied(frames * c.channels * c.bits / 8));
            selectFrames(0, 10);
            // Gives the document one journal entry that the cancelled conversion must leave alone.
            run(command::invert);
            current().modified = false;
            // An odd frame number: positions scaled to half the rate and then back would give 1000
            // instead of 1001, so a Cancel has to leave the old ones untouched.
            selectFrames(1001, 30);
            current().viewStart = 1001 * header().blockAlign;
            const DocumentState before = stateOf(current(), header());

            platform.clockStepMs = 1000;
            platform.cancelAtUpdate = cancelAt;
            const bool converted = c.convert(doc());
            // One display covers the whole conversion, although it goes through several steps.
            ASSERT_EQ(platform.progress.size(), 1u);
            EXPECT_EQ(platform.progress[0].name, "Convert Format");
            EXPECT_TRUE(platform.progress[0].closed);
            if (cancelAt == 0) {
                // The whole run, to learn how many updates it shows.
                EXPECT_TRUE(converted);
                updates = static_cast<int>(platform.progress[0].fractions.size());
                EXPECT_GE(updates, 2);
                continue;
            }
            EXPECT_FALSE(converted);
            // Samples, format, positions and markers are compared together, as a Cancel in a late
            // step comes when the earlier ones are already done.
            EXPECT_TRUE(stateOf(current(), header()) == before);
            EXPECT_EQ(undoJournal.entryCount, 1);
            EXPECT_FALSE(current().modified);
            EXPECT_TRUE(platform.messages.empty());
        }
    }
}

// Undo brings back the whole document of before, samples, format, positions and markers,
// and Redo the converted one; the edit before the conversion, in the old frames, undoes after.
TEST_F(FormatConversion, UndoAndRedoExchangeTheWholeDocument) {
    const Conversion cases[] = {
        {"16-bit stereo 44100 Hz to 8-bit mono 11025 Hz", 2, 16, 44100, 11025, mono8},
        {"8-bit mono 11025 Hz to 16-bit stereo 22050 Hz", 1, 8, 11025, 22050, stereo16},
        {"8-bit stereo to 16-bit mono", 2, 8, 22050, 22050, mono16},
        {"to the format it has", 1, 16, 44100, 44100, mono16},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        openWav("undo.wav", c.channels, c.bits, c.rate, varied(400u * c.channels * c.bits / 8));
        // The second marker is at 399, the last of the 400 frames, so one marker is near each end
        // of the sound.
        current().markers = {{1, 10, "ten", {}}, {2, 399, "end", {}}};
        selectFrames(0, 2);
        run(command::deleteSelection);
        const DocumentState deleted = stateOf(current(), header());
        selectFrames(100, 50);
        current().viewStart = 20 * header().blockAlign;
        // Taken after the selection and the view have moved, so that Undo must bring back the
        // positions from just before the conversion and not those the delete had left.
        const DocumentState before = stateOf(current(), header());

        ASSERT_TRUE(converts(convertFormat(doc(), c.rate, layout(), c.newRate, c.to)));
        const DocumentState converted = stateOf(current(), header());
        EXPECT_EQ(layout(), c.to);
        EXPECT_TRUE(canUndo(doc()));

        // Takes back the conversion alone. In the last case the format does not change, but had
        // that conversion made no entry of its own, this Undo would take back the delete and the
        // states would differ.
        run(command::undo);
        EXPECT_TRUE(stateOf(current(), header()) == before);
        EXPECT_TRUE(current().modified);  // the delete is still there
        run(command::redo);
        EXPECT_TRUE(stateOf(current(), header()) == converted);
        // The first Undo takes back the conversion again, the second the delete. The delete was
        // recorded in the old frames, so it needs the old block back before it can be undone.
        run(command::undo);
        run(command::undo);
        EXPECT_EQ(stateOf(current(), header()).samples, Bytes(varied(400u * c.channels * c.bits / 8)));
        // With both edits undone the document is as it was opened, so it counts as unmodified
        // again.
        EXPECT_FALSE(current().modified);
        run(command::redo);
        EXPECT_TRUE(stateOf(current(), header()).samples == deleted.samples);
        // The redone conversion must match the first one exactly, positions included, although the
        // delete has been undone and redone in between.
        run(command::redo);
        EXPECT_TRUE(stateOf(current(), header()) == converted);
        EXPECT_TRUE(platform.messages.empty());
    }
}

// The journal holds the old block while the conversion is done, the new one once it is
// undone, and nothing once the document's entries go.
TEST_F(FormatConversion, TheKeptBlockCountsAgainstTheJournalsBudget) {
    openWav("budget.wav", 2, 16, 44100, varied(4000));
    // The capacity and not dataBytes is compared, because the journal keeps the whole block and is
    // charged for all of it.
    const std::int64_t oldBlock = current().samples.capacity();
    ASSERT_TRUE(converts(convertLayout(doc(), stereo16, mono8)));
    EXPECT_EQ(undoJournal.bytesHeld, oldBlock);
    // Read while the converted block is still the document's; after the Undo it belongs to the
    // journal and current() has the old one.
    const std::int64_t newBlock = current().samples.capacity();
    run(command::undo);
    EXPECT_EQ(undoJournal.bytesHeld, newBlock);
    // With the entry its block goes too. Bytes still counted here would shrink the budget left for
    // other documents.
    forgetDocument(doc());
    EXPECT_EQ(undoJournal.bytesHeld, 0);
}

// A document larger than the journal's budget asks first; No converts nothing, Yes converts
// it without undo and forgets only that document's history.
TEST_F(FormatConversion, ADocumentTooLargeToUndoAsksBeforeItIsConverted) {
    for (const Answer answer : {Answer::no, Answer::yes}) {
        SCOPED_TRACE(answer == Answer::yes ? "yes" : "no");
        resetProgramState();
        openWav("other.wav", 1, 8, 11025, varied(16));
        selectFrames(0, 1);
        run(command::deleteSelection);
        // Kept now, because doc() gives the second document once large.wav is open.
        const int other = doc();
        openWav("large.wav", 2, 16, 44100, varied(4000));
        selectFrames(0, 1);
        run(command::deleteSelection);
        current().modified = false;
        // 3996 bytes are left of large.wav after the delete, more than this budget. It is lowered
        // only now, when both deletes are already in the journal.
        undoJournal.byteBudget = 3000;
        const DocumentState before = stateOf(current(), header());

        platform.messages.clear();
        // The answer has to be queued before the command runs, since the question comes up within
        // it.
        platform.answers.push_back(answer);
        run(command::convertToMono);
        EXPECT_EQ(platform.messages,
                  std::vector{testing::question(messages::tooLargeToUndo, messages::undoCaption)});
        // The other document keeps its history whichever answer is given.
        EXPECT_TRUE(canUndo(other));
        if (answer == Answer::no) {
            EXPECT_TRUE(stateOf(current(), header()) == before);
            EXPECT_FALSE(current().modified);
            EXPECT_TRUE(canUndo(doc()));
        } else {
            EXPECT_EQ(header().channels, 1);
            EXPECT_TRUE(current().modified);
            // The older delete was recorded in the old frames and could not be applied to the
            // converted samples, so it has to go with the conversion that has no undo.
            EXPECT_FALSE(canUndo(doc()));
        }
    }
}

// Beyond undo a long conversion works into a block of its own, which Cancel drops. A short
// one runs in place, and so does one that ends no larger than it began when that block cannot
// be had: the same bytes, shown without Cancel. Within the budget the old block is kept, so
// the result always has a block of its own and Cancel is offered.
TEST_F(FormatConversion, BeyondUndoAShortConversionOrOneWithoutABlockOfItsOwnRunsInPlace) {
    struct Case {
        const char* name;
        std::uint16_t channels;
        std::uint16_t bits;
        std::uint32_t newRate;
        FormatCode to;
    };
    // Each result is smaller than its source: 600000 bytes become 75000 in the first case and
    // 300000 in the other two. That lets the conversion run within the old block.
    const Case cases[] = {
        {"a lower rate, narrowed and combined", 2, 16, 22050, mono8},
        {"narrowed", 2, 16, 44100, stereo8},
        {"combined", 2, 16, 44100, mono16},
    };
    // undoable stays within the budget. The other three go beyond it: apart gets a block of its
    // own, brief keeps the usual threshold and so counts as short, and withoutTheMemory is long
    // but is denied the block.
    enum class Run { undoable, apart, brief, withoutTheMemory };
    constexpr std::size_t frames = 150000;
    for (const Case& c : cases) {
        // Filled by the undoable run, which must therefore come first, and compared with the runs
        // that work in place.
        Bytes apart;
        for (const Run run : {Run::undoable, Run::apart, Run::brief, Run::withoutTheMemory}) {
            SCOPED_TRACE(std::string(c.name) + (run == Run::undoable ? ", undoable"
                                                : run == Run::apart  ? ", apart"
                                                : run == Run::brief  ? ", brief"
                                                                     : ", without the memory"));
            resetProgramState();
            const bool offersCancel = run == Run::undoable || run == Run::apart;
            // The brief run keeps the threshold that resetProgramState leaves, under which 600000
            // bytes are a short conversion.
            if (run != Run::brief) {
                cancellableConversionBytes = 0;
            }
            platform.progress.clear();
            platform.clockStepMs = 0;
            openWav("long.wav", c.channels, c.bits, 44100,
                    varied(frames * c.channels * c.bits / 8));
            if (run != Run::undoable) {
                undoJournal.byteBudget = 0;
            }
            if (run == Run::withoutTheMemory) {
                // 600000 / 4 - 1 = 149999 bytes, less than the 300000 that narrowing or combining
                // alone leaves. The first case also passes through 300000, as 75000 frames still
                // in 16-bit stereo.
                setSampleAllocationLimit(current().dataBytes / 4 - 1);
            }
            platform.clockStepMs = 1000;
            platform.cancelAtUpdate = 1;
            // Leaves no edit pending, so that executeBeyondUndo has only the conversion to carry
            // out.
            pendingOperation.opcode = 0;
            // Does what a user who agrees to go on without undo would get: a refusal as too large
            // is followed by the run beyond undo. It reads layout() on each call, and can be
            // called again after a Cancel because the document is then unchanged.
            const auto convert = [&] {
                const EditOutcome outcome = convertFormat(doc(), 44100, layout(), c.newRate, c.to);
                return outcome == EditOutcome::tooLargeToUndo ? executeBeyondUndo() : outcome;
            };
            // The platform cancels at update 1 in each run; where Cancel is not offered, the
            // conversion must go on to its end.
            EXPECT_EQ(convert(), offersCancel ? EditOutcome::cancelled : EditOutcome::done);
            setSampleAllocationLimit(-1);
            ASSERT_EQ(platform.progress.size(), 1u);
            EXPECT_EQ(platform.progress[0].cancellable, offersCancel);
            if (run == Run::undoable) {
                // Cancelled; the bytes to compare come from a run to its end.
                platform.cancelAtUpdate = 0;
                platform.progress.clear();
                // Runs on the same document, which the Cancel just before left in its old format.
                // The clock still moves, so only the missing Cancel makes the difference.
                ASSERT_EQ(convert(), EditOutcome::done);
                apart = samplesOf(current());
            } else if (run != Run::apart) {
                // The apart run is left out, as it was cancelled and has no converted samples to
                // compare.
                EXPECT_EQ(samplesOf(current()), apart);
                EXPECT_EQ(layout(), c.to);
            }
        }
    }
}

}  // namespace
}  // namespace tessarune
