/*
 * Creates the shared transfer buffer, zero-filled, once; later calls keep the existing block.
 */
#include "document/transfer_buffer.h"

namespace tessarune {

std::unique_ptr<std::uint8_t[]> transferBuffer;

void allocateTransferBuffer() {
    if (!transferBuffer) {
        transferBuffer = std::make_unique<std::uint8_t[]>(transferBufferSize);
    }
}

}  // namespace tessarune
