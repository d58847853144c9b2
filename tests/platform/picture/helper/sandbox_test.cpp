// The decoder helper's sandbox, entered by a probe that then tries what a
// compromised codec would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

namespace {

int RunProbe(const std::string& attempt) {
    const pid_t pid = fork();
    if (pid == 0) {
        const char* probe = MOSAIVO_SANDBOX_PROBE;
        execl(probe, probe, attempt.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

class Forbidden : public testing::TestWithParam<const char*> {};

TEST_P(Forbidden, EndsTheProcessWithSigsys) {
    const int status = RunProbe(GetParam());
    ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGSYS);
}

INSTANTIATE_TEST_SUITE_P(Sandbox, Forbidden,
                         testing::Values("socket", "execve", "fork", "raise_memory_limit"));

class Allowed : public testing::TestWithParam<const char*> {};

TEST_P(Allowed, Succeeds) {
    const int status = RunProbe(GetParam());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// What decoding does, the C library's own asking included: a thread's heap
// shrinking makes glibc try to open a file of the kernel's, which must fail
// without ending the helper; a large sort makes it ask for the memory size.
INSTANTIATE_TEST_SUITE_P(Sandbox, Allowed,
                         testing::Values("read_write", "return_memory_from_a_thread",
                                         "sort_a_large_array"));

// A file is refused, as a failure the codec can report rather than the end
// of the helper.
TEST(Sandbox, RefusesToOpenAFile) {
    const int status = RunProbe("open");
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 11) << "the file was opened";
}

// The filter aside, a limit set hard as well as soft stays where it is: the
// helper holds no capability to raise it, root or not.
TEST(Sandbox, LeavesNoPrivilegeToRaiseALimitWith) {
    const int status = RunProbe("raise_memory_limit_past_the_filter");
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 11) << "the memory limit was raised";
}

}  // namespace
