#pragma once

#include <sys/types.h>

#include <functional>
#include <tuple>

#include "platform/core/test_seam.h"

namespace platform {

// The system calls that write and take back a trash entry. Tests replace
// them (through ScopedOverride) to make the faults a real file system does
// not show on demand: a failing fsync, a disk that fills up halfway through a
// record, a file that another program removes between the check and the move,
// a crash between putting a file back and removing its record.
struct TrashSyscalls {
    std::function<ssize_t(int fd, const void* bytes, size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int fromFolder, const char* from, int toFolder, const char* to,
                      unsigned flags)>
        renameat2;
    std::function<int(int folder, const char* name, int flags)> unlinkat;

    static constexpr auto Members() {
        return std::tuple(&TrashSyscalls::write, &TrashSyscalls::fsync, &TrashSyscalls::renameat2,
                          &TrashSyscalls::unlinkat);
    }

    // The system's own calls, for a replacement that wraps them.
    static TrashSyscalls System();
};

// The calls as the trash makes them: the system's, unless a test replaced one.
namespace trash_calls {
ssize_t Write(int fd, const void* bytes, size_t size);
int Fsync(int fd);
int RenameAt2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
int UnlinkAt(int folder, const char* name, int flags);
}  // namespace trash_calls

}  // namespace platform
