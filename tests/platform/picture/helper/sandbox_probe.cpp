// Enters the decoder helper's sandbox, then does what argv[1] names, so the
// sandbox test can see which of these the filter lets through; or gives up
// its privileges only, to show what the kernel then refuses by itself.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/picture/helper/privileges.h"
#include "platform/picture/helper/sandbox.h"

// LeakSanitizer's check at exit (in the asan-ubsan build) stops the process's
// threads through ptrace, which the sandbox rightly forbids; the helper
// itself ends with _exit and never runs it.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

// Reading and writing a pipe made before, and a thread: what decoding does.
bool ReadAndWrite(const int ends[2]) {
    bool echoed = false;
    std::thread writer([&] { echoed = write(ends[1], "x", 1) == 1; });
    writer.join();
    char got = 0;
    return echoed && read(ends[0], &got, 1) == 1 && got == 'x';
}

// The address-space limit as the viewer leaves a helper's, hard and soft
// alike (far above what even AddressSanitizer's shadow takes), then raised.
bool RaiseMemoryLimit() {
    constexpr rlim_t kLimit = rlim_t{1} << 46;
    rlimit limit{kLimit, kLimit};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return false;
    limit.rlim_cur = limit.rlim_max = 2 * kLimit;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// A thread that takes memory and gives it back, as a decoder's threads do:
// glibc shrinks the thread's heap and, the first time, reads a kernel setting
// from /proc to see how.
bool ReturnMemoryFromAThread() {
    bool returned = false;
    std::thread worker([&] {
        std::vector<void*> blocks;
        for (int block = 0; block < 256; ++block) blocks.push_back(std::malloc(64 * 1024));
        for (void* block : blocks) std::free(block);
        returned = true;
    });
    worker.join();
    return returned;
}

// glibc's qsort asks for the machine's memory size the first time it sorts
// more than a kilobyte.
bool SortALargeArray() {
    std::vector<int> numbers(4096);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = static_cast<int>(numbers.size() - i);
    std::qsort(numbers.data(), numbers.size(), sizeof(int), [](const void* a, const void* b) {
        return *static_cast<const int*>(a) - *static_cast<const int*>(b);
    });
    return numbers.front() == 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 64;
    int ends[2];
    if (pipe(ends) != 0) return 65;  // made before: using it must work
    const std::string_view attempt = argv[1];
    if (attempt == "raise_memory_limit_past_the_filter") {
        if (!platform::picture::helper::DropPrivileges()) return 66;
        return RaiseMemoryLimit() ? 10 : 11;
    }
    if (!platform::picture::helper::EnterSandbox()) return 66;
    if (attempt == "read_write") return ReadAndWrite(ends) ? 0 : 1;
    if (attempt == "open") return open("/etc/hostname", O_RDONLY) >= 0 ? 10 : 11;
    if (attempt == "return_memory_from_a_thread") return ReturnMemoryFromAThread() ? 0 : 1;
    if (attempt == "sort_a_large_array") return SortALargeArray() ? 0 : 1;
    if (attempt == "socket") return socket(AF_UNIX, SOCK_STREAM, 0) >= 0 ? 10 : 11;
    if (attempt == "execve") {
        execl("/bin/true", "true", static_cast<char*>(nullptr));
        return 11;
    }
    if (attempt == "fork") return fork() >= 0 ? 10 : 11;
    if (attempt == "raise_memory_limit") return RaiseMemoryLimit() ? 10 : 11;
    return 64;
}
