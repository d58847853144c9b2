#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace picturetest {

// Runs `body` in a forked child whose private writable memory may grow by at
// most `headroomBytes` beyond what this process holds now, and returns what the body
// reported (empty for all well). A crash, an escaped exception or a stall past
// `stallSeconds` (the child is stopped by SIGALRM) is reported in its place, so
// a fault of the code under test shows as a test failure instead of ending
// the test program.
std::string RunInLimitedChild(const std::function<std::string()>& body, std::size_t headroomBytes,
                              unsigned stallSeconds);

}  // namespace picturetest
