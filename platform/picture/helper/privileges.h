#pragma once

namespace platform::picture::helper {

// Gives up every capability this process holds, for good: none effective,
// permitted, inheritable or ambient, none that running a program could bring
// (no_new_privs), and an empty bounding set where it may shrink it (root
// may). Started as root, the process first moves into a user namespace of
// its own. Call it while this is the process's only thread. False when the
// kernel refused a step; the process then holds less than before, never more.
bool DropPrivileges();

}  // namespace platform::picture::helper
