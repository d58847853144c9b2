#pragma once

#include <string>
#include <vector>

#include "platform/fs/name_list.h"

namespace testsupport {

// The names of `list` in its order, for comparing with what a test expects.
inline std::vector<std::string> Strings(const platform::NameList& list) {
    std::vector<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) names.emplace_back(list[i]);
    return names;
}

}  // namespace testsupport
