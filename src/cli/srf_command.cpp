#include "cli/srf_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>

#include "cli/json_writer.h"
#include "core/messages.h"
#include "core/srf_batches.h"
#include "formats/srf_container.h"

namespace tessarune {

int runSrfPack(const std::string& container, const std::vector<std::string>& files,
               bool includeHeights, TerminalMessageBoxes& messages) {
    messages.setSubject(container);
    const SrfPackResult packed =
        writeSrf(container.c_str(), files, includeHeights, transferSpace());
    if (!packed.written) {
        messages.warn(messages::cannotWrite, messages::batchAssemble);
        return 1;
    }
    if (packed.leftOut > 0) {
        messages.warn(messages::srfFilesLeftOut, messages::batchAssemble);
        return 1;
    }
    return 0;
}

namespace {

std::optional<SrfDirectory> readDirectory(const std::string& container,
                                          TerminalMessageBoxes& messages) {
    const int fd = ::open(container.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        messages.warn(messages::cannotOpenForReading, messages::errorLoadingFile);
        return std::nullopt;
    }
    std::optional<SrfDirectory> directory = readSrfDirectory(fd);
    ::close(fd);
    if (!directory || !isConsistent(*directory)) {
        messages.warn(messages::notValidSrf, messages::errorLoadingFile);
        return std::nullopt;
    }
    return directory;
}

}  // namespace

int runSrfList(const std::string& container, std::ostream& out, TerminalMessageBoxes& messages) {
    messages.setSubject(container);
    const std::optional<SrfDirectory> directory = readDirectory(container, messages);
    if (!directory) {
        return 1;
    }
    for (const SrfEntry& entry : directory->entries) {
        out << JsonObject()
                   .field("name", storedName(entry))
                   .field("offset", std::int64_t{entry.offset})
                   .field("size", std::int64_t{entry.size})
                   .field("heightBytes", std::int64_t{entry.heightBytes})
                   .text()
            << '\n';
    }
    return 0;
}

int runSrfExtract(const std::string& container, const std::string& directory,
                  TerminalMessageBoxes& messages) {
    messages.setSubject(container);
    const std::string target = directory.empty() ? directoryOfPath(container) : directory;
    const SrfExtraction extraction =
        extractSrfFile(container.c_str(), target.c_str(), transferSpace());
    switch (extraction.status) {
        case SrfExtraction::Status::cannotOpen:
            messages.warn(messages::cannotOpenForReading, messages::errorLoadingFile);
            return 1;
        case SrfExtraction::Status::invalid:
            messages.warn(messages::notValidSrf, messages::errorLoadingFile);
            return 1;
        case SrfExtraction::Status::noDirectory:
            messages.setSubject(target);
            messages.warn(messages::cannotWrite, messages::batchExtract);
            return 1;
        case SrfExtraction::Status::done:
            break;
    }
    if (extraction.counts.skipped > 0) {
        messages.warn(messages::srfFilesNotExtracted, messages::batchExtract);
        return 1;
    }
    return 0;
}

}  // namespace tessarune
