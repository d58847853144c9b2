#pragma once

#include <functional>

namespace bench {

// Makes the first paint event of any widget of this process, once `ready`
// says so (at once without it), end it at once, after one byte to the
// descriptor named by MOSAIVO_FIRST_PAINT_FD: the parent times start-up up to
// there. Call after QApplication exists.
void ExitAtFirstPaint(std::function<bool()> ready = {});

}  // namespace bench
