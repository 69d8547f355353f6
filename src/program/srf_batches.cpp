/*
 * Runs the SRF commands by handing containers to the format functions together with the shared
 * transfer buffer, and turns their results into message boxes. Extraction, loading and listing
 * pass the status they get back through reportStatus, which shows a message for each failure it
 * names, so their callers learn only whether to go on. Trouble with single entries is told
 * separately, once the container as a whole has been read or written.
 */
#include "program/srf_batches.h"

#include "document/chosen_path.h"
#include "document/messages.h"
#include "document/transfer_buffer.h"
#include "platform/message_boxes.h"

namespace tessarune {

namespace {

// True when nothing went wrong; otherwise says what did.
bool reportStatus(SrfStatus status) {
    switch (status) {
        case SrfStatus::done:
            return true;
        case SrfStatus::cannotOpen:
            showWarning(messages::cannotOpenForReading, messages::errorLoadingFile);
            return false;
        case SrfStatus::invalid:
            showWarning(messages::notValidSrf, messages::errorLoadingFile);
            return false;
        case SrfStatus::noDirectory:
            showWarning(messages::cannotWrite, messages::batchExtract);
            return false;
    }
    // Reached only by a value that no case names; it counts as a failure, without a message.
    return false;
}

}  // namespace

std::span<std::uint8_t> transferSpace() {
    // Asked for on every call, so no command has to prepare the buffer first. The span owns
    // nothing and views the one shared buffer, so two uses must not overlap.
    allocateTransferBuffer();
    return {transferBuffer.get(), static_cast<std::size_t>(transferBufferSize)};
}

void batchExtract() {
    if (!chooseOpenFile("Extract WAV Files from SRF File", srfFileFilters, "srf")) {
        return;
    }
    if (messageBoxes().ask(messages::extractionQuestion, messages::confirmExtraction) !=
        Answer::yes) {
        return;
    }
    // A copy, so the extraction does not depend on what chosenPath holds once the folder chooser
    // has run.
    const std::string container = chosenPath.data();
    const std::optional<std::string> folder =
        fileChoosers().chooseFolder("Extract WAV Files to Folder", directoryOfPath(container));
    if (folder) {
        extractSrf(container.c_str(), *folder);
    }
}

bool extractSrf(const char* containerPath, const std::string& directory) {
    const SrfExtraction extraction =
        extractSrfFile(containerPath, directory.c_str(), transferSpace());
    if (!reportStatus(extraction.status)) {
        return false;
    }
    // The entries that could be written stay extracted, but a single skipped one already makes the
    // result false.
    if (extraction.counts.skipped > 0) {
        showWarning(messages::srfFilesNotExtracted, messages::batchExtract);
        return false;
    }
    return true;
}

SrfPackResult packSrf(const char* containerPath, std::span<const std::string> files,
                      bool includeHeights) {
    SrfPackResult packed = writeSrf(containerPath, files, includeHeights, transferSpace());
    if (!packed.written) {
        showWarning(messages::cannotWrite, messages::batchAssemble);
    } else if (packed.leftOut > 0) {
        showWarning(messages::srfFilesLeftOut, messages::batchAssemble);
    }
    return packed;
}

std::optional<SrfDirectory> loadSrfDirectory(const char* containerPath) {
    SrfListing listing = listSrfFile(containerPath);
    if (!reportStatus(listing.status)) {
        return std::nullopt;
    }
    // Moved explicitly, because a member of a local is not moved by a plain return.
    return std::move(listing.directory);
}

std::optional<SrfEntryListing> listSrfEntries(const char* containerPath) {
    const SrfListing listing = readSrfFile(containerPath);
    if (!reportStatus(listing.status)) {
        return std::nullopt;
    }
    SrfEntryListing listed;
    for (const SrfEntry& entry : listing.directory.entries) {
        // The loop goes on after an entry that does not fit, so later ones are still listed and
        // one message covers them all.
        if (entryFits(listing.directory, entry)) {
            listed.entries.push_back(entry);
        } else {
            listed.complete = false;
        }
    }
    if (!listed.complete) {
        showWarning(messages::srfEntriesNotListed, messages::errorLoadingFile);
    }
    return listed;
}

}  // namespace tessarune
