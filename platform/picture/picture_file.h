#pragma once

#include "platform/core/byte_path.h"
#include "platform/core/large_memory.h"

namespace platform::picture {

// The whole content of a picture file, read once through the raw path. Only a
// regular file is read: a folder, FIFO or device node fails without blocking.
// Throws DecodeError with the reason.
LargeBuffer ReadPictureFile(const BytePath& path);

// The same for a file already open: checked with fstat, read to its end.
LargeBuffer ReadPictureDescriptor(int fd);

}  // namespace platform::picture
