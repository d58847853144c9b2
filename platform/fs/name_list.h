#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/core/large_memory.h"

namespace platform {

// The names of a folder's entries, held compactly: the bytes of all of them in
// one buffer, each followed by a NUL (no file name holds one), and a 32-bit
// offset per entry. A million names cost their bytes and five more apiece,
// where a std::string each would cost 32 and an allocation for the longer
// ones. Entries stand in the order they are put in; SortNaturally() puts them
// in NaturalLess's order (natural_order.h), which lowerBound() relies on.
// The buffers go back to the system when the list goes.
class NameList {
  public:
    std::size_t size() const { return offsets_.size(); }
    bool empty() const { return offsets_.empty(); }
    std::string_view operator[](std::size_t index) const { return c_str(index); }
    // The name ending in its NUL, for a scan that needs no length.
    const char* c_str(std::size_t index) const { return bytes_.data() + offsets_[index]; }

    // Room for `names` entries holding `bytes` of names in all, made at once.
    void reserve(std::size_t names, std::size_t bytes);
    // Throw platform::Failure past the 4 GiB of names the offsets reach.
    void push_back(std::string_view name);
    void insert(std::size_t index, std::string_view name);
    void erase(std::size_t index);
    // Keeps the entries `keep` says yes to, in their order.
    void keepOnly(const std::function<bool(std::string_view)>& keep);
    // Puts entry order[i] at place i; `order` lists every index once.
    void reorder(const LargeVector<std::uint32_t>& order);

    // For a list in NaturalLess's order: the first entry that does not come
    // before `name` (size() when none), where `name` stands or would stand.
    std::size_t lowerBound(std::string_view name) const;
    // The same names in the same order.
    bool operator==(const NameList& other) const;

  private:
    std::uint32_t store(std::string_view name);
    // Drops the bytes of erased names once they are most of the buffer.
    void compactWhenWasteful();

    LargeVector<char> bytes_;
    LargeVector<std::uint32_t> offsets_;
    std::size_t erasedBytes_ = 0;
};

}  // namespace platform
