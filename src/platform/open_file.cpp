#include "platform/open_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace tessarune {

OpenFile OpenFile::sharing(int streamDescriptor) {
    return OpenFile(::fcntl(streamDescriptor, F_DUPFD_CLOEXEC, 0));
}

void OpenFile::close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

}  // namespace tessarune
