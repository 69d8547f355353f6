// The block pipeline of the batch tool's streamed jobs: a document's samples read from the
// file they lie in, a block at a time, worked on, and written to the output file, with the
// reading, the work and the writing overlapped.
//
// Who may touch what. A job's output has one reading thread and one writing thread, started
// when the output starts and ended when it goes, however many passes the job makes; the work
// runs on the program's thread, which owns the documents and the progress.
// - The ring holds three blocks, so that the next can be read and the one before written
//   while one is worked on. The blocks of a job are numbered across its passes; block n uses
//   slot n % 3 and moves through the stages empty -> read -> worked -> empty, or straight from
//   read to empty when the pass writes nothing itself (a feed) or stops.
// - A block's bytes belong to one thread at a time: to the reading thread while it is empty
//   (until it marks it read), to the program's thread while it is read, to the writing thread
//   while it is worked. The stage, a block's count, the run waiting to be read and the stop
//   flag are shared, and only read or changed under the output's lock; marking a stage under
//   it is what hands the bytes on.
// - The program's thread hands the reading thread one run (first frame, frames, order) per
//   pass and works every block of it before the pass returns, so at most one run waits, and
//   between passes every block is empty or worked. A written block is counted as done (the
//   progress) when it is worked; the writing thread writes worked blocks in their order.
// - The output file is the writing thread's while any block is worked. silence(), bytes() and
//   finish() write from the program's thread: each first waits until no block is worked, so
//   what they write follows every byte handed over before them, and then the whole ring is
//   the program's thread's until the next pass.
// - A failure stops the job: a read the file no longer holds, a write that fails, a use that
//   says no (a cancel) or throws. It sets the stop flag, every waiting stage wakes and ends,
//   and every later pass or write returns false at once. An exception from the work is passed
//   on to the caller once the job is stopped; the threads end with the output, so they never
//   outlive the source, the file or the blocks they touch.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <thread>

#include "document/document_table.h"
#include "document/sample_block.h"
#include "formats/wav_header.h"
#include "formats/wav_writer.h"
#include "platform/progress.h"

namespace tessarune {

class BlockEffect;

// The document's sample data, read where it lies in the file it was opened from. Reads from
// any thread, one at a time per block.
class SampleSource {
public:
    explicit SampleSource(const AudioDocument& document);

    bool isOpen() const { return fd_ >= 0; }

    // frames frames from frame first on; false when the file no longer holds them.
    [[nodiscard]] bool read(std::int64_t first, std::int64_t frames, std::uint8_t* into) const;

private:
    int fd_;
    std::int64_t dataOffset_;
    std::int64_t blockAlign_;
};

// The file being written, with the document's chunks, markers and attributes around the data,
// and the progress of the work that makes it.
class StreamedFile {
public:
    StreamedFile(std::string_view title, std::int64_t dataBytes);

    [[nodiscard]] bool open(const char* path, const WavHeader& header,
                            const AudioDocument& document);
    // The bytes and the progress.
    [[nodiscard]] bool write(std::span<const std::uint8_t> bytes);
    // The two halves of a write: the bytes (on the writing thread), and the progress (on the
    // program's thread), false once the work is cancelled.
    [[nodiscard]] bool writeOnly(std::span<const std::uint8_t> bytes);
    [[nodiscard]] bool advance(std::int64_t bytes) { return meter_.advance(bytes); }
    [[nodiscard]] bool finish();
    bool cancelled() const { return work_.cancelled(); }

private:
    LongWork work_;
    WorkMeter meter_;
    std::int64_t dataBytes_;  // what the file's data will hold
    WavStreamWriter writer_;
};

// The pieces a job's output is made of, written in order: runs of the source's frames, as
// they are, through an effect or handed to a use, and bytes made on the program's thread.
// Writing costs the most, so the reading and the work hide behind it.
class StreamedOutput {
public:
    // The source and the file outlive the output. Each block holds blockFrames frames.
    StreamedOutput(const SampleSource& source, StreamedFile& file, std::int32_t blockAlign,
                   std::int32_t blockFrames);
    ~StreamedOutput();
    StreamedOutput(const StreamedOutput&) = delete;
    StreamedOutput& operator=(const StreamedOutput&) = delete;

    // The ring's memory and the two threads; false when the machine has not the memory for
    // them. Before any pass.
    [[nodiscard]] bool start();

    // Frames [first, first + frames) of the source as they are.
    [[nodiscard]] bool copy(std::int64_t first, std::int64_t frames);
    // Frames [first, first + frames) of the source through the effect, in the order it asks.
    [[nodiscard]] bool through(std::int64_t first, std::int64_t frames, BlockEffect& effect);
    // frames frames of silence: 0x00 for 16-bit samples (wide), 0x80 for 8-bit ones.
    [[nodiscard]] bool silence(std::int64_t frames, bool wide);
    [[nodiscard]] bool bytes(std::span<const std::uint8_t> bytes);

    // Frames [first, first + frames) of the source handed to use(block) a block at a time,
    // until it returns false; use writes what it makes itself, with bytes().
    template <typename Use>
    [[nodiscard]] bool feed(std::int64_t first, std::int64_t frames, Use use) {
        return pass({first, frames, Order::forward}, false, BlockUse(use));
    }

    // Everything written and the file finished.
    [[nodiscard]] bool finish();

    bool readFailed() const { return readFailed_; }

private:
    enum class Order { forward, backward };
    struct Run {
        std::int64_t first;
        std::int64_t frames;
        Order order;
    };
    // A run as the reading thread takes it: its blocks' numbers start at firstBlock.
    struct QueuedRun {
        Run run;
        std::int64_t firstBlock;
    };
    enum class Stage { empty, read, worked };
    struct BlockState {
        Stage stage = Stage::empty;
        bool read = false;  // the source gave its frames
        std::int32_t count = 0;
        std::int64_t number = 0;  // of the block in the job
    };

    // What a pass does with each block, called on the program's thread.
    class BlockUse {
    public:
        template <typename Use>
        explicit BlockUse(Use& use)
            : use_(&use), call_([](void* use, std::span<std::uint8_t> block) {
                  return (*static_cast<Use*>(use))(block);
              }) {}
        bool operator()(std::span<std::uint8_t> block) const { return call_(use_, block); }

    private:
        void* use_;
        bool (*call_)(void*, std::span<std::uint8_t>);
    };

    static constexpr std::size_t ringBlocks = 3;

    // The run's blocks in order, each handed to use, then written when written is set.
    bool pass(Run run, bool written, BlockUse use);
    void readBlocks(std::stop_token stopping);
    void writeBlocks(std::stop_token stopping);
    // Waits until no block is worked; false when the job stopped.
    bool awaitWritten();
    void stop();

    BlockState& stateOf(std::int64_t block) { return states_[slotOf(block)]; }
    static std::size_t slotOf(std::int64_t block) {
        return static_cast<std::size_t>(block) % ringBlocks;
    }
    // Block b of a run: its first frame and its count.
    struct Place {
        std::int64_t first;
        std::int32_t count;
    };
    Place placeOf(const Run& run, std::int64_t b) const;
    std::int64_t blocksOf(const Run& run) const {
        return (run.frames + blockFrames_ - 1) / blockFrames_;
    }
    std::span<std::uint8_t> samplesOf(SampleBlock& block, std::int32_t count) const;

    const SampleSource& source_;
    StreamedFile& file_;
    std::int32_t blockAlign_;
    std::int32_t blockFrames_;
    std::array<SampleBlock, ringBlocks> blocks_;
    std::int64_t blocksHanded_ = 0;  // the program's thread's: blocks of the passes so far
    bool readFailed_ = false;        // the program's thread's

    // Shared under guard_.
    std::mutex guard_;
    std::condition_variable_any changed_;
    std::array<BlockState, ringBlocks> states_{};
    std::optional<QueuedRun> waitingRun_;
    bool stopped_ = false;

    // Last, so that they end before anything they touch goes.
    std::jthread reader_;
    std::jthread writer_;
};

}  // namespace tessarune
