#include "platform/picture/shared/picture_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/failure.h"
#include "platform/core/large_memory.h"
#include "platform/core/unique_fd.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/picture_formats.h"
#include "platform/picture/shared/picture_limits.h"

namespace platform::picture {

namespace {

void RequirePictureFile(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) throw DecodeError("is a folder");
    if (!S_ISREG(info.st_mode)) throw DecodeError("is not a regular file");
    if (static_cast<std::size_t>(info.st_size) > kMaxFileBytes)
        throw DecodeError(FileTooLargeReason());
}

struct stat StatOf(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) throw DecodeError(ErrnoText(errno));
    return info;
}

}  // namespace

OpenedPictureFile OpenPictureFile(const BytePath& path) {
    // O_NONBLOCK keeps a FIFO from blocking the open; fstat then refuses it.
    UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.valid()) throw DecodeError(ErrnoText(errno));
    const struct stat info = StatOf(file.get());
    RequirePictureFile(info);
    return {std::move(file),
            {info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec},
            NameSuffix(path)};
}

LargeBuffer ReadPictureDescriptor(int fd) {
    const struct stat info = StatOf(fd);
    RequirePictureFile(info);
    // The file may change size meanwhile: read to its end, within the limit.
    LargeBuffer bytes(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > kMaxFileBytes) throw DecodeError(FileTooLargeReason());
            LargeBuffer grown(filled + std::max<std::size_t>(65536, filled / 2));
            std::memcpy(grown.data(), bytes.data(), filled);
            bytes = std::move(grown);
        }
        // From the start whatever the descriptor's offset: a descriptor
        // handed to a second helper shares the first one's.
        const ssize_t got =
            pread(fd, bytes.data() + filled, bytes.size() - filled, static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw DecodeError(ErrnoText(errno));
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.shrink(filled);
    if (bytes.empty()) throw DecodeError("is empty");
    return bytes;
}

PictureContent::PictureContent(int fd) {
    const struct stat info = StatOf(fd);
    RequirePictureFile(info);
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size >= kMapSeparatelyFrom) {
        void* const mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            // Populated at once, on the pool's threads: the decoders read it
            // all, and this way its pages come in batches rather than a fault
            // at a time. Where populating fails, the faults bring them.
            AdviseInRuns(mapped, size, MADV_POPULATE_READ);
            mapping_ = mapped;
            bytes_ = std::string_view(static_cast<const char*>(mapped), size);
            return;
        }
    }
    read_ = ReadPictureDescriptor(fd);
    bytes_ = std::string_view(read_.data(), read_.size());
}

PictureContent::~PictureContent() {
    if (mapping_ != nullptr) munmap(mapping_, bytes_.size());
}

}  // namespace platform::picture
