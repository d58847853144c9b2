#include "platform/picture/helper/cpu_allowance.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "platform/picture/shared/picture_limits.h"

namespace platform::picture::helper {
namespace {

constexpr int kBaseSeconds = 2;
// A decoder manages well over this many pixels a second, even Qt's slowest.
constexpr std::int64_t kPixelsPerSecond = std::int64_t{8} << 20;

int CpuSecondsUsed() {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<int>(used.tv_sec) + (used.tv_nsec > 0 ? 1 : 0);
}

}  // namespace

int CpuSecondsFor(std::optional<QSize> declared) {
    const std::int64_t pixels =
        declared && picture::FitsLimit(declared->width(), declared->height())
            ? std::int64_t{declared->width()} * declared->height()
            : picture::kMaxPixels;
    return kBaseSeconds + static_cast<int>((pixels + kPixelsPerSecond - 1) / kPixelsPerSecond);
}

void LimitCpuTime(int seconds) {
    rlimit limit{};
    getrlimit(RLIMIT_CPU, &limit);
    const auto soft = static_cast<rlim_t>(CpuSecondsUsed() + seconds);
    limit.rlim_cur = std::min(soft, limit.rlim_cur);
    limit.rlim_max = std::min(limit.rlim_cur + 1, limit.rlim_max);
    setrlimit(RLIMIT_CPU, &limit);
}

}  // namespace platform::picture::helper
