#pragma once

#include <cstdint>

namespace platform::picture::helper {

// How the fork server ends.
enum ServerExit {
    kViewerDone = 0,      // the viewer closed its end of the socket
    kBadStart = 2,        // a message on the socket was not a Start
    kThreadsRunning = 4,  // more than one thread runs: forking would be unsafe
};

// How a helper ends that finds the viewer gone, before its Ready or later.
inline constexpr int kHelperFoundNoViewer = 1;

// What a Start asks of the helper it forks.
struct HelperOrders {
    std::uint32_t threads = 0;   // to decode with, 0 for one per usable core
    bool metafileFonts = false;  // load the fonts metafiles are drawn with first
};

// Serves the viewer's Start messages on descriptor 3 until the viewer closes
// it: each forks one helper, whose parent is the viewer (so the viewer can
// reap it and tell how it ended), which takes the socket that came with the
// Start as its descriptor 3, in a process group of its own, and exits with
// what `helper` returns, given what the Start asks of it. Everything loaded before is loaded in
// every helper for the cost of a fork. Call it while this is the process's only thread.
int ServeHelpers(int (*helper)(const HelperOrders& orders));

// A helper's Ready, its process ID: said once, before it reads anything from
// the viewer. False when the viewer is gone.
bool SayReady();

}  // namespace platform::picture::helper
