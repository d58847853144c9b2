#include "tests/platform/picture/codecs/child_run.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <fstream>

namespace picturetest {
namespace {

// Private writable memory: what the data limit counts.
std::size_t DataInUse() {
    std::size_t size = 0, resident = 0, shared = 0, text = 0, library = 0, data = 0;
    std::ifstream("/proc/self/statm") >> size >> resident >> shared >> text >> library >> data;
    return data * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

void WriteAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        done += static_cast<std::size_t>(put);
    }
}

std::string ReadAll(int fd) {
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return text;
        text.append(chunk, static_cast<std::size_t>(got));
    }
}

[[noreturn]] void RunChild(const std::function<std::string()>& body, std::size_t headroomBytes,
                           unsigned stallSeconds, int report) {
    // The data limit counts memory that can be used, not address space merely
    // reserved (as by thread stacks' guard areas and malloc's arenas), which
    // an address-space limit would turn into stalled threads.
    rlimit limit{};
    getrlimit(RLIMIT_DATA, &limit);
    limit.rlim_cur = DataInUse() + headroomBytes;
    setrlimit(RLIMIT_DATA, &limit);
    alarm(stallSeconds);
    std::string problems;
    try {
        problems = body();
    } catch (const std::exception& error) {
        problems = std::string("an exception escaped: ") + error.what();
    }
    WriteAll(report, problems);
    _exit(0);
}

}  // namespace

std::string RunInLimitedChild(const std::function<std::string()>& body, std::size_t headroomBytes,
                              unsigned stallSeconds) {
    int ends[2];
    if (pipe(ends) != 0) return "cannot make a pipe";
    const pid_t pid = fork();
    if (pid < 0) return "cannot fork";
    if (pid == 0) {
        close(ends[0]);
        RunChild(body, headroomBytes, stallSeconds, ends[1]);
    }
    close(ends[1]);
    std::string problems = ReadAll(ends[0]);
    close(ends[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        problems += "\nthe child was ended by signal " + std::to_string(WTERMSIG(status)) +
                    (WTERMSIG(status) == SIGALRM ? " (it stalled)" : "");
    return problems;
}

}  // namespace picturetest
