/*
 * Adding a name appends its bytes to one buffer, while insertion, removal and sorting move only
 * the 32-bit offsets that give the entries their order. Removed names leave their bytes behind,
 * counted in erasedBytes_, until erase() or keepOnly() triggers a compaction. That moves the
 * buffer, so views and pointers taken from the list don't outlive it.
 */
#include "platform/fs/name_list.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/core/failure.h"
#include "platform/fs/natural_order.h"

namespace platform {

// `name` must not point into this list's own buffer, which the resize may move. In an empty list
// "ab" gets offset 0 and fills three bytes, so the next name starts at 3.
std::uint32_t NameList::store(std::string_view name) {
    if (bytes_.size() + name.size() + 1 > std::numeric_limits<std::uint32_t>::max())
        throw Failure("The folder holds more names than the file list can take");
    const auto offset = static_cast<std::uint32_t>(bytes_.size());
    bytes_.resize(offset + name.size() + 1);  // the last one a NUL already
    std::memcpy(bytes_.data() + offset, name.data(), name.size());
    return offset;
}

void NameList::reserve(std::size_t names, std::size_t bytes) {
    offsets_.reserve(names);
    bytes_.reserve(bytes + names);  // with a NUL after each
}

void NameList::push_back(std::string_view name) { offsets_.push_back(store(name)); }

void NameList::insert(std::size_t index, std::string_view name) {
    // Stored first: if this throws, the order is still untouched.
    const std::uint32_t offset = store(name);
    offsets_.insert(offsets_.begin() + static_cast<std::ptrdiff_t>(index), offset);
}

void NameList::erase(std::size_t index) {
    // Measured while the offset still leads to the name.
    erasedBytes_ += (*this)[index].size() + 1;
    offsets_.erase(offsets_.begin() + static_cast<std::ptrdiff_t>(index));
    compactWhenWasteful();
}

void NameList::keepOnly(const std::function<bool(std::string_view)>& keep) {
    const auto kept = std::remove_if(offsets_.begin(), offsets_.end(), [&](std::uint32_t offset) {
        const std::string_view name(bytes_.data() + offset);
        if (keep(name)) return false;
        erasedBytes_ += name.size() + 1;
        return true;
    });
    offsets_.erase(kept, offsets_.end());
    compactWhenWasteful();
}

void NameList::reorder(const LargeVector<std::uint32_t>& order) {
    LargeVector<std::uint32_t> offsets;
    offsets.reserve(order.size());
    // Offsets {0, 4, 9} with order {2, 0, 1} become {9, 0, 4}.
    for (const std::uint32_t index : order) offsets.push_back(offsets_[index]);
    offsets_ = std::move(offsets);
}

std::size_t NameList::lowerBound(std::string_view name) const {
    std::size_t low = 0, high = size();
    // Entries before `low` sort before `name`, those from `high` on don't; among equals the first
    // is found.
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (NaturalLess((*this)[middle], name))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool NameList::operator==(const NameList& other) const {
    if (size() != other.size()) return false;
    // Compares names, not offsets, which differ with the history of insertions and removals.
    for (std::size_t i = 0; i < size(); ++i)
        if ((*this)[i] != other[i]) return false;
    return true;
}

void NameList::compactWhenWasteful() {
    // Half the buffer, and more than a few pages: a Del now and then in a big
    // folder stays one erase, and the copy costs no more than the erases did.
    constexpr std::size_t kSmallBuffer = 64 * 1024;
    // Of 100,000 bytes, 50,000 erased are kept; one more compacts.
    if (erasedBytes_ * 2 <= bytes_.size() || bytes_.size() <= kSmallBuffer) return;
    LargeVector<char> bytes;
    bytes.reserve(bytes_.size() - erasedBytes_);
    for (std::uint32_t& offset : offsets_) {
        // The old offset is read before the next line overwrites it.
        const std::string_view name(bytes_.data() + offset);
        offset = static_cast<std::uint32_t>(bytes.size());
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back('\0');
    }
    bytes_ = std::move(bytes);
    erasedBytes_ = 0;
}

}  // namespace platform
