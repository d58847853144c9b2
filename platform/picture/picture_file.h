#pragma once

#include <sys/types.h>

#include <cstdint>

#include "platform/core/byte_path.h"
#include "platform/core/large_memory.h"
#include "platform/core/unique_fd.h"

namespace platform::picture {

// What tells one version of a file from another: a picture decoded ahead is
// used only while the file it came from is still the same.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct OpenedPictureFile {
    UniqueFd fd;
    FileIdentity identity;
};

// Opens a picture file for reading through the raw path. Only a regular file
// within the file-size limit is accepted: a folder, FIFO or device node fails
// without blocking. Throws DecodeError with the reason.
OpenedPictureFile OpenPictureFile(const BytePath& path);

// The whole content of a picture file, read once through the raw path, as
// OpenPictureFile accepts it. Throws DecodeError with the reason.
LargeBuffer ReadPictureFile(const BytePath& path);

// The same for a file already open: checked with fstat, read to its end.
LargeBuffer ReadPictureDescriptor(int fd);

}  // namespace platform::picture
