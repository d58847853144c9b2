#pragma once

namespace platform::picture::helper {

// Gives up every privilege (DropPrivileges), then confines this process, all
// its threads and whatever it starts, for good, to the system calls decoding
// needs: memory, reading and writing descriptors it already holds, messages
// on the viewer's socket, sealed memory files, threads and time. Opening
// files or sockets, starting programs, signalling other processes and
// changing any resource limit end the process with SIGSYS instead. Call it
// while this is the process's only thread. Returns false when the kernel
// refuses a step: the process may hold less than before, but is not confined.
bool EnterSandbox();

}  // namespace platform::picture::helper
