#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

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
    // The suffix of the name it was opened by (NameSuffix): all the decoder
    // helper learns of the name, for the formats told by their name.
    std::string nameSuffix;
};

// Opens a picture file for reading through the raw path. Only a regular file
// within the file-size limit is accepted: a folder, FIFO or device node fails
// without blocking. Throws DecodeError with the reason.
OpenedPictureFile OpenPictureFile(const BytePath& path);

// The whole content of a picture file already open, checked with fstat as
// OpenPictureFile checks it, read to its end. Throws DecodeError with the
// reason.
LargeBuffer ReadPictureDescriptor(int fd);

// The content of a picture file already open, checked as ReadPictureDescriptor
// checks it, for reading only. A large file is mapped from the page cache
// rather than copied: a file cut shorter meanwhile then ends the process with
// SIGBUS, so only a process that may end so (the decoder helper) reads this
// way. The content is the file's as fstat found its size. A small file, or
// one its file system will not map, is read.
class PictureContent {
  public:
    explicit PictureContent(int fd);
    ~PictureContent();
    PictureContent(const PictureContent&) = delete;
    PictureContent& operator=(const PictureContent&) = delete;

    std::string_view bytes() const { return bytes_; }

  private:
    LargeBuffer read_;
    void* mapping_ = nullptr;
    std::string_view bytes_;
};

}  // namespace platform::picture
