/*
 * Keeps each file's worse score by name and compares files by it. The comparison reads the scores
 * at the time it runs, so later records count without a new order(), once the list is sorted
 * again.
 */
#include "viewer/seam_order.h"

#include <algorithm>

#include "platform/fs/natural_order.h"

namespace viewer {

void SeamOrder::clear() { worst_.clear(); }

void SeamOrder::record(const std::string& name,
                       const std::optional<platform::picture::SeamScores>& scores) {
    // Scores of 1.0 and 3.4 are kept as 3.4. A file without scores still gets an entry, so
    // recorded() is true for it.
    worst_[name] =
        scores ? std::optional(std::max(scores->horizontal, scores->vertical)) : std::nullopt;
}

platform::FileListBox::Order SeamOrder::order() const {
    return [this](std::string_view a, std::string_view b) {
        const auto score = [this](std::string_view name) -> std::optional<double> {
            const auto found = worst_.find(name);
            return found == worst_.end() ? std::nullopt : found->second;
        };
        const std::optional<double> first = score(a);
        const std::optional<double> second = score(b);
        // Past this line both files have a score or neither has; equal scores fall through to the
        // names.
        if (first.has_value() != second.has_value()) return first.has_value();
        if (first && *first != *second) return *first > *second;
        return platform::NaturalLess(a, b);
    };
}

}  // namespace viewer
