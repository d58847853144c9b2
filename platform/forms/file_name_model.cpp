#include "platform/forms/file_name_model.h"

#include <algorithm>
#include <numeric>

#include "platform/core/byte_path.h"
#include "platform/core/worker_pool.h"
#include "platform/fs/natural_order.h"

namespace platform {
namespace {

// Up to this many names come and go row by row; past it one pass over the
// whole list costs less than moving the rows after each change.
constexpr size_t kRowByRow = 32;

// ASCII text, which no NUL ends early.
bool IsAsciiText(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c != '\0' && static_cast<unsigned char>(c) < 0x80; });
}

// Whether the NUL-terminated `name` starts with `folded` (folded already, and
// holding no NUL), without regard to case: a type-ahead search asks it of
// up to every listed name, so it reads no further than it must.
bool StartsWithFolded(const char* name, std::string_view folded) {
    for (const char c : folded) {
        if (FoldCase(*name) != c) return false;  // a name's NUL differs too
        ++name;
    }
    return true;
}

}  // namespace

bool FileNameModel::less(std::string_view a, std::string_view b) const {
    return less_ ? less_(a, b) : NaturalLess(a, b);
}

int FileNameModel::indexOf(std::string_view name) const {
    if (less_) {
        // What the owner's order compares may have changed since the names
        // were last arranged: only a search row by row is sure to find one.
        for (size_t row = 0; row < names_.size(); ++row)
            if (names_[row] == name) return static_cast<int>(row);
        return -1;
    }
    const size_t place = names_.lowerBound(name);
    return place < names_.size() && names_[place] == name ? static_cast<int>(place) : -1;
}

int FileNameModel::placeOf(std::string_view name) const {
    if (!less_) return static_cast<int>(names_.lowerBound(name));
    size_t low = 0, high = names_.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (less_(names_[middle], name))
            low = middle + 1;
        else
            high = middle;
    }
    return static_cast<int>(low);
}

void FileNameModel::putInOrder(NameList& names) const {
    if (!less_) return;
    LargeVector<std::uint32_t> order(names.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return less_(names[a], names[b]); });
    names.reorder(order);
}

void FileNameModel::setNames(NameList names) {
    beginResetModel();
    names_ = std::move(names);
    endResetModel();
}

void FileNameModel::setOrder(Order less) { less_ = std::move(less); }

bool FileNameModel::rearrange() {
    NameList arranged = names_;
    if (less_)
        putInOrder(arranged);
    else
        SortNaturally(arranged, &WorkerPool::Shared());
    if (arranged == names_) return false;
    setNames(std::move(arranged));
    return true;
}

bool FileNameModel::change(const std::vector<std::string_view>& gone,
                           std::vector<std::string_view> come) {
    std::vector<int> goneRows;
    for (const std::string_view name : gone)
        if (const int row = indexOf(name); row >= 0) goneRows.push_back(row);
    std::sort(goneRows.begin(), goneRows.end());
    goneRows.erase(std::unique(goneRows.begin(), goneRows.end()), goneRows.end());
    std::erase_if(come, [&](std::string_view name) { return indexOf(name) >= 0; });
    std::sort(come.begin(), come.end(),
              [this](std::string_view a, std::string_view b) { return less(a, b); });
    come.erase(std::unique(come.begin(), come.end()), come.end());
    if (goneRows.empty() && come.empty()) return false;

    if (goneRows.size() + come.size() <= kRowByRow) {
        // From the last row up, so the rows still to go keep their numbers.
        for (auto row = goneRows.rbegin(); row != goneRows.rend(); ++row) {
            beginRemoveRows({}, *row, *row);
            names_.erase(static_cast<size_t>(*row));
            endRemoveRows();
        }
        for (const std::string_view name : come) {
            const int place = placeOf(name);
            beginInsertRows({}, place, place);
            names_.insert(static_cast<size_t>(place), name);
            endInsertRows();
        }
        return true;
    }
    NameList merged;
    auto nextGone = goneRows.begin();
    auto nextCome = come.begin();
    for (size_t row = 0; row < names_.size(); ++row) {
        if (nextGone != goneRows.end() && static_cast<size_t>(*nextGone) == row) {
            ++nextGone;
            continue;
        }
        for (; nextCome != come.end() && less(*nextCome, names_[row]); ++nextCome)
            merged.push_back(*nextCome);
        merged.push_back(names_[row]);
    }
    for (; nextCome != come.end(); ++nextCome) merged.push_back(*nextCome);
    setNames(std::move(merged));
    return true;
}

int FileNameModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant FileNameModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count()) return {};
    // Made on demand: a view asks only for the rows it paints.
    return DisplayText(name(index.row()));
}

QModelIndexList FileNameModel::match(const QModelIndex& start, int role, const QVariant& value,
                                     int hits, Qt::MatchFlags flags) const {
    const BytePath typed = FromDisplayText(value.toString());
    const bool typeAhead = role == Qt::DisplayRole && hits == 1 && start.isValid() &&
                           (flags & Qt::MatchTypeMask) == Qt::MatchStartsWith &&
                           !(flags & Qt::MatchCaseSensitive) && IsAsciiText(typed);
    if (!typeAhead) return QAbstractListModel::match(start, role, value, hits, flags);
    std::string folded = typed;
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldCase);
    const int rows = count();
    const int wrapped = (flags & Qt::MatchWrap) ? rows : rows - start.row();
    // The names' bytes lie in the order the folder gave them, not the list's:
    // those a few rows on are fetched while this one is compared.
    constexpr int kFetchAhead = 32;
    for (int step = 0, row = start.row(); step < wrapped; ++step) {
        __builtin_prefetch(names_.c_str(static_cast<size_t>((row + kFetchAhead) % rows)));
        if (StartsWithFolded(names_.c_str(static_cast<size_t>(row)), folded)) return {index(row)};
        if (++row == rows) row = 0;
    }
    return {};
}

}  // namespace platform
