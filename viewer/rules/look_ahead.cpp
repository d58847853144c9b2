#include "viewer/rules/look_ahead.h"

namespace viewer {

std::vector<int> EntriesAhead(int shown, int count, int step, bool burst) {
    std::vector<int> entries;
    for (const int entry : {shown + step, burst ? shown + 2 * step : shown - step})
        if (entry >= 0 && entry < count) entries.push_back(entry);
    return entries;
}

}  // namespace viewer
