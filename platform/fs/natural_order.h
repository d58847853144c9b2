#pragma once

#include <stop_token>
#include <string_view>

namespace platform {

class NameList;
class WorkerPool;

// An ASCII letter in lower case, any other byte as it is: names compare and
// match without regard to case.
constexpr char FoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// File-browser order: without regard to case, runs of digits by their value
// (tex2 before tex10), raw bytes as the last tie-break so the order is total.
bool NaturalLess(std::string_view a, std::string_view b);

// Sorts into NaturalLess's order, each name folded and its digit runs parsed
// once instead of in every comparison. With a pool, its threads sort a share
// each and the shares are merged; without one, the same steps run one after
// another on the calling thread, which gives up between them once `stop` is
// requested (leaving the names in no particular order).
void SortNaturally(NameList& names, WorkerPool* pool, const std::stop_token& stop = {});

}  // namespace platform
