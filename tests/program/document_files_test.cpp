/*
 * Runs the loading and saving of WAV files on real files in a temporary directory and checks the
 * document table, the recorded messages and the bytes on disk. A test usually builds a file in
 * memory, puts it on disk and opens it through storeChosenPath() and openDocument(); the result is
 * then read through the table's current document and header. Saves go through writeWavFile(),
 * which takes its target from the current document's path, so copyPath() beforehand turns a save
 * into a copy. The program state is global: it has to be reset between cases, or a path opened
 * earlier is merely selected again.
 */
#include "program/document_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "document/chosen_path.h"
#include "document/command_ids.h"
#include "document/document_table.h"
#include "document/messages.h"
#include "formats/format_list.h"
#include "formats/little_endian.h"
#include "program/document_lifecycle.h"
#include "program/program_state.h"
#include "support/file_size_limit.h"
#include "support/headless_platform.h"
#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::canonicalWav;
using testing::formatBody;
using testing::rampBytes;
using testing::samples16;
using testing::warning;
using testing::WavBytes;
using testing::withFormatChunk;

constexpr std::string_view loadCaption = messages::errorLoadingFile;
constexpr std::string_view saveCaption = messages::errorSavingFile;

// The members are public because the failed-save cases reach put() and directory through a
// DocumentFiles reference; from the class that TEST_F derives, protected members could not be used
// that way.
class DocumentFiles : public ::testing::Test {
public:
    void SetUp() override {
        platform.install();
        resetProgramState();
    }
    void TearDown() override { resetProgramState(); }

    std::string put(const std::string& name, const Bytes& bytes) {
        const std::string path = directory.file(name);
        testing::writeFileBytes(path, bytes);
        return path;
    }

    // ASSERT_TRUE leaves just this function: if the path is refused, nothing is opened and the
    // test goes on, already marked as failed.
    void open(const std::string& path) {
        ASSERT_TRUE(storeChosenPath(path));
        openDocument();
    }

    // Can be used with no document open too: resetProgramState() leaves the pointer on a slot, and
    // a test below sets a path there before anything is opened.
    static AudioDocument& current() { return *documentTable.currentDocument; }
    static WavHeader& header() { return *documentTable.currentHeader; }

    // Opens a plain document first, so that a refused file can be seen to change nothing.
    void openKeeper() {
        open(put("keeper.wav", canonicalWav(1, 8, 11025, rampBytes(10))));
        ASSERT_EQ(documentTable.documentCount, 1);
        platform.messages.clear();
        platform.posted.clear();
    }

    void expectOnlyTheKeeperOpen() {
        EXPECT_EQ(documentTable.documentCount, 1);
        EXPECT_EQ(documentTable.currentIndex, 0);
        EXPECT_STREQ(fileNameOfPath(current().path.data()), "keeper.wav");
        // Slot 1 is where the refused file would have gone. A buffer or a path left there would
        // show a load that was given up without tidying.
        EXPECT_FALSE(documentTable.documents[1].samples.hasBuffer());
        // Compared as a whole, so exactly one refresh is expected; a test that calls this twice
        // clears posted in between.
        EXPECT_STREQ(documentTable.documents[1].path.data(), "");
        // The window shows the keeper again, title and view.
        EXPECT_EQ(platform.posted, std::deque<CommandWord>{command::refreshAll});
    }

    testing::HeadlessPlatform platform;
    testing::TemporaryDirectory directory;
};

TEST_F(DocumentFiles, ACanonicalFileLoadsWithItsHeaderSamplesAndNoScanUntilAsked) {
    const Bytes samples = samples16({100, -100, 100, -100});
    open(put("tone.wav", canonicalWav(1, 16, 44100, samples)));

    ASSERT_EQ(documentTable.documentCount, 1);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(platform.posted, std::deque<CommandWord>{command::refreshAll});
    // The data starts after 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk
    // header. Four mono 16-bit samples make 8 bytes, and windowLength equals dataBytes as the
    // whole sound is in memory.
    EXPECT_EQ(current().dataOffset, 44);
    EXPECT_EQ(current().dataBytes, 8);
    EXPECT_EQ(current().frameCount, 4);
    EXPECT_EQ(current().blockAlign, 2);
    EXPECT_EQ(current().windowLength, 8);
    EXPECT_EQ(current().formatIndex, 10);
    EXPECT_EQ(std::memcmp(current().samples.data(), samples.data(), samples.size()), 0);
    EXPECT_EQ(std::int32_t{current().attributes.baseline}, 32768);
    // Only info reads the estimate; opening leaves the template's values.
    EXPECT_EQ(std::int32_t{current().attributes.peakLevel},
              std::int32_t{attributeTemplate.peakLevel});
    EXPECT_EQ(std::int32_t{current().attributes.topFrequency},
              std::int32_t{attributeTemplate.topFrequency});
    EXPECT_EQ(current().attributes.attributesPresent, 0);
    // The samples swing between 100 and -100, so the peak is 100; a change of sign at each frame
    // is the fastest swing possible, which is half the rate, 22050 Hz.
    estimateAttributes(current(), *documentTable.currentHeader);
    EXPECT_EQ(std::int32_t{current().attributes.peakLevel}, 100);
    EXPECT_EQ(std::int32_t{current().attributes.topFrequency}, 22050);
    EXPECT_EQ(current().selLength, 0);
    EXPECT_FALSE(current().modified);
    EXPECT_EQ(std::string(current().path.data()), directory.file("tone.wav"));
}

TEST_F(DocumentFiles, ChunksAroundTheDataAreWalked) {
    struct Case {
        const char* name;
        Bytes file;
        std::int64_t dataOffset;
        std::int32_t dataBytes;
        std::int8_t formatIndex;
    };
    const Bytes eight = rampBytes(8);
    // An offset adds up the chunks before the data, with 8 bytes of header each and a pad byte
    // after odd sizes. A LIST of 26 bytes takes 34 and a fact of 4 takes 12, so the data starts at
    // 36 + 34 + 12 + 8 = 90. The junk chunk of 3 bytes takes 12. A rate outside the format list
    // gives index -1, and 10 bytes of 4-byte frames load as 8.
    const Case cases[] = {
        {"8-bit mono at 11025 Hz", canonicalWav(1, 8, 11025, eight), 44, 8, 0},
        {"18-byte format chunk",
         WavBytes().chunk("fmt ", formatBody({1, 1, 11025, 8, {}, 2})).chunk("data", eight).finish(),
         46, 8, 0},
        {"LIST and fact chunks before the data",
         WavBytes()
             .chunk("fmt ", formatBody({1, 2, 22050, 16, {}, 0}))
             .chunk("LIST", rampBytes(26))
             .chunk("fact", rampBytes(4))
             .chunk("data", eight)
             .finish(),
         36 + 34 + 12 + 8, 8, 7},
        {"odd-sized chunk with its pad byte",
         WavBytes().chunk("junk", rampBytes(3)).chunk("fmt ", formatBody({1, 1, 44100, 8, {}, 0}))
             .chunk("data", eight).finish(),
         12 + 12 + 24 + 8, 8, 8},
        {"48000 Hz", canonicalWav(2, 16, 48000, eight), 44, 8, -1},
        {"extensible PCM",
         WavBytes().chunk("fmt ", testing::extensibleFormatBody(2, 44100, 16, 1))
             .chunk("data", eight).finish(),
         12 + 48 + 8, 8, 11},
        {"a partial last frame", canonicalWav(2, 16, 44100, rampBytes(10)), 44, 8, 11},
        {"chunks after the data", WavBytes().chunk("fmt ", formatBody({1, 1, 11025, 8, {}, 0}))
             .chunk("data", eight).chunk("LIST", rampBytes(40)).finish(), 44, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use the same path, so without the reset the file would only be selected again,
        // with the previous case's contents.
        resetProgramState();
        open(put("walk.wav", c.file));
        ASSERT_EQ(documentTable.documentCount, 1);
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_EQ(current().dataOffset, c.dataOffset);
        EXPECT_EQ(current().dataBytes, c.dataBytes);
        EXPECT_EQ(current().formatIndex, c.formatIndex);
        EXPECT_EQ(std::memcmp(current().samples.data(), &c.file[c.dataOffset], c.dataBytes), 0);
        // The extensible file arrives here with tag 1 as well: the header in memory is brought to
        // the plain PCM form, and its data size is the one loaded, not the one declared.
        EXPECT_EQ(header().formatTag, 1);
        EXPECT_EQ(header().byteRate, header().sampleRate * header().blockAlign);
        EXPECT_EQ(fourCCValue(header().dataId), fourCCValue("data"));
        EXPECT_EQ(header().dataSize, static_cast<std::uint32_t>(c.dataBytes));
        platform.messages.clear();
    }
}

TEST_F(DocumentFiles, RefusedFilesSayWhyAndLeaveTheTableAsItWas) {
    struct Case {
        const char* name;
        Bytes file;
        std::string_view message;
    };
    const Bytes data = rampBytes(8);
    const testing::RefusedWavs refused = testing::refusedWavs();
    const std::string_view notValid = messages::notValidWav;
    const std::string_view unsupported = messages::unsupportedWav;
    // The messages tell a broken file from a sound one that the program cannot use. Two 16-bit
    // channels need a block of 4 bytes, so 2 is a contradiction. At 0x40000000 frames a second
    // those 4 bytes give 2 to the power of 32, which a 32-bit byte rate would hold as 0.
    const Case cases[] = {
        {"empty file", {}, notValid},
        {"not RIFF", refused.notRiff, notValid},
        {"RIFF but not WAVE", refused.notWave, notValid},
        {"no format chunk", WavBytes().chunk("data", data).finish(), notValid},
        {"no data chunk", WavBytes().chunk("fmt ", formatBody({})).finish(), notValid},
        {"format chunk of 14 bytes", refused.shortFormat, notValid},
        {"blockAlign disagrees", withFormatChunk(formatBody({1, 2, 44100, 16, 2, 0})), notValid},
        {"no channels", withFormatChunk(formatBody({1, 0, 44100, 16, {}, 0})), notValid},
        {"rate zero", withFormatChunk(formatBody({1, 1, 0, 8, {}, 0})), notValid},
        {"byte rate beyond 32 bits", withFormatChunk(formatBody({1, 2, 0x40000000, 16, {}, 0})), notValid},
        {"short extensible chunk", refused.shortExtensible, notValid},
        // Float and 24-bit samples now open through libsndfile (decoded_documents_test).
        {"ADPCM", withFormatChunk(formatBody({2, 1, 22050, 4, 256, 2})), unsupported},
        {"three channels", withFormatChunk(formatBody({1, 3, 44100, 16, {}, 0})),
         messages::onlyMonoAndStereo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        openKeeper();
        open(put("refused.wav", c.file));
        expectOnlyTheKeeperOpen();
        EXPECT_EQ(platform.messages, std::vector{warning(c.message, loadCaption)});
    }
}

TEST_F(DocumentFiles, AFileThatCannotBeOpenedChangesNothing) {
    openKeeper();
    open(directory.file("missing.wav"));
    expectOnlyTheKeeperOpen();
    EXPECT_EQ(platform.messages,
              std::vector{warning("The file missing.wav does not exist.", loadCaption)});
    platform.posted.clear();

    platform.messages.clear();
    open(directory.path().string());  // a directory opens but cannot be read
    expectOnlyTheKeeperOpen();
    EXPECT_EQ(platform.messages, std::vector{warning(messages::cannotOpenForReading, loadCaption)});
}

TEST_F(DocumentFiles, ATooLongPathIsRefusedBeforeAnythingIsOpened) {
    // The limit is inclusive: maxPathBytes bytes pass and one more is refused. The refusal happens
    // while the path is stored, so chosenPath stays empty.
    EXPECT_FALSE(storeChosenPath(std::string(maxPathBytes + 1, 'a')));
    EXPECT_EQ(platform.messages, std::vector{warning(messages::pathTooLong, loadCaption)});
    EXPECT_STREQ(chosenPath.data(), "");
    EXPECT_TRUE(storeChosenPath(std::string(maxPathBytes, 'a')));
}

TEST_F(DocumentFiles, OpeningAnOpenPathOnlyMakesItCurrent) {
    const std::string first = put("first.wav", canonicalWav(1, 8, 11025, rampBytes(4)));
    open(first);
    open(put("second.wav", canonicalWav(1, 8, 11025, rampBytes(6))));
    ASSERT_EQ(documentTable.currentIndex, 1);
    // The path is found in the table, so no second document is made for it: the count stays 2 and
    // the index goes from 1 back to 0.
    open(first);
    EXPECT_EQ(documentTable.documentCount, 2);
    EXPECT_EQ(documentTable.currentIndex, 0);
}

TEST_F(DocumentFiles, ADataChunkPastTheEndIsShortenedToTheFramesPresent) {
    struct Case {
        const char* name;
        std::uint32_t declared;
        std::size_t present;
        std::int32_t loaded;
    };
    // Frames are 4 bytes long. With 203 bytes present, 50 whole frames or 200 bytes load and 3
    // bytes are left out. A size of 0xFFFFFFFF would be -1 as a signed number, so it must not
    // reach the signed dataBytes. With no bytes present the document still opens, empty and with
    // the same warning.
    const Case cases[] = {
        {"cut mid-frame", 400, 203, 200},
        {"streaming placeholder", 0xFFFFFFFF, 64, 64},
        {"no sample bytes at all", 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        const Bytes file = WavBytes().chunk("fmt ", formatBody({1, 2, 44100, 16, {}, 0}))
                               .chunkWithSize("data", c.declared, rampBytes(c.present)).finish();
        open(put("short.wav", file));
        ASSERT_EQ(documentTable.documentCount, 1);
        EXPECT_EQ(platform.messages, std::vector{warning(messages::truncatedWav, loadCaption)});
        EXPECT_EQ(current().dataBytes, c.loaded);
        EXPECT_EQ(current().frameCount, c.loaded / 4);
        EXPECT_EQ(current().windowLength, c.loaded);
        EXPECT_EQ(header().dataSize, static_cast<std::uint32_t>(c.loaded));
        platform.messages.clear();
    }
}

TEST_F(DocumentFiles, TheAttributeChunkIsFoundRightAfterTheData) {
    const AttributeBlock stored = testing::storedAttributes();
    std::array<std::uint8_t, attributeBlockBytes> block{};
    encodeAttributeBlock(stored, block);
    const Bytes payload(block.begin(), block.end());
    Bytes wrongSize = payload;
    // The real block stands first and 0xEE fills the rest up to 300 bytes. The block must be read
    // from the start of the payload although the size field is too large for it.
    wrongSize.resize(300, 0xEE);
    struct Case {
        const char* name;
        Bytes file;
    };
    const Bytes odd = rampBytes(5);
    // With 5 bytes of data the chunk starts either right behind them, at an odd offset, or one pad
    // byte later. The loader has to accept both.
    const Case cases[] = {
        {"even data", canonicalWav(1, 8, 11025, rampBytes(6), &stored)},
        {"odd data without pad byte", canonicalWav(1, 8, 11025, odd, &stored)},
        {"odd data with pad byte", WavBytes().chunk("fmt ", formatBody({1, 1, 11025, 8, {}, 0}))
             .chunk("data", odd).chunk("ATTR", payload).finish()},
        {"size field says 300", WavBytes().chunk("fmt ", formatBody({1, 1, 11025, 8, {}, 0}))
             .chunk("data", odd).chunk("ATTR", wrongSize).finish()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        open(put("attributes.wav", c.file));
        ASSERT_EQ(documentTable.documentCount, 1);
        std::array<std::uint8_t, attributeBlockBytes> loaded{};
        encodeAttributeBlock(current().attributes, loaded);
        EXPECT_EQ(loaded, block);
    }
}

TEST_F(DocumentFiles, EveryFormatRoundTripsByteForByte) {
    const AttributeBlock stored = testing::storedAttributes();
    for (int index = 0; index < 12; ++index) {
        const StandardFormat& format = formatList[static_cast<std::size_t>(index)];
        for (const bool withAttributes : {false, true}) {
            SCOPED_TRACE(std::string(format.name) + (withAttributes ? " with ATTR" : ""));
            resetProgramState();
            // Three frames: an odd byte count for 8-bit mono.
            const Bytes original = canonicalWav(format.channels, format.bitsPerSample,
                                                format.sampleRate, rampBytes(3u * format.blockAlign),
                                                withAttributes ? &stored : nullptr);
            open(put("original.wav", original));
            ASSERT_EQ(documentTable.documentCount, 1);
            EXPECT_EQ(current().formatIndex, index);
            copyPath(current().path, directory.file("copy.wav"));
            // Set by hand, as nothing has been edited; otherwise the check that a save clears the
            // flag would prove nothing.
            current().modified = true;
            writeWavFile();
            EXPECT_TRUE(platform.messages.empty());
            EXPECT_FALSE(current().modified);
            EXPECT_EQ(testing::readFileBytes(directory.file("copy.wav")), original);
        }
    }
}

TEST_F(DocumentFiles, SavingWritesTheCanonicalLayout) {
    const Bytes samples = rampBytes(8);
    const Bytes fromElsewhere = WavBytes()
                                    .chunk("fmt ", testing::extensibleFormatBody(2, 22050, 16, 1))
                                    .chunk("LIST", rampBytes(11))
                                    .chunk("data", samples)
                                    .chunk("LIST", rampBytes(20))
                                    .finish();
    const std::string path = put("elsewhere.wav", fromElsewhere);
    open(path);
    writeWavFile();
    // The format chunk is rewritten; the other chunks stay where they stood.
    EXPECT_EQ(testing::readFileBytes(path), WavBytes()
                                                .chunk("fmt ", formatBody({1, 2, 22050, 16, {}, 0}))
                                                .chunk("LIST", rampBytes(11))
                                                .chunk("data", samples)
                                                .chunk("LIST", rampBytes(20))
                                                .finish());
    EXPECT_EQ(header().fmtSize, 16u);
    // This size covers the canonical parts alone: 36 plus 8 bytes of data. The file itself is
    // longer, since its LIST chunks take 20 bytes (11, a pad byte and 8 of header) and 28 more.
    EXPECT_EQ(header().riffSize, 44u);
    EXPECT_EQ(platform.posted.back(), command::refreshAll);
}

TEST_F(DocumentFiles, OtherChunksAreSavedByteForByteWhereTheyStood) {
    struct Case {
        const char* name;
        Bytes file;
    };
    const AttributeBlock stored = testing::storedAttributes();
    std::array<std::uint8_t, attributeBlockBytes> block{};
    encodeAttributeBlock(stored, block);
    // The size field is written as its low byte and three zeros, little-endian. Braces forbid
    // narrowing, so a block of more than 255 bytes would not compile here.
    Bytes attributeChunk{'A', 'T', 'T', 'R', attributeBlockBytes, 0, 0, 0};
    attributeChunk.insert(attributeChunk.end(), block.begin(), block.end());
    const Bytes info = testing::infoListBody({{"INAM", "Take 1"}, {"ICMT", "wind"}});
    const Bytes cue = testing::cueChunkBody({{1, 2}, {2, 7}});
    const Bytes labels = testing::labelListBody({{"labl", 1, "one"}, {"note", 2, "two"}});
    const auto format = [] {
        return WavBytes().chunk("fmt ", formatBody({1, 1, 11025, 8, {}, 0}));
    };
    const Bytes withKeptAfter = format().chunk("data", rampBytes(9)).chunk("LIST", info).finish();
    const Case cases[] = {
        {"LIST/INFO before the data",
         format().chunk("LIST", info).chunk("data", rampBytes(8)).finish()},
        {"a LIST after the data",
         format().chunk("data", rampBytes(8)).chunk("LIST", info).finish()},
        {"odd sizes with their pad bytes", format()
                                               .chunk("junk", rampBytes(3))
                                               .chunk("data", rampBytes(5))
                                               .chunk("odd ", rampBytes(7))
                                               .finish()},
        {"ids of no known kind", format()
                                     .chunk("abcd", rampBytes(4))
                                     .chunk("\x01\x02\x03\x04", {})
                                     .chunk("data", rampBytes(8))
                                     .chunk("zzzz", rampBytes(2))
                                     .finish()},
        {"markers and their labels", format()
                                         .chunk("LIST", info)
                                         .chunk("cue ", cue)
                                         .chunk("data", rampBytes(10))
                                         .chunk("LIST", labels)
                                         .finish()},
        {"the ATTR chunk after the kept ones",
         [&] {
             Bytes file = withKeptAfter;
             // Appended once finish() has built the file, so the RIFF header in front is the same
             // as without the chunk; the saved copy has to match that as well.
             file.insert(file.end(), attributeChunk.begin(), attributeChunk.end());
             return file;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        open(put("kept.wav", c.file));
        ASSERT_EQ(documentTable.documentCount, 1);
        EXPECT_TRUE(platform.messages.empty());
        copyPath(current().path, directory.file("copy.wav"));
        ASSERT_TRUE(writeWavFile());
        // Nothing was edited, so the copy must match down to the order of the chunks and their pad
        // bytes; the markers too go back out as the bytes that were read.
        EXPECT_EQ(testing::readFileBytes(directory.file("copy.wav")), c.file);
    }
}

TEST_F(DocumentFiles, ChunksPastTheBoundsAreDroppedWithOneWarning) {
    WavBytes wav;
    wav.chunk("fmt ", formatBody({1, 1, 11025, 8, {}, 0}));
    // Seventy is more than maxKeptChunks. The surplus brings one warning, not one for each chunk
    // dropped.
    for (int i = 0; i < 70; ++i) {
        wav.chunk("JUNK", rampBytes(3));
    }
    open(put("many.wav", wav.chunk("data", rampBytes(4)).finish()));
    ASSERT_EQ(documentTable.documentCount, 1);
    EXPECT_EQ(platform.messages, std::vector{warning(messages::chunksNotKept, loadCaption)});
    EXPECT_EQ(current().keptChunks.size(), maxKeptChunks);

    writeWavFile();
    // The saved file now holds exactly maxKeptChunks chunks to keep. The reset makes the program
    // read it again, and the missing warning shows that the bound itself is still allowed.
    resetProgramState();
    platform.messages.clear();
    open(directory.file("many.wav"));
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(current().keptChunks.size(), maxKeptChunks);
}

TEST_F(DocumentFiles, MarkersAreReadWithTheirLabelsAndNoneLiesPastTheEnd) {
    // In 8-bit mono a frame is one byte, so the sound has frames 0 to 9 and ends at 10. Cue 8 at
    // 10 stays, while cue 9 at 11 goes along with its label. Labels are matched by cue id, here 7,
    // not by position; a cue without one gets an empty label.
    const Bytes file =
        WavBytes()
            .chunk("fmt ", formatBody({1, 1, 11025, 8, {}, 0}))
            .chunk("cue ", testing::cueChunkBody({{7, 3}, {8, 10}, {9, 11}}))
            .chunk("data", rampBytes(10))
            .chunk("LIST", testing::labelListBody({{"labl", 7, "start"}, {"labl", 9, "past"}}))
            .finish();
    open(put("markers.wav", file));
    ASSERT_EQ(documentTable.documentCount, 1);
    ASSERT_EQ(current().markers.size(), 2u);
    EXPECT_EQ(current().markers[0].frame, 3);
    EXPECT_EQ(current().markers[0].label, "start");
    EXPECT_EQ(current().markers[1].frame, 10);  // the end
    EXPECT_EQ(current().markers[1].label, "");
}

TEST_F(DocumentFiles, AnEmptyNewDocumentIsA44ByteFile) {
    // Builds an empty document by hand: a slot in use and selected, with a buffer but no sound in
    // it. The save must go by the sound's length, not by the buffer's size, so just the header is
    // written: 44 bytes, with a RIFF size of 44 - 8 = 36.
    documentTable.documentCount = 1;
    selectDocument(0);
    ASSERT_TRUE(current().samples.allocate(176400));
    copyPath(current().path, directory.file("Untitled1"));
    writeWavFile();
    const Bytes written = testing::readFileBytes(directory.file("Untitled1"));
    ASSERT_EQ(written.size(), 44u);
    EXPECT_EQ(loadU32(&written[4]), 36u);
    EXPECT_EQ(loadU32(&written[40]), 0u);
}

TEST_F(DocumentFiles, WithNoDocumentOpenNothingIsWritten) {
    // The path is good and the directory exists, so it is the document count of 0 that keeps the
    // save from writing.
    copyPath(current().path, directory.file("nothing.wav"));
    writeWavFile();
    EXPECT_FALSE(std::filesystem::exists(directory.file("nothing.wav")));
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(DocumentFiles, AFailedSaveKeepsTheOldFileAndTheModifiedFlag) {
    const Bytes oldFile = canonicalWav(1, 8, 11025, rampBytes(3));
    const Bytes bigger = canonicalWav(2, 16, 44100, rampBytes(40000));
    struct Case {
        const char* name;
        std::function<std::string(DocumentFiles&)> target;  // prepares and names the target
        bool limitFileSize;
    };
    // The first two fail because the target cannot be written at all; the third fails part way, as
    // the file needs 40044 bytes and the limit is 1000. Only the third has an old file to keep.
    const Case cases[] = {
        {"directory missing", [](DocumentFiles& t) { return t.directory.file("gone/x.wav"); },
         false},
        {"target is a directory",
         [](DocumentFiles& t) {
             std::filesystem::create_directory(t.directory.file("folder.wav"));
             return t.directory.file("folder.wav");
         },
         false},
        {"disk full while writing",
         [&](DocumentFiles& t) { return t.put("old.wav", oldFile); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        open(put("source.wav", bigger));
        ASSERT_EQ(documentTable.documentCount, 1);
        const std::string target = c.target(*this);
        copyPath(current().path, target);
        current().modified = true;
        platform.messages.clear();

        {
            // The limit has the save alone as its scope: the optional is destroyed at the end of
            // this block, before the results are checked.
            std::optional<testing::FileSizeLimit> limit;
            if (c.limitFileSize) {
                limit.emplace(1000);
            }
            writeWavFile();
        }
        if (c.limitFileSize) {
            EXPECT_EQ(testing::readFileBytes(target), oldFile);
        }

        EXPECT_EQ(platform.messages, std::vector{warning(messages::cannotWrite, saveCaption)});
        EXPECT_TRUE(current().modified);
        for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
            EXPECT_EQ(entry.path().filename().string().rfind(".tessarune", 0), std::string::npos)
                << "temporary file left behind: " << entry.path();
        }
    }
}

// A save that puts a new file in place of the old one could lose the mode 0640 and turn the link
// into a plain file. Both are checked: the link must remain one, and the change must arrive in the
// file it points to.
TEST_F(DocumentFiles, SavingOverAFileKeepsItsPermissionsAndFollowsLinks) {
    const std::string real = put("real.wav", canonicalWav(1, 8, 11025, rampBytes(3)));
    ::chmod(real.c_str(), 0640);
    const std::string link = directory.file("link.wav");
    std::filesystem::create_symlink(real, link);
    open(link);
    ASSERT_EQ(documentTable.documentCount, 1);
    current().samples.data()[0] = 0x42;
    writeWavFile();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(testing::readFileBytes(real)[44], 0x42);
    // The word struct is needed, as the function stat() hides the type of the same name. Masking
    // with 0777 leaves the permission bits and drops the file type.
    struct stat status {};
    ASSERT_EQ(::stat(real.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(DocumentFiles, LargeFilesLoadWholeWhenMemoryAllows) {
    constexpr std::int32_t large = wholeLoadBytes + 2;
    const std::string path = put("large.wav", canonicalWav(1, 16, 44100, Bytes(large, 0)));
    open(path);
    ASSERT_EQ(documentTable.documentCount, 1);
    EXPECT_EQ(current().dataBytes, large);
    EXPECT_EQ(current().windowLength, large);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(DocumentFiles, WithoutMemoryForTheWholeDataOnlyItsStartIsHeldAndCannotBeSaved) {
    constexpr std::int32_t large = wholeLoadBytes + 2;
    const Bytes file = canonicalWav(1, 16, 44100, Bytes(large, 0));
    const std::string path = put("large.wav", file);
    // The whole data no longer fits, but a window of sampleWindowBytes just does, so the load
    // falls back to the start of the sound. dataBytes still gives the full size; capacity and
    // windowLength give the part held.
    setSampleAllocationLimit(sampleWindowBytes);
    open(path);
    ASSERT_EQ(documentTable.documentCount, 1);
    EXPECT_EQ(current().dataBytes, large);
    EXPECT_EQ(current().samples.capacity(), sampleWindowBytes);
    EXPECT_EQ(current().windowLength, sampleWindowBytes);
    EXPECT_TRUE(isPartlyLoaded(current()));
    // Said once, when the file is opened.
    EXPECT_EQ(platform.messages,
              std::vector{warning(messages::onlyStartLoaded, messages::memoryError)});

    platform.messages.clear();
    // Saving what is held would cut the file down to its start. The save is refused instead, the
    // file stays as it was and the flag stays set.
    current().modified = true;
    writeWavFile();
    EXPECT_EQ(platform.messages, std::vector{warning(messages::partlyLoadedNotSaved, saveCaption)});
    EXPECT_EQ(testing::readFileBytes(path), file);
    EXPECT_TRUE(current().modified);
}

TEST_F(DocumentFiles, WithoutMemoryEvenForTheStartTheFileIsNotOpened) {
    openKeeper();
    setSampleAllocationLimit(100);
    open(put("big.wav", canonicalWav(1, 8, 11025, rampBytes(5000))));
    expectOnlyTheKeeperOpen();
    EXPECT_EQ(platform.messages,
              std::vector{warning(messages::outOfMemoryForSamples, messages::memoryError)});
}

// Loads and saves move their bar at each MiB; a clock a second on at each reading shows the
// work at the first.
constexpr std::size_t threeMegabytes = 3 << 20;

void expectNoTemporaryFile(const testing::TemporaryDirectory& directory) {
    for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
        EXPECT_EQ(entry.path().filename().string().rfind(".tessarune", 0), std::string::npos)
            << "temporary file left behind: " << entry.path();
    }
}

TEST_F(DocumentFiles, ALoadShownWhileItRunsCanBeCancelledAndOpensNothing) {
    const std::string path = put("big.wav", canonicalWav(2, 16, 44100, rampBytes(threeMegabytes)));
    struct Case {
        const char* name;
        int cancelAt;  // 0: never
    };
    const Case cases[] = {
        {"cancelled at the first step", 1},
        {"cancelled at the last", 3},
        {"run to its end", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        // The clock stands still while the keeper opens, since cancelAtUpdate may still be set
        // from the case before; entries that opening might have left in progress are dropped as
        // well.
        platform.clockStepMs = 0;
        openKeeper();
        platform.progress.clear();
        platform.clockStepMs = 1000;
        platform.cancelAtUpdate = c.cancelAt;
        open(path);
        ASSERT_EQ(platform.progress.size(), 1u);
        EXPECT_EQ(platform.progress[0].name, "Opening big.wav");
        EXPECT_TRUE(platform.progress[0].closed);
        // A cancelled load is the user's own wish, so it brings no message; its progress window
        // must be closed all the same.
        EXPECT_TRUE(platform.messages.empty());
        if (c.cancelAt != 0) {
            expectOnlyTheKeeperOpen();
        } else {
            EXPECT_EQ(documentTable.documentCount, 2);
            // Three MiB with an update at each make three fractions, which is why 3 above is the
            // last step.
            EXPECT_EQ(platform.progress[0].fractions.size(), 3u);
        }
    }
}

TEST_F(DocumentFiles, ACancelledSaveLeavesTheOldFileNoTemporaryFileAndTheDocumentModified) {
    const Bytes oldFile = canonicalWav(2, 16, 44100, rampBytes(threeMegabytes));
    const std::string path = put("big.wav", oldFile);
    open(path);
    ASSERT_EQ(documentTable.documentCount, 1);
    // Flipping the bits gives a byte that surely differs from the one in the file, so the later
    // comparison can tell a save from none.
    current().samples.data()[0] ^= 0xFF;
    markChanged(current());

    platform.clockStepMs = 1000;
    // The second update comes when part of the three MiB has been written, so there is a
    // half-finished file to clear away.
    platform.cancelAtUpdate = 2;
    EXPECT_FALSE(writeWavFile());
    EXPECT_EQ(testing::readFileBytes(path), oldFile);
    expectNoTemporaryFile(directory);
    EXPECT_TRUE(current().modified);
    EXPECT_TRUE(platform.messages.empty());
    ASSERT_EQ(platform.progress.size(), 1u);
    EXPECT_EQ(platform.progress[0].name, "Saving big.wav");
    EXPECT_TRUE(platform.progress[0].closed);

    // Without Cancel the same save goes through.
    platform.cancelAtUpdate = 0;
    EXPECT_TRUE(writeWavFile());
    EXPECT_NE(testing::readFileBytes(path), oldFile);
    EXPECT_FALSE(current().modified);
}

}  // namespace
}  // namespace tessarune
