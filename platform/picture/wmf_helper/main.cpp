// mosaivo-wmf-render: renders the Windows metafile given on standard input
// with libwmf's gd device and writes the pixels to standard output in the
// format of platform/picture/wmf_protocol.h. It runs in its own process,
// under memory and CPU limits set by the loader, because libwmf's parser is
// not trusted with damaged files.
#include <libwmf/api.h>
#include <libwmf/gd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/picture/picture_limits.h"
#include "platform/picture/wmf_budget.h"
#include "platform/picture/wmf_protocol.h"

namespace {

bool ReadAll(int fd, std::vector<unsigned char>& bytes) {
    unsigned char chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (bytes.size() + static_cast<size_t>(got) > platform::picture::kMaxFileBytes)
            return false;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

bool WriteAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t put = write(fd, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// gd keeps a 7-bit transparency (0 opaque, 127 clear) above 8-bit red, green, blue.
std::uint32_t ToArgb(int gdPixel) {
    const auto pixel = static_cast<std::uint32_t>(gdPixel);
    const std::uint32_t transparency = (pixel >> 24) & 0x7F;
    const std::uint32_t alpha = 255 - (transparency * 255 + 63) / 127;
    return (alpha << 24) | (pixel & 0x00FFFFFF);
}

// The loader started us with limits for scanning; drawing gets more in
// proportion to the picture, within the ceilings the loader set.
bool AllowDrawing(std::size_t fileBytes, unsigned width, unsigned height) {
    using namespace platform::wmf_budget;
    const RenderAllowance allowance = RenderAllowanceFor(std::uint64_t{width} * height);
    rlimit memory{}, cpu{};
    if (getrlimit(RLIMIT_AS, &memory) != 0 || getrlimit(RLIMIT_CPU, &cpu) != 0) return false;
    memory.rlim_cur = ScanAddressSpace(fileBytes) + allowance.addressSpaceBytes;
    cpu.rlim_cur = kScanCpuSeconds + allowance.cpuSeconds;
    return setrlimit(RLIMIT_AS, &memory) == 0 && setrlimit(RLIMIT_CPU, &cpu) == 0;
}

// Sent before drawing, so the loader can give the drawing its time.
bool WriteHeader(int answer, unsigned width, unsigned height) {
    const platform::wmf_protocol::Header header{platform::wmf_protocol::kMagic, width, height};
    return WriteAll(answer, &header, sizeof header);
}

bool WritePixels(int answer, const int* pixels, unsigned width, unsigned height) {
    std::vector<std::uint32_t> row(width);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) row[x] = ToArgb(pixels[size_t{y} * width + x]);
        if (!WriteAll(answer, row.data(), row.size() * sizeof row[0])) return false;
    }
    return true;
}

// Owns a libwmf session.
class WmfSession {
  public:
    WmfSession() {
        wmfAPI_Options options{};
        options.function = wmf_gd_function;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL;
        if (wmf_api_create(&api_, flags, &options) != wmf_E_None) api_ = nullptr;
    }
    ~WmfSession() {
        if (api_ == nullptr) return;
        if (opened_) wmf_mem_close(api_);
        wmf_api_destroy(api_);
    }
    WmfSession(const WmfSession&) = delete;
    WmfSession& operator=(const WmfSession&) = delete;

    bool render(std::vector<unsigned char>& bytes, int answer) {
        if (api_ == nullptr) return false;
        if (wmf_mem_open(api_, bytes.data(), static_cast<long>(bytes.size())) != wmf_E_None)
            return false;
        opened_ = true;
        wmfD_Rect bbox{};
        if (wmf_scan(api_, 0, &bbox) != wmf_E_None) return false;
        unsigned width = 0, height = 0;
        if (wmf_display_size(api_, &width, &height, 96, 96) != wmf_E_None) return false;
        if (width == 0 || height == 0 || !platform::picture::FitsLimit(width, height) ||
            !AllowDrawing(bytes.size(), width, height) || !WriteHeader(answer, width, height))
            return false;
        wmf_gd_t* device = WMF_GD_GetData(api_);
        device->type = wmf_gd_image;
        device->bbox = bbox;
        device->width = width;
        device->height = height;
        if (wmf_play(api_, 0, &bbox) != wmf_E_None || device->gd_image == nullptr) return false;
        const int* pixels = wmf_gd_image_pixels(device->gd_image);
        return pixels != nullptr && WritePixels(answer, pixels, width, height);
    }

  private:
    wmfAPI* api_ = nullptr;
    bool opened_ = false;
};

}  // namespace

int main() {
    // libwmf prints some of its complaints on standard output; the answer goes
    // out on a private copy of it, and the library's output to standard error.
    const int answer = dup(STDOUT_FILENO);
    if (answer < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 2;
    std::vector<unsigned char> bytes;
    if (!ReadAll(STDIN_FILENO, bytes) || bytes.empty()) return 2;
    WmfSession session;
    return session.render(bytes, answer) ? 0 : 1;
}
