#include "formats/wav_writer.h"

#include <array>

#include "platform/replacement_file.h"

namespace tessarune {

bool writeWav(const char* path, const WavHeader& header, std::span<const std::uint8_t> samples,
              const AttributeBlock* attributes) {
    std::array<std::uint8_t, wavHeaderBytes> headerBytes{};
    encodeWavHeader(header, headerBytes);

    ReplacementFile file;
    if (!file.open(path) || !file.write(headerBytes) || !file.write(samples)) {
        return false;
    }
    if (attributes != nullptr) {
        // The riffSize does not count this chunk, and no pad byte precedes it: files written
        // so far look exactly like this, and readers of the data alone stop before it.
        std::array<std::uint8_t, 8 + attributeBlockBytes> chunk{};
        storeFourCC(&chunk[0], fourCC("ATTR"));
        storeU32(&chunk[4], attributeBlockBytes);
        encodeAttributeBlock(*attributes, std::span<std::uint8_t, attributeBlockBytes>(
                                              chunk.data() + 8, attributeBlockBytes));
        if (!file.write(chunk)) {
            return false;
        }
    }
    return file.commit();
}

}  // namespace tessarune
