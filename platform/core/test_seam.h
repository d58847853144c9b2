#pragma once

#include <tuple>
#include <utility>

namespace platform {
namespace seam_detail {

template <typename Table>
Table& InForce() {
    static Table table;
    return table;
}

}  // namespace seam_detail

// The one way tests replace a system service. Each service that tests
// replace has a table: a struct of members that are empty unless replaced
// (std::function, std::optional or a pointer), listing them in
//     static constexpr auto Members() { return std::tuple(&Table::a, &Table::b); }
// The program asks Overrides<Table>() and keeps its real behaviour for every
// empty member. There is one table per process; nothing is replaced in the
// program itself.
template <typename Table>
const Table& Overrides() {
    return seam_detail::InForce<Table>();
}

// Puts the set members of `replacements` in force for its scope, on top of
// the ones an outer scope set; the table as it was comes back on destruction.
template <typename Table>
class ScopedOverride {
  public:
    explicit ScopedOverride(Table replacements) : previous_(seam_detail::InForce<Table>()) {
        Table& current = seam_detail::InForce<Table>();
        std::apply(
            [&](auto... member) {
                ((replacements.*member ? void(current.*member = std::move(replacements.*member))
                                       : void()),
                 ...);
            },
            Table::Members());
    }
    ~ScopedOverride() { seam_detail::InForce<Table>() = std::move(previous_); }
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

  private:
    Table previous_;
};

}  // namespace platform
