#include "cli/srf_command.h"

#include <optional>

#include "cli/json_writer.h"
#include "formats/srf_container.h"
#include "program/srf_batches.h"

namespace tessarune {

int runSrfPack(const std::string& container, const std::vector<std::string>& files,
               bool includeHeights, TerminalMessageBoxes& messages) {
    messages.setSubject(container);
    const SrfPackResult packed = packSrf(container.c_str(), files, includeHeights);
    // A container that was written but had to leave files out still counts as a failure.
    return packed.written && packed.leftOut == 0 ? 0 : 1;
}

int runSrfList(const std::string& container, std::ostream& out, TerminalMessageBoxes& messages) {
    messages.setSubject(container);
    const std::optional<SrfEntryListing> listing = listSrfEntries(container.c_str());
    if (!listing) {
        return 1;
    }
    for (const SrfEntry& entry : listing->entries) {
        out << JsonObject()
                   .field("name", storedName(entry))
                   .field("offset", std::int64_t{entry.offset})
                   .field("size", std::int64_t{entry.size})
                   .field("heightBytes", std::int64_t{entry.heightBytes})
                   .text()
            << '\n';
    }
    return listing->complete ? 0 : 1;
}

int runSrfExtract(const std::string& container, const std::string& directory,
                  TerminalMessageBoxes& messages) {
    messages.setSubject(container);
    const std::string target = directory.empty() ? directoryOfPath(container) : directory;
    return extractSrf(container.c_str(), target) ? 0 : 1;
}

}  // namespace tessarune
