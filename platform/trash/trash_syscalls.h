#pragma once

#include <sys/types.h>

#include <functional>

namespace platform {

// The system calls that write and take back a trash entry, as a table that
// tests replace to make the faults a real file system does not show on demand
// (a failing fsync, a disk that fills up halfway through a record, a file that
// another program removes between the check and the move, a crash between
// putting a file back and removing its record).
struct TrashSyscalls {
    std::function<ssize_t(int fd, const void* bytes, size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int fromFolder, const char* from, int toFolder, const char* to,
                      unsigned flags)>
        renameat2;
    std::function<int(int folder, const char* name, int flags)> unlinkat;

    // The system's own calls.
    static TrashSyscalls System();
};

// The table in force.
const TrashSyscalls& TrashCalls();

// Puts `calls` in force for the scope; the previous table comes back after.
class ScopedTrashSyscalls {
  public:
    explicit ScopedTrashSyscalls(TrashSyscalls calls);
    ~ScopedTrashSyscalls();
    ScopedTrashSyscalls(const ScopedTrashSyscalls&) = delete;
    ScopedTrashSyscalls& operator=(const ScopedTrashSyscalls&) = delete;

  private:
    TrashSyscalls previous_;
};

}  // namespace platform
