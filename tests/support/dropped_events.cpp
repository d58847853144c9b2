#include "tests/support/dropped_events.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace testsupport {

platform::FolderWatchOverride KernelDropsEvents() {
    return {.readEvents = [](int fd, void* buffer, size_t size) -> ssize_t {
        if (read(fd, buffer, size) <= 0) return -1;
        inotify_event overflow{};
        overflow.wd = -1;
        overflow.mask = IN_Q_OVERFLOW;
        std::memcpy(buffer, &overflow, sizeof overflow);
        return sizeof overflow;
    }};
}

}  // namespace testsupport
