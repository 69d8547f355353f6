/*
 * Runs StreamedOutput over a document whose samples stay in their file and compares the bytes it
 * writes with bytes worked out in memory. The fixture's run sets up the source, the output file
 * and the output, hands the output to a list of pieces or a failing job, then finishes it and
 * reads the file back. One test mixes copies, silence, loose bytes, effects and feeds at several
 * block sizes. The other makes a pass fail and checks that the output refuses further work and
 * leaves no file.
 */
#include "program/block_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/chosen_path.h"
#include "document/document_table.h"
#include "effects/block_effect.h"
#include "program/document_lifecycle.h"
#include "program/program_state.h"
#include "support/headless_platform.h"
#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;

// 8-bit mono, so that a frame is a byte.
constexpr std::int32_t sourceFrames = 1000;

// Reverse, with every byte turned, so that a block fed in the wrong place or twice shows.
class TurnedReverse final : public BlockEffect {
public:
    // Reversing inside each block reverses the whole range only when the blocks come last to
    // first: 1 2 3 4 taken as 3 4, then 1 2, gives 4 3 2 1.
    bool runsBackward() const override { return true; }
    void process(std::span<std::uint8_t> frames) override {
        std::reverse(frames.begin(), frames.end());
        for (std::uint8_t& byte : frames) {
            // In a block of one frame the reversal changes nothing, so this step alone shows that
            // the block was processed: 0x0F becomes 0x5A.
            byte ^= 0x55;
        }
    }
};

class BlockPipeline : public ::testing::Test {
public:
    void SetUp() override {
        platform.install();
        resetProgramState();
        source = testing::rampBytes(sourceFrames);
        const std::string in = directory.file("in.wav");
        testing::writeFileBytes(in, testing::canonicalWav(1, 8, 11025, source));
        ASSERT_TRUE(storeChosenPath(in));
        openDocument(SampleHolding::inFile);
        ASSERT_GT(documentTable.documentCount, 0);
        // The passes are meant to read from the file, so the fixture stops if the open left the
        // samples elsewhere. The check before it makes sure there is a current document to ask.
        ASSERT_TRUE(documentTable.currentDocument->samplesInFile);
    }
    // This runs before the members are destroyed, so the document is let go while the platform and
    // the directory holding its file still exist.
    void TearDown() override { resetProgramState(); }

    // Nothing is checked here: first + frames must not pass 1000. The largest values the pieces
    // below can ask for, 899 and 97, end at 996.
    Bytes range(std::int64_t first, std::int64_t frames) const {
        return {source.begin() + first, source.begin() + first + frames};
    }

    // The pieces written through an output whose blocks hold blockFrames frames; the data
    // chunk's bytes, or nothing when the job failed.
    std::optional<Bytes> run(std::int64_t dataBytes, std::int32_t blockFrames,
                             const std::function<bool(StreamedOutput&)>& pieces) {
        const AudioDocument& document = *documentTable.currentDocument;
        const std::string out = directory.file("out.wav");
        {
            // The inner scope destroys the output, then the file, then the source, so all three
            // are gone before the file is read back or the directory is listed.
            const SampleSource sampleSource(document);
            StreamedFile file("Test", dataBytes);
            StreamedOutput output(sampleSource, file, 1, blockFrames);
            // The steps run in this order and the first one that says no ends the job. Finish has
            // to come after the last piece, since blocks may still be waiting to be written.
            if (!output.start() ||
                !file.open(out.c_str(), *documentTable.currentHeader, document) ||
                !pieces(output) || !output.finish()) {
                return std::nullopt;
            }
        }
        const Bytes written = testing::readFileBytes(out);
        constexpr std::size_t headerBytes = 44;
        // A file that is too short gives empty bytes, not nullopt, so it is told apart from a job
        // that failed. Bytes after the data, such as the pad byte RIFF puts after an odd length,
        // are left out of the result.
        if (written.size() < headerBytes + static_cast<std::size_t>(dataBytes)) {
            return Bytes{};
        }
        return Bytes(written.begin() + headerBytes, written.begin() + headerBytes + dataBytes);
    }

    // What is left in the test's directory besides the source.
    std::vector<std::string> leftOver() const {
        std::vector<std::string> left = testing::namesIn(directory.path());
        std::erase(left, "in.wav");
        return left;
    }

    testing::HeadlessPlatform platform;
    testing::TemporaryDirectory directory;
    Bytes source;
};

// Many passes of every kind through the one pair of threads, in blocks that leave writes
// pending at each pass's end: the bytes written from the program's thread (silence, bytes and
// a feed's own output) follow everything handed over before them.
TEST_F(BlockPipeline, ManyPiecesComeOutInTheirOrderForEveryBlockSize) {
    // A pass of 50 frames is fifty blocks of 1, seven full blocks of 7 with a short one of 1, or a
    // single block of 64. At 4096 every pass here fits in one block.
    for (const std::int32_t blockFrames : {1, 2, 3, 7, 64, 4096}) {
        SCOPED_TRACE(blockFrames);
        Bytes expected;
        std::vector<std::function<bool(StreamedOutput&)>> pieces;
        for (std::int64_t i = 0; i < 40; ++i) {
            // The starts jump about the source and the lengths run from 1 to 97. For i = 5 the
            // copy begins at 655 % 900 = 655 and takes 1 + 185 % 97 = 89 frames.
            const std::int64_t first = i * 131 % 900;
            const std::int64_t frames = 1 + i * 37 % 97;
            switch (i % 5) {
                case 0:
                    // The pieces run after this loop has ended, so they capture their numbers by
                    // value.
                    pieces.emplace_back(
                        [=](StreamedOutput& output) { return output.copy(first, frames); });
                    expected.insert(expected.end(), source.begin() + first,
                                    source.begin() + first + frames);
                    break;
                case 1:
                    pieces.emplace_back(
                        [=](StreamedOutput& output) { return output.silence(i % 4, false); });
                    // The midpoint of unsigned 8-bit samples is 0x80. The lengths are 1, 2, 3 and
                    // 0 in turn, so an empty silence is tried as well.
                    expected.insert(expected.end(), static_cast<std::size_t>(i % 4), 0x80);
                    break;
                case 2: {
                    // Each mark differs from the others, as 02 FD for i = 2, so marks that change
                    // places show.
                    const Bytes mark{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(~i)};
                    pieces.emplace_back([=](StreamedOutput& output) { return output.bytes(mark); });
                    expected.insert(expected.end(), mark.begin(), mark.end());
                    break;
                }
                case 3: {
                    pieces.emplace_back([=](StreamedOutput& output) {
                        TurnedReverse effect;
                        return output.through(first, frames, effect);
                    });
                    Bytes turned = range(first, frames);
                    // The expected bytes come from one call over the whole range, so the result
                    // may not depend on how the pass was cut into blocks.
                    TurnedReverse().process(turned);
                    expected.insert(expected.end(), turned.begin(), turned.end());
                    break;
                }
                default:
                    pieces.emplace_back([=](StreamedOutput& output) {
                        // The feed's own blocks are not written; what reaches the file is the
                        // raised copy sent through bytes from inside the callback. A byte of 255
                        // wraps to 0 here and in the expected bytes alike.
                        return output.feed(first, frames, [&output](std::span<std::uint8_t> block) {
                            Bytes raised(block.begin(), block.end());
                            for (std::uint8_t& byte : raised) {
                                ++byte;
                            }
                            return output.bytes(raised);
                        });
                    });
                    for (const std::uint8_t byte : range(first, frames)) {
                        expected.push_back(static_cast<std::uint8_t>(byte + 1));
                    }
            }
        }
        // The length of the data is given before the first piece runs, so the expected bytes are
        // built completely beforehand.
        const auto written =
            run(static_cast<std::int64_t>(expected.size()), blockFrames,
                [&pieces](StreamedOutput& output) {
                    return std::all_of(pieces.begin(), pieces.end(),
                                       [&output](const auto& piece) { return piece(output); });
                });
        ASSERT_TRUE(written.has_value());
        EXPECT_TRUE(*written == expected);
    }
}

// The work fails halfway through a pass, with blocks still read ahead and waiting to be
// written: the exception reaches the caller, every later piece is refused, the threads end
// with the output and no file is left.
struct Failure {
    const char* name;
    // The failing pass; it throws or returns false at the fourth block.
    std::function<bool(StreamedOutput&)> pass;
    // Tells which outcome to expect from the pass: std::bad_alloc reaching the caller, or false.
    bool throws;
};

class FailingWork final : public BlockEffect {
public:
    void process(std::span<std::uint8_t> /*frames*/) override {
        // The count belongs to the object, so each pass needs a new one to fail at its fourth
        // block.
        if (++blocks_ == 4) {
            throw std::bad_alloc();
        }
    }

private:
    int blocks_ = 0;
};

TEST_F(BlockPipeline, WorkThatThrowsOrSaysNoStopsTheJobAndItsThreads) {
    const std::vector<Failure> failures{
        {"an effect that throws",
         [](StreamedOutput& output) {
             FailingWork effect;
             return output.through(100, 500, effect);
         },
         true},
        {"a feed that throws",
         [](StreamedOutput& output) {
             int blocks = 0;
             return output.feed(0, 500, [&blocks](std::span<std::uint8_t>) {
                 if (++blocks == 4) {
                     throw std::bad_alloc();
                 }
                 return true;
             });
         },
         true},
        {"a feed that says no",
         [](StreamedOutput& output) {
             int blocks = 0;
             return output.feed(0, 500,
                                [&blocks](std::span<std::uint8_t>) { return ++blocks < 4; });
         },
         false},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        const auto written = run(2000, 5, [&failure](StreamedOutput& output) {
            // This copy of 300 frames, 60 blocks of 5, must succeed first, so the failing pass
            // comes after work already handed over.
            EXPECT_TRUE(output.copy(0, 300));
            if (failure.throws) {
                EXPECT_THROW((void)failure.pass(output), std::bad_alloc);
            } else {
                EXPECT_FALSE(failure.pass(output));
            }
            // One call of each kind follows the failure: the refusal must last and not end with
            // the pass that failed.
            EXPECT_FALSE(output.copy(0, 300));
            EXPECT_FALSE(output.bytes(Bytes{1, 2, 3}));
            EXPECT_FALSE(output.silence(10, false));
            EXPECT_FALSE(output.finish());
            // Saying no sends run down its failure path, which destroys the output and the file
            // without another finish.
            return false;
        });
        EXPECT_FALSE(written.has_value());
        // By now run has destroyed both, so a file still in the directory is one the failed job
        // did not remove.
        EXPECT_TRUE(leftOver().empty());
    }
}

}  // namespace
}  // namespace tessarune
