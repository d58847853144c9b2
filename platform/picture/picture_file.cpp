#include "platform/picture/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/failure.h"
#include "platform/picture/decode_error.h"
#include "platform/picture/picture_limits.h"
#include "platform/picture/unique_fd.h"

namespace platform::picture {

QByteArray ReadPictureFile(const BytePath& path) {
    // O_NONBLOCK keeps a FIFO from blocking the open; fstat then refuses it.
    const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.valid()) throw DecodeError(ErrnoText(errno));
    struct stat info {};
    if (fstat(file.get(), &info) != 0) throw DecodeError(ErrnoText(errno));
    if (S_ISDIR(info.st_mode)) throw DecodeError("is a folder");
    if (!S_ISREG(info.st_mode)) throw DecodeError("is not a regular file");
    if (static_cast<std::size_t>(info.st_size) > kMaxFileBytes)
        throw DecodeError("too large: Mosaivo reads picture files up to 1 GiB");

    // The file may change size meanwhile: read to its end, within the limit.
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(info.st_size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (static_cast<std::size_t>(filled) > kMaxFileBytes)
                throw DecodeError("too large: Mosaivo reads picture files up to 1 GiB");
            bytes.resize(filled + 65536);
        }
        const ssize_t got = read(file.get(), bytes.data() + filled,
                                 static_cast<std::size_t>(bytes.size() - filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw DecodeError(ErrnoText(errno));
        if (got == 0) break;
        filled += got;
    }
    bytes.resize(filled);
    if (bytes.isEmpty()) throw DecodeError("is empty");
    return bytes;
}

}  // namespace platform::picture
