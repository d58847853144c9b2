#pragma once

namespace platform::picture::helper {

// Confines this process, all its threads and whatever it starts, for good, to
// the system calls decoding needs: memory, reading and writing descriptors
// it already holds, messages on the viewer's socket, sealed memory files,
// threads and time. Opening files or sockets, starting programs and
// signalling other processes end the process with SIGSYS instead. Returns
// false, leaving the process as it was, when the kernel refuses the filter.
bool EnterSandbox();

}  // namespace platform::picture::helper
