/*
 * Extracts the files of an SRF container into the directory the container lies in. batchExtract
 * gets the path and the user's consent, then extractSrf does the work through the shared transfer
 * buffer and turns the outcome into at most one warning.
 */
#include "core/srf_batches.h"

#include "core/chosen_path.h"
#include "core/messages.h"
#include "core/transfer_buffer.h"
#include "formats/srf_container.h"
#include "platform/message_boxes.h"

namespace tessarune {

std::span<std::uint8_t> transferSpace() {
    // Must come first, since the span is built from the buffer's pointer and size.
    allocateTransferBuffer();
    return {transferBuffer.get(), static_cast<std::size_t>(transferBufferSize)};
}

void batchExtract() {
    if (!chooseOpenFile("Extract WAV Files from SRF File", srfFileFilters, "srf")) {
        return;
    }
    // Any answer other than yes, a cancel included, ends the command before anything is written.
    if (messageBoxes().ask(messages::extractionQuestion, messages::confirmExtraction) !=
        Answer::yes) {
        return;
    }
    extractSrf(chosenPath.data());
}

void extractSrf(const char* containerPath) {
    const SrfExtraction extraction = extractSrfFile(
        containerPath, directoryOfPath(containerPath).c_str(), transferSpace());
    switch (extraction.status) {
        case SrfExtraction::Status::cannotOpen:
            showWarning(messages::cannotOpenForReading, messages::errorLoadingFile);
            break;
        case SrfExtraction::Status::invalid:
            showWarning(messages::notValidSrf, messages::errorLoadingFile);
            break;
        case SrfExtraction::Status::noDirectory:
            showWarning(messages::srfFilesNotExtracted, messages::batchExtract);
            break;
        // Done does not mean complete: files may have been skipped, and then the same warning
        // appears as for a missing directory.
        case SrfExtraction::Status::done:
            if (extraction.counts.skipped > 0) {
                showWarning(messages::srfFilesNotExtracted, messages::batchExtract);
            }
            break;
    }
}

}  // namespace tessarune
