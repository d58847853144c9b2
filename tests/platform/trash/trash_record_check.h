#pragma once

#include <gtest/gtest.h>

#include <string>

namespace trashtest {

// The bytes a Path= value stands for (every %XX decoded).
std::string PercentDecode(const std::string& encoded);

// The trash holds `bytes` under files/<entry> and a valid record for it,
// info/<entry>.trashinfo, whose Path= decodes to `originalPath`.
::testing::AssertionResult HoldsEntry(const std::string& trashFolder, const std::string& entry,
                                      const std::string& originalPath, const std::string& bytes);

// Exactly one entry in the trash, with its record, and nothing else.
::testing::AssertionResult HoldsOnly(const std::string& trashFolder,
                                     const std::string& originalPath, const std::string& bytes);

// Neither files/ nor info/ of the trash holds anything (or they don't exist).
::testing::AssertionResult IsEmpty(const std::string& trashFolder);

}  // namespace trashtest
