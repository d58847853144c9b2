// Moves the file argv[1] to the trash and is killed (SIGKILL) between writing
// its record and moving it, through the trash's system call table, as the
// program would be by a crash there: for the end-to-end test of the next
// start.
#include <csignal>

#include "platform/trash/trash.h"
#include "platform/trash/trash_syscalls.h"

int main(int argc, char** argv) {
    if (argc != 2) return 64;
    platform::TrashSyscalls calls;
    calls.renameat2 = [](int, const char*, int, const char*, unsigned) {
        raise(SIGKILL);
        return -1;
    };
    const platform::ScopedOverride<platform::TrashSyscalls> killed(std::move(calls));
    platform::MoveToTrash(argv[1]);
    return 65;  // not killed: the move never reached its rename
}
