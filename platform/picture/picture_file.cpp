#include "platform/picture/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/failure.h"
#include "platform/core/unique_fd.h"
#include "platform/picture/decode_error.h"
#include "platform/picture/picture_limits.h"

namespace platform::picture {

LargeBuffer ReadPictureFile(const BytePath& path) {
    // O_NONBLOCK keeps a FIFO from blocking the open; fstat then refuses it.
    const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.valid()) throw DecodeError(ErrnoText(errno));
    return ReadPictureDescriptor(file.get());
}

LargeBuffer ReadPictureDescriptor(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) throw DecodeError(ErrnoText(errno));
    if (S_ISDIR(info.st_mode)) throw DecodeError("is a folder");
    if (!S_ISREG(info.st_mode)) throw DecodeError("is not a regular file");
    if (static_cast<std::size_t>(info.st_size) > kMaxFileBytes)
        throw DecodeError("too large: Mosaivo reads picture files up to 1 GiB");

    // The file may change size meanwhile: read to its end, within the limit.
    LargeBuffer bytes(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > kMaxFileBytes)
                throw DecodeError("too large: Mosaivo reads picture files up to 1 GiB");
            LargeBuffer grown(filled + std::max<std::size_t>(65536, filled / 2));
            std::memcpy(grown.data(), bytes.data(), filled);
            bytes = std::move(grown);
        }
        const ssize_t got = read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw DecodeError(ErrnoText(errno));
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.shrink(filled);
    if (bytes.empty()) throw DecodeError("is empty");
    return bytes;
}

}  // namespace platform::picture
