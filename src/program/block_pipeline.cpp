/*
 * Copies, transforms or feeds runs of a document's frames into a WAV file, with reading, work and
 * writing overlapped. Each pass queues one run, then works its blocks on the caller's thread
 * between a reading thread that fills slots and a writing thread that empties them. Stages, stop
 * flag and queued run share one lock and one condition variable, so whoever changes them must
 * notify all waiters. The calls go in order: open the file, start the output, make the pieces in
 * their output order, then finish.
 */
#include "program/block_pipeline.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <system_error>
#include <utility>

#include "effects/block_effect.h"
#include "platform/open_file.h"
#include "program/document_files.h"

namespace tessarune {

// The descriptor is borrowed, not owned: nothing here closes it, so the document must keep its
// file open while the source is in use.
SampleSource::SampleSource(const AudioDocument& document)
    : fd_(document.sampleFile.descriptor()),
      dataOffset_(document.dataOffset),
      blockAlign_(document.blockAlign) {
    // A zero length means up to the end of the file. The result is ignored because the call is
    // only a hint about read-ahead, and reading works without it.
    if (fd_ >= 0) {
        (void)::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
}

bool SampleSource::read(std::int64_t first, std::int64_t frames, std::uint8_t* into) const {
    // blockAlign_ is 64-bit, so sizes and offsets do not overflow in long files. With data at byte
    // 44 and 4-byte frames, frame 1000 is read from 44 + 1000 * 4 = 4044. A short read counts as a
    // failure.
    const std::int64_t bytes = frames * blockAlign_;
    return readAt(fd_, {into, static_cast<std::size_t>(bytes)},
                  dataOffset_ + first * blockAlign_) == bytes;
}

StreamedFile::StreamedFile(std::string_view title, std::int64_t dataBytes)
    : work_(title, Cancelling::offered), meter_(dataBytes), dataBytes_(dataBytes) {}

// The data size is handed over before the first sample is written, so the job has to know its
// whole output length when it constructs the file.
bool StreamedFile::open(const char* path, const WavHeader& header, const AudioDocument& document) {
    return writer_.open(path, headerForSaving(header, dataBytes_),
                        static_cast<std::uint64_t>(dataBytes_), attributesForSaving(document),
                        document.keptChunks, document.markers);
}

bool StreamedFile::write(std::span<const std::uint8_t> bytes) {
    // Progress moves only after the bytes are written, so false can also mean a cancel that came
    // after a successful write.
    return writeOnly(bytes) && advance(static_cast<std::int64_t>(bytes.size()));
}

bool StreamedFile::writeOnly(std::span<const std::uint8_t> bytes) { return writer_.write(bytes); }

bool StreamedFile::finish() { return writer_.finish(); }

StreamedOutput::StreamedOutput(const SampleSource& source, StreamedFile& file,
                               std::int32_t blockAlign, std::int32_t blockFrames)
    : source_(source), file_(file), blockAlign_(blockAlign), blockFrames_(blockFrames) {}

// Both threads told at once, then each joined as its member goes.
StreamedOutput::~StreamedOutput() { stop(); }

bool StreamedOutput::start() {
    for (SampleBlock& block : blocks_) {
        // All three blocks are allocated before a thread exists, so a failure here has no thread
        // to end.
        if (!block.allocate(blockFrames_ * blockAlign_)) {
            return false;
        }
    }
    // A thread that cannot start leaves the job stopped; one already running ends with the
    // output.
    try {
        reader_ = std::jthread([this](std::stop_token stopping) { readBlocks(stopping); });
        writer_ = std::jthread([this](std::stop_token stopping) { writeBlocks(stopping); });
    } catch (const std::system_error&) {
        stop();
        return false;
    }
    return true;
}

bool StreamedOutput::copy(std::int64_t first, std::int64_t frames) {
    // Only the progress is counted here; the writing thread uses writeOnly(), so no block is
    // counted twice. BlockUse keeps just a pointer to this lambda, which is enough because pass()
    // is done with it before returning.
    auto count = [this](std::span<std::uint8_t> block) {
        return file_.advance(static_cast<std::int64_t>(block.size()));
    };
    return pass({first, frames, Order::forward}, true, BlockUse(count));
}

bool StreamedOutput::through(std::int64_t first, std::int64_t frames, BlockEffect& effect) {
    // The effect changes the block in place, and the same bytes then go to the writing thread. A
    // backward effect gets the run's last block first.
    auto process = [this, &effect](std::span<std::uint8_t> block) {
        effect.process(block);
        return file_.advance(static_cast<std::int64_t>(block.size()));
    };
    return pass({first, frames, effect.runsBackward() ? Order::backward : Order::forward}, true,
                BlockUse(process));
}

bool StreamedOutput::silence(std::int64_t frames, bool wide) {
    if (!awaitWritten()) {
        return false;
    }
    // The first slot serves as scratch memory, filled once and written repeatedly. That is sound
    // only between passes: during a feed the reading thread may be filling it. With 65536-frame
    // blocks, 150000 frames go out as 65536, 65536 and 18928.
    SampleBlock& block = blocks_[0];
    std::memset(block.data(), wide ? 0x00 : 0x80, static_cast<std::size_t>(block.capacity()));
    for (std::int64_t done = 0; done < frames;) {
        const auto count =
            static_cast<std::int32_t>(std::min<std::int64_t>(blockFrames_, frames - done));
        if (!file_.write(samplesOf(block, count))) {
            stop();
            return false;
        }
        done += count;
    }
    return true;
}

bool StreamedOutput::bytes(std::span<const std::uint8_t> bytes) {
    // Inside a feed this does not wait for the block in hand, which is read and not worked, so a
    // use can write from there without deadlock.
    if (!awaitWritten()) {
        return false;
    }
    if (!file_.write(bytes)) {
        stop();
        return false;
    }
    return true;
}

// A stopped job returns false before the file is finished.
bool StreamedOutput::finish() { return awaitWritten() && file_.finish(); }

bool StreamedOutput::pass(Run run, bool written, BlockUse use) {
    // The count rounds up: 10 frames in blocks of 4 make 3 blocks. An empty run succeeds without
    // waking the reading thread, which would otherwise be given nothing to do.
    const std::int64_t blocks = blocksOf(run);
    if (blocks <= 0) {
        return true;
    }
    // Numbers continue from pass to pass: after a first pass of 4 blocks, the next starts with
    // block 4 in slot 1, while block 3 may still be waiting in slot 0 to be written.
    const std::int64_t firstBlock = std::exchange(blocksHanded_, blocksHanded_ + blocks);
    {
        const std::lock_guard lock(guard_);
        if (stopped_) {
            return false;
        }
        waitingRun_ = QueuedRun{run, firstBlock};
    }
    changed_.notify_all();
    bool going = true;
    // A use that throws (no memory for a conversion's buffers) stops the job before the
    // exception goes on, so that the other stages end instead of waiting for this one.
    std::exception_ptr thrown;
    for (std::int64_t b = 0; b < blocks && going; ++b) {
        const std::int64_t number = firstBlock + b;
        BlockState state;
        {
            std::unique_lock lock(guard_);
            changed_.wait(lock, [&] {
                return (stateOf(number).stage == Stage::read && stateOf(number).number == number) ||
                       stopped_;
            });
            if (stopped_) {
                return false;  // the writing failed
            }
            // The state is copied so that the use can run without the lock, leaving the other two
            // threads free to move on.
            state = stateOf(number);
        }
        // Set before the use runs, so a caller can tell a failed read from a cancel or a failed
        // write.
        readFailed_ = !state.read;
        try {
            going = state.read && use(samplesOf(blocks_[slotOf(number)], state.count));
        } catch (...) {
            thrown = std::current_exception();
            going = false;
        }
        {
            const std::lock_guard lock(guard_);
            stateOf(number).stage = going && written ? Stage::worked : Stage::empty;
            // Once this is set the writing thread leaves without taking further worked blocks, so
            // a stopped job's file may lack some that were already counted.
            stopped_ = stopped_ || !going;
        }
        changed_.notify_all();
    }
    if (thrown) {
        std::rethrow_exception(thrown);
    }
    return going;
}

void StreamedOutput::readBlocks(std::stop_token stopping) {
    for (;;) {
        std::optional<QueuedRun> queued;
        {
            std::unique_lock lock(guard_);
            if (!changed_.wait(lock, stopping, [&] { return waitingRun_ || stopped_; }) ||
                stopped_) {
                return;
            }
            // Taking the run out empties the place for the next pass and keeps this one from being
            // read twice.
            queued = std::exchange(waitingRun_, std::nullopt);
        }
        const std::int64_t blocks = blocksOf(queued->run);
        for (std::int64_t b = 0; b < blocks; ++b) {
            const std::int64_t number = queued->firstBlock + b;
            {
                std::unique_lock lock(guard_);
                // Block 3 waits here until block 0 has left slot 0, so reading gets at most two
                // blocks ahead of the one being worked.
                if (!changed_.wait(
                        lock, stopping,
                        [&] { return stateOf(number).stage == Stage::empty || stopped_; }) ||
                    stopped_) {
                    return;
                }
            }
            const Place place = placeOf(queued->run, b);
            const bool read =
                source_.read(place.first, place.count, blocks_[slotOf(number)].data());
            {
                const std::lock_guard lock(guard_);
                // A failed read is marked read as well, with its flag false; otherwise the pass
                // would wait for this block forever.
                stateOf(number) = {Stage::read, read, place.count, number};
            }
            changed_.notify_all();
            if (!read) {
                return;  // the program's thread stops the job when it comes to this block
            }
        }
    }
}

void StreamedOutput::writeBlocks(std::stop_token stopping) {
    // The worked block with the lowest number: the blocks are worked in order.
    const auto nextWorked = [this] {
        // ringBlocks stands for no slot found. With block 3 in slot 0 and block 2 in slot 2 both
        // worked, slot 2 is chosen, so slot order does not disturb file order.
        std::size_t next = ringBlocks;
        for (std::size_t slot = 0; slot < ringBlocks; ++slot) {
            if (states_[slot].stage == Stage::worked &&
                (next == ringBlocks || states_[slot].number < states_[next].number)) {
                next = slot;
            }
        }
        return next;
    };
    for (;;) {
        std::size_t slot = ringBlocks;
        std::int32_t count = 0;
        {
            std::unique_lock lock(guard_);
            if (!changed_.wait(lock, stopping,
                               [&] { return nextWorked() < ringBlocks || stopped_; }) ||
                stopped_) {
                return;
            }
            slot = nextWorked();
            count = states_[slot].count;
        }
        // Written without the lock, as the slot stays worked until the write returns and neither
        // other thread touches its bytes.
        const bool written = file_.writeOnly(samplesOf(blocks_[slot], count));
        {
            const std::lock_guard lock(guard_);
            states_[slot].stage = Stage::empty;
            // Changed under the same lock as the stage, so awaitWritten() cannot see the last
            // block gone without also seeing that its write failed.
            stopped_ = stopped_ || !written;
        }
        changed_.notify_all();
        if (!written) {
            return;
        }
    }
}

bool StreamedOutput::awaitWritten() {
    std::unique_lock lock(guard_);
    changed_.wait(lock, [&] {
        return stopped_ ||
               std::none_of(states_.begin(), states_.end(),
                            [](const BlockState& state) { return state.stage == Stage::worked; });
    });
    return !stopped_;
}

void StreamedOutput::stop() {
    {
        // Without the lock, a thread that had just tested its condition but was not yet asleep
        // could miss the wake-up.
        const std::lock_guard lock(guard_);
        stopped_ = true;
    }
    changed_.notify_all();
}

StreamedOutput::Place StreamedOutput::placeOf(const Run& run, std::int64_t b) const {
    // For 10 frames from 100 in blocks of 4, forward gives 100, 104 and 108, the last with 2
    // frames; backward gives 106, 102 and 100, again with the 2-frame block last.
    const std::int64_t done = b * blockFrames_;
    const auto count =
        static_cast<std::int32_t>(std::min<std::int64_t>(blockFrames_, run.frames - done));
    return {run.order == Order::forward ? run.first + done : run.first + run.frames - done - count,
            count};
}

std::span<std::uint8_t> StreamedOutput::samplesOf(SampleBlock& block, std::int32_t count) const {
    // The span ends at the block's own count, so a short last block does not carry stale bytes
    // from the slot's earlier use.
    return {block.data(), static_cast<std::size_t>(static_cast<std::int64_t>(count) * blockAlign_)};
}

}  // namespace tessarune
