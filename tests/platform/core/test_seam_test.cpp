/*
 * Nests two overrides of one small struct and reads the combined result back at each depth.
 * Members() lists the fields as member pointers, and each kind has its own unset state: an empty
 * function, nullopt or null. An unset member lets the value from the scope around it show through.
 */
#include "platform/core/test_seam.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>

namespace {

using platform::Overrides;
using platform::ScopedOverride;

struct Service {
    std::function<int()> count;
    std::optional<std::string> name;
    const int* limit = nullptr;

    static constexpr auto Members() {
        return std::tuple(&Service::count, &Service::name, &Service::limit);
    }
};

TEST(core_ScopedOverride, NestedScopesKeepTheOuterMembersAndRestoreOnTheWayOut) {
    const int limit = 7;
    EXPECT_FALSE(Overrides<Service>().count);
    {
        const ScopedOverride<Service> outer(
            {.count = [] { return 1; }, .name = "outer", .limit = nullptr});
        {
            const ScopedOverride<Service> inner(
                {.count = [] { return 2; }, .name = std::nullopt, .limit = &limit});
            EXPECT_EQ(Overrides<Service>().count(), 2);
            EXPECT_EQ(Overrides<Service>().name, "outer");  // unset here: the outer one holds
            EXPECT_EQ(Overrides<Service>().limit, &limit);
        }
        EXPECT_EQ(Overrides<Service>().count(), 1);
        EXPECT_EQ(Overrides<Service>().name, "outer");
        // The outer scope left this unset, so the inner scope's pointer must be gone again, not
        // linger.
        EXPECT_EQ(Overrides<Service>().limit, nullptr);
    }
    EXPECT_FALSE(Overrides<Service>().count);
    EXPECT_FALSE(Overrides<Service>().name);
}

}  // namespace
