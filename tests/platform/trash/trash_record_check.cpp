#include "tests/platform/trash/trash_record_check.h"

#include <regex>

#include "tests/platform/trash/trash_test_support.h"
#include "tests/support/temp_folder.h"

namespace trashtest {

std::string PercentDecode(const std::string& encoded) {
    std::string bytes;
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            bytes.push_back(static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            bytes.push_back(encoded[i]);
        }
    }
    return bytes;
}

::testing::AssertionResult HoldsEntry(const std::string& trashFolder, const std::string& entry,
                                      const std::string& originalPath, const std::string& bytes) {
    const std::string file = trashFolder + "/files/" + entry;
    const std::string record = trashFolder + "/info/" + entry + ".trashinfo";
    if (!Exists(file) || testsupport::ReadFileBytes(file) != bytes)
        return ::testing::AssertionFailure() << file << " is missing or has other bytes";
    if (!Exists(record)) return ::testing::AssertionFailure() << record << " is missing";
    static const std::regex kRecord(
        "\\[Trash Info\\]\nPath=([A-Za-z0-9%/._~-]+)\n"
        "DeletionDate=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\n");
    const std::string text = testsupport::ReadFileBytes(record);
    std::smatch match;
    if (!std::regex_match(text, match, kRecord))
        return ::testing::AssertionFailure() << record << " is not a valid record: " << text;
    if (PercentDecode(match[1]) != originalPath)
        return ::testing::AssertionFailure()
               << record << " names " << match[1] << ", not " << originalPath;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult HoldsOnly(const std::string& trashFolder,
                                     const std::string& originalPath, const std::string& bytes) {
    const std::vector<std::string> files = Entries(trashFolder + "/files");
    const std::vector<std::string> records = Entries(trashFolder + "/info");
    if (files.size() != 1 || records != std::vector<std::string>{files[0] + ".trashinfo"})
        return ::testing::AssertionFailure()
               << files.size() << " files and " << records.size() << " records in " << trashFolder;
    return HoldsEntry(trashFolder, files[0], originalPath, bytes);
}

::testing::AssertionResult IsEmpty(const std::string& trashFolder) {
    const size_t files = Entries(trashFolder + "/files").size();
    const size_t records = Entries(trashFolder + "/info").size();
    if (files == 0 && records == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << files << " files and " << records << " records left in " << trashFolder;
}

}  // namespace trashtest
