/*
 * Duplicates and closes descriptors for an owning handle, and reads from a given offset until the
 * span is full or the file ends.
 */
#include "platform/open_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tessarune {

// The duplicate shares the stream's file position, which readAt leaves alone because pread does
// not move it. A failed fcntl gives -1, the not-open state.
OpenFile OpenFile::sharing(int streamDescriptor) {
    return OpenFile(::fcntl(streamDescriptor, F_DUPFD_CLOEXEC, 0));
}

void OpenFile::close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

std::int64_t readAt(int descriptor, std::span<std::uint8_t> bytes, std::int64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got =
            ::pread(descriptor, bytes.data() + done, bytes.size() - done,
                    static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

}  // namespace tessarune
