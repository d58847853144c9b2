#include "platform/picture/wmf_renderer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <string>

#include "platform/core/failure.h"
#include "platform/picture/decode_error.h"
#include "platform/picture/limited_child.h"
#include "platform/picture/picture_limits.h"
#include "platform/picture/unique_fd.h"
#include "platform/picture/wmf_helper.h"
#include "platform/picture/wmf_protocol.h"

namespace platform {
namespace {

BytePath& ChosenHelper() {
    static BytePath path;
    return path;
}

std::chrono::milliseconds& Timeout() {
    static std::chrono::milliseconds timeout{10'000};
    return timeout;
}

}  // namespace

void SetWmfHelperPath(BytePath path) { ChosenHelper() = std::move(path); }
void SetWmfHelperTimeout(std::chrono::milliseconds timeout) { Timeout() = timeout; }

namespace picture {
namespace {

constexpr char kHelperName[] = "mosaivo-wmf-render";

// A 16384² rendering holds 1 GiB of pixels; the rest is room for libwmf.
constexpr ChildLimits kHelperLimits{rlim_t{2} << 30, 5};

BytePath ProgramFolder() {
    std::array<char, 4096> target{};
    const ssize_t length = readlink("/proc/self/exe", target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return {};
    const BytePath program(target.data(), static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/'));
}

BytePath FindHelper() {
    if (!ChosenHelper().empty()) return ChosenHelper();
    const BytePath folder = ProgramFolder();
    for (const BytePath& candidate :
         {folder + "/" + kHelperName, folder + "/../libexec/mosaivo/" + kHelperName})
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    throw DecodeError(std::string("Windows metafiles need the helper program ") + kHelperName +
                      ", which is missing");
}

// The metafile as an unlinked in-memory file, which becomes the helper's
// standard input: the helper reads it at its own pace and we never block on
// writing to it.
UniqueFd MemoryFileHolding(std::string_view bytes) {
    UniqueFd file(memfd_create("mosaivo-wmf", MFD_CLOEXEC));
    if (!file.valid()) throw DecodeError("cannot hand the metafile over: " + ErrnoText(errno));
    while (!bytes.empty()) {
        const ssize_t put = write(file.get(), bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw DecodeError("cannot hand the metafile over: " + ErrnoText(errno));
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    if (lseek(file.get(), 0, SEEK_SET) != 0)
        throw DecodeError("cannot hand the metafile over: " + ErrnoText(errno));
    return file;
}

[[noreturn]] void ThrowUnusableAnswer() {
    throw DecodeError("the Windows metafile renderer gave an unusable answer");
}

// Why the helper ended without a full answer.
[[noreturn]] void ThrowForStatus(int status) {
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
        throw DecodeError("damaged Windows metafile (rendering took too long)");
    if (WIFSIGNALED(status))
        throw DecodeError("damaged Windows metafile (the renderer crashed on it)");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        throw DecodeError(std::string("the helper program ") + kHelperName + " could not run");
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        throw DecodeError("damaged Windows metafile");
    ThrowUnusableAnswer();
}

bool IsUsable(const wmf_protocol::Header& header) {
    return header.magic == wmf_protocol::kMagic && header.width >= 1 && header.height >= 1 &&
           header.width <= unsigned{kMaxSide} && header.height <= unsigned{kMaxSide};
}

}  // namespace

bool IsWmf(std::string_view bytes) {
    return bytes.starts_with("\xD7\xCD\xC6\x9A") ||
           bytes.starts_with(std::string_view("\x01\x00\x09\x00", 4)) ||
           bytes.starts_with(std::string_view("\x02\x00\x09\x00", 4));
}

QImage RenderWmf(std::string_view bytes) {
    const BytePath helper = FindHelper();
    const auto deadline = LimitedChild::Clock::now() + Timeout();
    UniqueFd input = MemoryFileHolding(bytes);
    LimitedChild child(helper, input.get(), kHelperLimits);
    input.reset();

    wmf_protocol::Header header{};
    if (!child.readExactly(&header, sizeof header, deadline)) ThrowForStatus(child.wait(deadline));
    if (!IsUsable(header)) ThrowUnusableAnswer();
    QImage image(static_cast<int>(header.width), static_cast<int>(header.height),
                 QImage::Format_ARGB32);
    if (image.isNull()) throw DecodeError("too large for the memory available");
    // 32-bit rows have no padding, so the pixels arrive as one block.
    if (!child.readExactly(image.bits(), static_cast<std::size_t>(image.sizeInBytes()), deadline))
        ThrowForStatus(child.wait(deadline));
    if (!child.outputEnded(deadline)) ThrowUnusableAnswer();
    const int status = child.wait(deadline);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ThrowForStatus(status);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace picture
}  // namespace platform
