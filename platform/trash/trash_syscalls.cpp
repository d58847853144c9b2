#include "platform/trash/trash_syscalls.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <unistd.h>

namespace platform {
namespace {

// The call a test replaced, or the system's.
template <auto Member, typename... Args>
auto Call(Args... args) {
    static const TrashSyscalls system = TrashSyscalls::System();
    const auto& replaced = Overrides<TrashSyscalls>().*Member;
    return (replaced ? replaced : system.*Member)(args...);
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

namespace trash_calls {

ssize_t Write(int fd, const void* bytes, size_t size) {
    return Call<&TrashSyscalls::write>(fd, bytes, size);
}

int Fsync(int fd) { return Call<&TrashSyscalls::fsync>(fd); }

int RenameAt2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    return Call<&TrashSyscalls::renameat2>(fromFolder, from, toFolder, to, flags);
}

int UnlinkAt(int folder, const char* name, int flags) {
    return Call<&TrashSyscalls::unlinkat>(folder, name, flags);
}

}  // namespace trash_calls
}  // namespace platform
