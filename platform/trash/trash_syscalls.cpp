#include "platform/trash/trash_syscalls.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <unistd.h>

#include <utility>

namespace platform {
namespace {

TrashSyscalls& Active() {
    static TrashSyscalls calls = TrashSyscalls::System();
    return calls;
}

}  // namespace

TrashSyscalls TrashSyscalls::System() {
    TrashSyscalls calls;
    calls.write = [](int fd, const void* bytes, size_t size) { return ::write(fd, bytes, size); };
    calls.fsync = [](int fd) { return ::fsync(fd); };
    calls.renameat2 = [](int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned flags) {
        return ::renameat2(fromFolder, from, toFolder, to, flags);
    };
    calls.unlinkat = [](int folder, const char* name, int flags) {
        return ::unlinkat(folder, name, flags);
    };
    return calls;
}

const TrashSyscalls& TrashCalls() { return Active(); }

ScopedTrashSyscalls::ScopedTrashSyscalls(TrashSyscalls calls)
    : previous_(std::exchange(Active(), std::move(calls))) {}

ScopedTrashSyscalls::~ScopedTrashSyscalls() { Active() = std::move(previous_); }

}  // namespace platform
