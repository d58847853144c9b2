/*
 * Renders a metafile by handing it to a separate helper process and reading the pixels back.
 * RenderWmf finds the helper, puts the bytes in a memory file that becomes its standard input,
 * reads the answer through ReadWmfAnswer and then waits for the exit status. An image is returned
 * only when the answer is whole and the helper exits with 0; for a cut-off answer or another
 * ending, the status picks the error message.
 */
#include "platform/picture/wmf_renderer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/failure.h"
#include "platform/core/unique_fd.h"
#include "platform/picture/decode_error.h"
#include "platform/picture/limited_child.h"
#include "platform/picture/wmf_answer.h"
#include "platform/picture/wmf_helper.h"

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
    // readlink cuts a long path off without an error, so a completely filled buffer counts as a
    // failure too.
    if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return {};
    const BytePath program(target.data(), static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/'));
}

BytePath FindHelper() {
    // A path that was set is returned without the access check made on the candidates below.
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
    // Writing left the offset at the end, and the helper shares it through its inherited
    // descriptor. Without the rewind it would read no bytes and exit with 2.
    if (lseek(file.get(), 0, SEEK_SET) != 0)
        throw DecodeError("cannot hand the metafile over: " + ErrnoText(errno));
    return file;
}

// Why the helper ended without a full answer.
[[noreturn]] void ThrowForStatus(int status) {
    // The order matters: SIGXCPU has to be tested before the other signals, and 127 before the
    // other non-zero codes, or the general message would hide the specific one. An exit with 0
    // reaches the last line when the answer was cut short.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
        throw DecodeError("damaged Windows metafile (rendering took too long)");
    if (WIFSIGNALED(status))
        throw DecodeError("damaged Windows metafile (the renderer crashed on it)");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        throw DecodeError(std::string("the helper program ") + kHelperName + " could not run");
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        throw DecodeError("damaged Windows metafile");
    throw DecodeError("the Windows metafile renderer gave an unusable answer");
}

}  // namespace

QImage RenderWmf(std::string_view bytes) {
    const BytePath helper = FindHelper();
    // One point in time shared by the reads and the wait: with 10 s allowed, an answer that takes
    // 9 s leaves at most 1 s for the helper to exit.
    const auto deadline = LimitedChild::Clock::now() + Timeout();
    UniqueFd input = MemoryFileHolding(bytes);
    LimitedChild child(helper, input.get(), kHelperLimits);
    input.close();

    std::optional<QImage> image = picture::ReadWmfAnswer(
        [&](void* into, std::size_t size) { return child.readExactly(into, size, deadline); });
    const int status = child.wait(deadline);
    // Even a whole image is dropped when the helper ends badly after sending it.
    if (!image || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ThrowForStatus(status);
    return std::move(*image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace picture
}  // namespace platform
