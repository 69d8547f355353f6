// Any bytes handed to libsndfile through the decoder, and read to their end whatever length
// they declare, as a stream of unknown length is read: the decoder either refuses them or
// describes a document it can hold, and delivers whole frames, within 2 GB or refused.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "formats/sound_file.h"

namespace {

using namespace tessarune;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkFormat(const SoundFileFormat& format) {
    check(format.channels == 1 || format.channels == 2);
    check(format.bitsPerSample == 8 || format.bitsPerSample == 16);
    check(format.blockAlign == format.channels * format.bitsPerSample / 8);
    check(format.sampleRate > 0);
    check(format.dataBytes >= 0 && format.dataBytes % format.blockAlign == 0);
    check(format.lengthKnown || format.dataBytes == 0);
    check(!format.description.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // fmemopen wants a writable buffer even for reading.
    auto copy = std::make_unique<std::uint8_t[]>(size);
    std::copy(data, data + size, copy.get());
    std::FILE* file = ::fmemopen(copy.get(), size, "rb");
    if (file == nullptr) {
        return 0;
    }
    SoundFileDecoder decoder;
    if (decoder.open(file) == SoundFileStatus::ok) {
        const SoundFileFormat& format = decoder.format();
        checkFormat(format);
        // Pieces of an odd size, so that a frame never fits the end of one exactly.
        std::vector<std::uint8_t> piece(64 * 1024 + 1 + size % 3);
        std::int64_t total = 0;
        std::int32_t written = 0;
        SoundFileStatus status = SoundFileStatus::ok;
        do {
            status = decoder.read(piece, written);
            check(written >= 0 && static_cast<std::size_t>(written) <= piece.size());
            check(written % format.blockAlign == 0);
            total += written;
        } while (status == SoundFileStatus::ok && written > 0);
        check(status == SoundFileStatus::ok || status == SoundFileStatus::damaged ||
              status == SoundFileStatus::dataTooLarge);
        check(status == SoundFileStatus::dataTooLarge ||
              total <= std::numeric_limits<std::int32_t>::max());
    }
    std::fclose(file);
    return 0;
}
