#include "platform/picture/helper/sandbox.h"

#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <initializer_list>
#include <memory>

#include "platform/picture/helper/privileges.h"
#include "platform/picture/protocol/decoder_protocol.h"

namespace platform::picture::helper {
namespace {

struct FilterDeleter {
    void operator()(void* filter) const { seccomp_release(filter); }
};
using Filter = std::unique_ptr<void, FilterDeleter>;

// Needed whatever the arguments.
constexpr int kAllowed[] = {
    // Reading the picture and writing diagnostics to standard error.
    SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(readv), SCMP_SYS(write), SCMP_SYS(writev),
    SCMP_SYS(lseek), SCMP_SYS(fstat), SCMP_SYS(close),
    // Memory, and the sealed memory file the pixels go back in.
    SCMP_SYS(brk), SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(mprotect),
    SCMP_SYS(madvise), SCMP_SYS(memfd_create), SCMP_SYS(ftruncate), SCMP_SYS(fallocate),
    SCMP_SYS(fcntl),
    // Threads of the decoders and of the C and C++ run times.
    SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(sched_yield),
    SCMP_SYS(sched_getaffinity), SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigreturn),
    // Qt wakes the threads of its pool through an event descriptor.
    SCMP_SYS(eventfd2), SCMP_SYS(exit), SCMP_SYS(exit_group),
    // Time, identity, and the randomness Qt seeds its hash tables with.
    SCMP_SYS(clock_gettime), SCMP_SYS(clock_nanosleep), SCMP_SYS(getpid), SCMP_SYS(gettid),
    SCMP_SYS(getrandom),
    // The machine's memory size, which glibc's qsort asks for the first time
    // it sorts a large array (libtiff sorts its tags).
    SCMP_SYS(sysinfo)};

// What AddressSanitizer's run time calls besides, in a build made with it (the
// asan-ubsan preset): it probes whether memory is readable through a pipe
// and gives each thread a stack of its own for its signal handlers.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kAllowedToTheSanitizer[] = {SCMP_SYS(pipe2), SCMP_SYS(sigaltstack)};
#else
constexpr std::array<int, 0> kAllowedToTheSanitizer{};
#endif

bool Allow(const Filter& filter, int call, std::initializer_list<scmp_arg_cmp> conditions = {}) {
    return seccomp_rule_add_array(filter.get(), SCMP_ACT_ALLOW, call,
                                  static_cast<unsigned>(conditions.size()),
                                  conditions.begin()) == 0;
}

// The condition that argument `index` compares to `value` by `test` (under
// `mask` for SCMP_CMP_MASKED_EQ); libseccomp's own macros are C compound
// literals.
scmp_arg_cmp Argument(unsigned index, scmp_compare test, scmp_datum_t value,
                      scmp_datum_t mask = 0) {
    return test == SCMP_CMP_MASKED_EQ ? scmp_arg_cmp{index, test, mask, value}
                                      : scmp_arg_cmp{index, test, value, 0};
}

bool AddRules(const Filter& filter) {
    for (const int call : kAllowed)
        if (!Allow(filter, call)) return false;
    for (const int call : kAllowedToTheSanitizer)
        if (!Allow(filter, call)) return false;
    const auto socket = static_cast<scmp_datum_t>(protocol::kSocketFd);
    const auto self = static_cast<scmp_datum_t>(getpid());
    // glibc's fstat is fstatat on the descriptor itself.
    return Allow(filter, SCMP_SYS(newfstatat),
                 {Argument(3, SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH)}) &&
           // Messages go to and come from the viewer only.
           Allow(filter, SCMP_SYS(recvmsg), {Argument(0, SCMP_CMP_EQ, socket)}) &&
           Allow(filter, SCMP_SYS(sendmsg), {Argument(0, SCMP_CMP_EQ, socket)}) &&
           // New threads, never new processes.
           Allow(filter, SCMP_SYS(clone),
                 {Argument(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)}) &&
           // clone3 passes its flags in memory, out of the filter's sight; told
           // it does not exist, glibc falls back to clone.
           seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0 &&
           // No file opens, yet the libraries may try one and cope with a
           // refusal: glibc reads a kernel setting the first time a thread's
           // heap shrinks, which would otherwise end a helper that decoded well.
           seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(EACCES), SCMP_SYS(openat), 0) == 0 &&
           seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(EACCES), SCMP_SYS(open), 0) == 0 &&
           // Qt names the threads of its pool.
           Allow(filter, SCMP_SYS(prctl), {Argument(0, SCMP_CMP_EQ, PR_SET_NAME)}) &&
           // abort() signals its own thread.
           Allow(filter, SCMP_SYS(tgkill), {Argument(0, SCMP_CMP_EQ, self)});
}

}  // namespace

bool EnterSandbox() {
    if (!DropPrivileges()) return false;
    const Filter filter(seccomp_init(SCMP_ACT_KILL_PROCESS));
    if (!filter) return false;
    // Every thread, including those the libraries started while loading.
    if (seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_TSYNC, 1) != 0) return false;
    return AddRules(filter) && seccomp_load(filter.get()) == 0;
}

}  // namespace platform::picture::helper
