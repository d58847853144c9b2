// GetKeyValue and StartSysInfo over a registry of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "about/about_dialog.h"
#include "platform/core/failure.h"
#include "platform/forms/services.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "tests/support/temp_folder.h"

namespace {

using about::frmAbout;
using platform::HKEY;
using platform::HKEY_LOCAL_MACHINE;
using platform::RegistryValue;

constexpr char kToolKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
constexpr char kFolderKey[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
constexpr char kNoTool[] = "No systeminformations available for the moment.";

// A registry over the test's hive that notes the keys opened and closed.
class RecordingRegistry : public platform::RegistryApi {
  public:
    explicit RecordingRegistry(platform::RegistryHive hive) : registry_(std::move(hive)) {}

    long OpenKey(HKEY root, const char* subKey, std::uint32_t options, std::uint32_t access,
                 HKEY* result) override {
        opened.push_back(subKey);
        return registry_.OpenKey(root, subKey, options, access, result);
    }
    long QueryValue(HKEY key, const char* valueName, std::uint32_t* reserved, std::uint32_t* type,
                    std::uint8_t* data, std::uint32_t* size) override {
        return registry_.QueryValue(key, valueName, reserved, type, data, size);
    }
    long CloseKey(HKEY key) override {
        closed.push_back(key);
        closeResults.push_back(registry_.CloseKey(key));
        return closeResults.back();
    }

    std::vector<std::string> opened;
    std::vector<HKEY> closed;
    std::vector<long> closeResults;

  private:
    platform::Registry registry_;
};

struct ValueCase {
    const char* name;
    std::optional<RegistryValue> stored;  // none: the value is missing
    bool found;
    std::string text;  // valueText afterwards; it starts as "caller's"
};

void PrintTo(const ValueCase& testCase, std::ostream* out) { *out << testCase.name; }

class about_GetKeyValue : public testing::TestWithParam<ValueCase> {};

TEST_P(about_GetKeyValue, ReadsOneValueAsText) {
    platform::RegistryHive hive;
    hive.SetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zelvik", "Other", platform::TextValue("x"));
    if (GetParam().stored)
        hive.SetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zelvik", "Value", *GetParam().stored);
    RecordingRegistry registry(std::move(hive));
    const platform::ScopedOverride<platform::RegistryOverride> use({&registry});

    std::string text = "caller's";
    EXPECT_EQ(frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, "software\\ZELVIK", "value", text),
              GetParam().found);
    EXPECT_EQ(text, GetParam().text);
    // The opened key is closed on either end.
    ASSERT_EQ(registry.closed.size(), 1u);
    EXPECT_NE(registry.closed[0], 0u);
    EXPECT_EQ(registry.closeResults[0], platform::ERROR_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(
    Values, about_GetKeyValue,
    testing::Values(
        ValueCase{"TextWithCountedNul", platform::TextValue("/usr/bin/hardinfo"), true,
                  "/usr/bin/hardinfo"},
        ValueCase{"TextWithoutNul", RegistryValue{platform::REG_SZ, "C:\\Tools"}, true,
                  "C:\\Tools"},
        ValueCase{"TextLosesOnlyTheLastNul",
                  RegistryValue{platform::REG_SZ, {"ab\0\0", 4}},
                  true,
                  {"ab\0", 3}},
        ValueCase{"EmptyText", RegistryValue{platform::REG_SZ, ""}, true, ""},
        ValueCase{"Number", platform::NumberValue(1234), true, "1234"},
        ValueCase{"NumberWithZeroHighByte", platform::NumberValue(0x00000100), true, "256"},
        ValueCase{"NumberZero", platform::NumberValue(0), true, "0"},
        ValueCase{"NumberIsUnsigned", platform::NumberValue(0xFFFFFFFF), true, "4294967295"},
        ValueCase{"OtherTypeKeepsCallersText", RegistryValue{platform::REG_BINARY, "\x01\x02"},
                  true, "caller's"},
        ValueCase{"MissingValue", std::nullopt, false, ""},
        ValueCase{"LongerThanTheBuffer", platform::TextValue(std::string(1024, 'x')), false, ""}),
    [](const testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

TEST(about_GetKeyValueMissingKey, FailsWithEmptyTextAndStillCloses) {
    RecordingRegistry registry({});
    const platform::ScopedOverride<platform::RegistryOverride> use({&registry});
    std::string text = "caller's";
    EXPECT_FALSE(frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, kToolKey, "PATH", text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(registry.closed, std::vector<HKEY>{0});  // the handle the failed open left
}

// StartSysInfo with the registry places given, recording what it starts and says.
class about_StartSysInfo : public testing::Test {
  protected:
    void Run(platform::RegistryHive hive) {
        registry_.emplace(std::move(hive));
        const platform::ScopedOverride<platform::RegistryOverride> use({&*registry_});
        frmAbout dialog;
        dialog.StartSysInfo();
    }

    std::optional<RecordingRegistry> registry_;
    std::vector<std::string> started_;
    std::vector<std::pair<QString, QString>> messages_;
    platform::ScopedOverride<platform::ServiceOverrides> services_{[this] {
        platform::ServiceOverrides hooks;
        hooks.messageBox = [this](const QString& text, const QString& title) {
            messages_.emplace_back(text, title);
        };
        return hooks;
    }()};
    platform::ShellOverrides recordStarts_ = [this] {
        platform::ShellOverrides hooks;
        hooks.startProgram = [this](const std::string& program) { started_.push_back(program); };
        return hooks;
    }();
    testsupport::TempFolder folder_;
};

TEST_F(about_StartSysInfo, PlaceOneStartsItsProgramAndPlaceTwoIsNotRead) {
    const platform::ScopedOverride<platform::ShellOverrides> shell(recordStarts_);
    platform::RegistryHive hive;
    hive.SetValue(HKEY_LOCAL_MACHINE, kToolKey, "PATH", platform::TextValue("/usr/bin/hardinfo"));
    hive.SetValue(HKEY_LOCAL_MACHINE, kFolderKey, "MSINFO", platform::TextValue(folder_.path()));
    Run(std::move(hive));
    EXPECT_EQ(started_, std::vector<std::string>{"/usr/bin/hardinfo"});
    EXPECT_EQ(registry_->opened, std::vector<std::string>{kToolKey});
    EXPECT_TRUE(messages_.empty());
}

TEST_F(about_StartSysInfo, PlaceTwoFolderWithTheToolStartsIt) {
    const platform::ScopedOverride<platform::ShellOverrides> shell(recordStarts_);
    folder_.write("MSINFO32.EXE", "");
    platform::RegistryHive hive;
    hive.SetValue(HKEY_LOCAL_MACHINE, kFolderKey, "MSINFO", platform::TextValue(folder_.path()));
    Run(std::move(hive));
    EXPECT_EQ(started_, std::vector<std::string>{folder_.path() + "/MSINFO32.EXE"});
    EXPECT_TRUE(messages_.empty());
}

TEST_F(about_StartSysInfo, PlaceTwoFolderWithoutTheToolSaysSo) {
    const platform::ScopedOverride<platform::ShellOverrides> shell(recordStarts_);
    folder_.write("msinfo32.exe", "");  // names are exact here
    platform::RegistryHive hive;
    hive.SetValue(HKEY_LOCAL_MACHINE, kFolderKey, "MSINFO", platform::TextValue(folder_.path()));
    Run(std::move(hive));
    EXPECT_TRUE(started_.empty());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].first, kNoTool);
    EXPECT_EQ(messages_[0].second, "Error");
}

TEST_F(about_StartSysInfo, NoPlaceSaysSo) {
    const platform::ScopedOverride<platform::ShellOverrides> shell(recordStarts_);
    Run({});
    EXPECT_TRUE(started_.empty());
    EXPECT_EQ(registry_->opened, (std::vector<std::string>{kToolKey, kFolderKey}));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].first, kNoTool);
}

TEST_F(about_StartSysInfo, ProgramThatCannotBeStartedSaysSo) {
    // The real start: the registered file is not a program.
    const std::string notAProgram = folder_.write("hardinfo", "just text");
    platform::RegistryHive hive;
    hive.SetValue(HKEY_LOCAL_MACHINE, kToolKey, "PATH", platform::TextValue(notAProgram));
    Run(std::move(hive));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].first, kNoTool);
    EXPECT_EQ(messages_[0].second, "Error");
}

}  // namespace
