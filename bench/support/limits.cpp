#include "bench/support/limits.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/core/worker_pool.h"

namespace bench {

void MemsetImage(QImage& image, int value) {
    std::memset(image.bits(), value, static_cast<size_t>(image.sizeInBytes()));
}

void FillImageOnAllThreads(QImage& image, int value) {
    platform::WorkerPool& pool = platform::WorkerPool::Shared();
    const auto slices = static_cast<size_t>(pool.threads());
    const auto bytes = static_cast<size_t>(image.sizeInBytes());
    uchar* const bits = image.bits();
    pool.run(pool.threads(), [&](int slice) {
        const size_t begin = bytes * static_cast<size_t>(slice) / slices;
        const size_t end = bytes * static_cast<size_t>(slice + 1) / slices;
        std::memset(bits + begin, value, end - begin);
    });
}

void CopyImageBytes(const QImage& from, std::vector<unsigned char>& to) {
    to.resize(static_cast<size_t>(from.sizeInBytes()));
    std::memcpy(to.data(), from.constBits(), to.size());
}

void ReadWholeFile(const std::string& path, std::vector<char>& buffer) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    const off_t size = lseek(fd, 0, SEEK_END);
    lseek(fd, 0, SEEK_SET);
    buffer.resize(static_cast<size_t>(size));
    size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t got = read(fd, buffer.data() + filled, buffer.size() - filled);
        if (got <= 0) break;
        filled += static_cast<size_t>(got);
    }
    close(fd);
    if (filled != buffer.size()) throw std::runtime_error("cannot read " + path);
}

size_t CountFolderEntries(const std::string& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) throw std::runtime_error("cannot read " + folder);
    size_t count = 0;
    while (const dirent* entry = readdir(dir.get())) count += entry->d_name[0] != '.';
    return count;
}

size_t ReadAndSortFolder(const std::string& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) throw std::runtime_error("cannot read " + folder);
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir.get()))
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    std::sort(names.begin(), names.end());
    return names.size();
}

void JpegDecoder::decode(const std::string& path) {
    ReadWholeFile(path, file_);
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<unsigned char*>(file_.data()), file_.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    const size_t stride = size_t(info.output_width) * 4;
    pixels_.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels_.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

}  // namespace bench
