#pragma once

#include <QSize>
#include <optional>

namespace platform::picture::helper {

// CPU time a decoding may take, all threads together: a fixed part for any
// file, and more with every pixel of the declared size. Undeclared sizes get
// the allowance of the largest picture shown; the viewer's own wall-clock
// deadline bounds those.
int CpuSecondsFor(std::optional<QSize> declared);

// Lowers this process's CPU limit so that it gets SIGXCPU after `seconds`
// more CPU seconds, and SIGKILL one second later. The limit can only go
// down: later calls may shorten it, never extend it.
void LimitCpuTime(int seconds);

}  // namespace platform::picture::helper
