#include "formats/sample_pieces.h"

#include <algorithm>
#include <vector>

#include "platform/open_file.h"

namespace tessarune {

namespace {

// A multiple of every frame size, small enough to stay in the cache while it is used.
constexpr std::size_t pieceBytes = std::size_t{1} << 20;

}  // namespace

// Reading rather than mapping: a file cut short meanwhile is then a short read, where a mapped
// page past its new end would kill the process; measured, reading is no slower.
bool readSamplePieces(int fd, std::int64_t dataOffset, std::int64_t dataBytes,
                      const std::function<void(std::span<const std::uint8_t>)>& use) {
    std::vector<std::uint8_t> piece(pieceBytes);
    for (std::int64_t done = 0; done < dataBytes;) {
        const auto size =
            static_cast<std::size_t>(std::min<std::int64_t>(pieceBytes, dataBytes - done));
        if (readAt(fd, std::span(piece).first(size), dataOffset + done) !=
            static_cast<std::int64_t>(size)) {
            return false;
        }
        use(std::span(piece).first(size));
        done += static_cast<std::int64_t>(size);
    }
    return true;
}

}  // namespace tessarune
