// The read-only registry: the classic call results, and the hive of this system.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/registry/registry.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform;

constexpr char kToolKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";

class registry_Calls : public testing::Test {
  protected:
    registry_Calls() {
        RegistryHive hive;
        hive.SetValue(HKEY_LOCAL_MACHINE, kToolKey, "PATH", TextValue("/usr/bin/hardinfo"));
        hive.SetValue(HKEY_LOCAL_MACHINE, kToolKey, "Count", NumberValue(7));
        registry_.emplace(std::move(hive));
    }

    HKEY Open(const char* path) {
        HKEY key = 0xDEAD;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, 0x2003F, &key), ERROR_SUCCESS) << path;
        return key;
    }

    std::optional<Registry> registry_;
    std::optional<ScopedOverride<RegistryOverride>> use_{std::in_place,
                                                         RegistryOverride{&*registry_}};
};

TEST_F(registry_Calls, KeysAndValueNamesCompareWithoutCase) {
    const HKEY key = Open("software\\MICROSOFT\\shared tools\\msinfo");
    std::uint32_t type = 0;
    std::uint8_t data[64] = {};
    std::uint32_t size = sizeof data;
    EXPECT_EQ(RegQueryValueExA(key, "path", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 18u);  // the text and its NUL
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size),
              std::string("/usr/bin/hardinfo\0", 18));
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(registry_Calls, KeysAboveAValueExist) {
    EXPECT_EQ(RegCloseKey(Open("SOFTWARE\\Microsoft")), ERROR_SUCCESS);
    HKEY key = 0xDEAD;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Micro", 0, 0x2003F, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kToolKey, 0, 0x2003F, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(registry_Calls, SizeIsInAndOut) {
    const HKEY key = Open(kToolKey);
    std::uint8_t data[18] = {};
    std::uint32_t size = 17;
    EXPECT_EQ(RegQueryValueExA(key, "PATH", nullptr, nullptr, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 18u);
    EXPECT_EQ(RegQueryValueExA(key, "PATH", nullptr, nullptr, data, &size), ERROR_SUCCESS);
    size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Count", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, data, &size),
              ERROR_FILE_NOT_FOUND);
    std::uint32_t reserved = 0;
    EXPECT_EQ(RegQueryValueExA(key, "PATH", &reserved, nullptr, data, &size),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(registry_Calls, BadHandlesAreRefusedNotFollowed) {
    const HKEY key = Open(kToolKey);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(0), ERROR_INVALID_HANDLE);
    std::uint32_t size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "PATH", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
    HKEY sub = 0xDEAD;
    EXPECT_EQ(RegOpenKeyExA(key, "x", 0, 0x2003F, &sub), ERROR_INVALID_HANDLE);
    EXPECT_EQ(sub, 0u);
}

TEST_F(registry_Calls, InstalledRegistryServesOnlyItsScope) {
    Registry empty({});
    {
        const ScopedOverride<RegistryOverride> inner({&empty});
        HKEY key = 0;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kToolKey, 0, 0x2003F, &key),
                  ERROR_FILE_NOT_FOUND);
    }
    EXPECT_EQ(RegCloseKey(Open(kToolKey)), ERROR_SUCCESS);
}

// The system's hive, from the programs on a search path of the test's folders.
class registry_SystemHive : public testing::Test {
  protected:
    std::string Program(const std::string& name, mode_t mode = 0755) {
        const std::string path = folder_.write(name, "#!/bin/sh\n");
        chmod(path.c_str(), mode);
        return path;
    }

    const RegistryValue* Tool(const RegistryHive& hive) {
        return hive.FindValue(HKEY_LOCAL_MACHINE, kToolKey, "PATH");
    }

    testsupport::TempFolder folder_;
};

TEST_F(registry_SystemHive, NamesTheProgramFoundOnThePath) {
    const std::string hardinfo = Program("bin/hardinfo");
    const RegistryHive hive = SystemHive(folder_.file("empty") + "::" + folder_.file("bin"));
    const RegistryValue* tool = Tool(hive);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->type, REG_SZ);
    EXPECT_EQ(tool->bytes, hardinfo + '\0');
}

TEST_F(registry_SystemHive, PrefersHardinfo2WhereverItStands) {
    Program("first/kinfocenter");
    Program("first/hardinfo");
    const std::string preferred = Program("last/hardinfo2");
    const RegistryHive hive = SystemHive(folder_.file("first") + ":" + folder_.file("last/"));
    ASSERT_NE(Tool(hive), nullptr);
    EXPECT_EQ(Tool(hive)->bytes, preferred + '\0');
}

TEST_F(registry_SystemHive, WithoutAProgramThereIsNoValue) {
    Program("bin/hardinfo", 0644);  // not executable
    folder_.makeFolder("bin/kinfocenter");
    const RegistryHive hive = SystemHive(folder_.file("bin"));
    EXPECT_EQ(Tool(hive), nullptr);
    EXPECT_FALSE(hive.HasKey(HKEY_LOCAL_MACHINE, "SOFTWARE"));
    EXPECT_EQ(Tool(SystemHive("")), nullptr);
}

}  // namespace
