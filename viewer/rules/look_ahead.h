#pragma once

#include <vector>

namespace viewer {

// The entries of a list of `count` to decode ahead while entry `shown` is
// shown, most wanted first, after a step in direction `step` (+1 down the
// list, -1 up): the next entry that way, then the one behind, since the user
// may turn back. In a burst of steps (a key held, or pressed quickly) the two
// next in the burst's direction: that is where the user is going.
std::vector<int> EntriesAhead(int shown, int count, int step, bool burst);

}  // namespace viewer
