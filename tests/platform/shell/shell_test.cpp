// Starting programs, the directory lookup and the web address hook.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/core/failure.h"
#include "platform/shell/shell.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::FirstMatchingFile;

class shell_Lookup : public testing::Test {
  protected:
    shell_Lookup() {
        folder_.write("tools/MSINFO32.EXE", "");
        folder_.write("tools/b.EXE", "");
        folder_.write("tools/a.EXE", "");
        folder_.write("tools/.hidden.EXE", "");
        folder_.write("tools/x.txt", "");
        folder_.makeFolder("tools/folder.EXE");
    }
    std::string In(const char* name) { return folder_.file(std::string("tools/") + name); }

    testsupport::TempFolder folder_;
};

TEST_F(shell_Lookup, ExactNamesAreAnExistenceCheckOfRegularFiles) {
    EXPECT_EQ(FirstMatchingFile(In("MSINFO32.EXE")), "MSINFO32.EXE");
    EXPECT_EQ(FirstMatchingFile(In("msinfo32.exe")), "");
    EXPECT_EQ(FirstMatchingFile(In("folder.EXE")), "");
    EXPECT_EQ(FirstMatchingFile(In("missing")), "");
    EXPECT_EQ(FirstMatchingFile(folder_.file("nowhere/MSINFO32.EXE")), "");
    EXPECT_EQ(FirstMatchingFile(In("")), "");
}

TEST_F(shell_Lookup, WildcardsGiveTheFirstMatchingFile) {
    EXPECT_EQ(FirstMatchingFile(In("*.EXE")), "MSINFO32.EXE");  // byte order: capitals first
    EXPECT_EQ(FirstMatchingFile(In("?.EXE")), "a.EXE");
    EXPECT_EQ(FirstMatchingFile(In("*.txt")), "x.txt");
    EXPECT_EQ(FirstMatchingFile(In("folder.*")), "");
    EXPECT_EQ(FirstMatchingFile(In(".*.EXE")), ".hidden.EXE");
    EXPECT_EQ(FirstMatchingFile(folder_.file("nowhere/*")), "");
}

class shell_Start : public testing::Test {
  protected:
    std::string Script(const std::string& name, mode_t mode) {
        const std::string path = folder_.write(name, "#!/bin/sh\nexit 0\n");
        chmod(path.c_str(), mode);
        return path;
    }
    testsupport::TempFolder folder_;
};

TEST_F(shell_Start, StartsThePathWholeWithoutAShell) {
    // Split at the blank, or read by a shell, this would name no program.
    EXPECT_NO_THROW(platform::StartProgram(Script("my tools/info; exit 1", 0755)));
}

TEST_F(shell_Start, FailsNamingWhatCannotBeStarted) {
    const std::string cases[] = {Script("plain text", 0644), folder_.makeFolder("a folder"),
                                 folder_.file("missing tool")};
    for (const std::string& path : cases) {
        try {
            platform::StartProgram(path);
            ADD_FAILURE() << "started " << path;
        } catch (const platform::Failure& failure) {
            EXPECT_NE(std::string(failure.what()).find(path), std::string::npos) << failure.what();
        }
    }
    EXPECT_THROW(platform::StartProgram(""), platform::Failure);
}

TEST(shell_OpenUrl, HookGetsTheAddressAndGivesTheResult) {
    std::vector<QString> opened;
    platform::ShellOverrides recorder;
    recorder.openUrl = [&](const QString& address) {
        opened.push_back(address);
        return false;
    };
    const platform::ScopedOverride<platform::ShellOverrides> hooks(std::move(recorder));
    EXPECT_FALSE(platform::OpenUrl("http://www.zelvik.example"));
    EXPECT_EQ(opened, std::vector<QString>{"http://www.zelvik.example"});
}

}  // namespace
