#include "bench/support/bench_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace bench {

std::string DataFolder() {
    const std::string folder = MOSAIVO_BENCH_DATA_DIR;
    mkdir(folder.c_str(), 0755);
    return folder;
}

std::string DataSubfolder(const std::string& name) {
    const std::string folder = DataFolder() + "/" + name;
    mkdir(folder.c_str(), 0755);
    return folder;
}

std::string OffscreenPlatform(QSize screen) {
    const std::string size = std::to_string(screen.width()) + "x" + std::to_string(screen.height());
    const std::string config = DataFolder() + "/offscreen_" + size + ".json";
    QFile file(QString::fromStdString(config));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + config);
    file.write(QStringLiteral(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": %1,
                   "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(screen.width())
                   .arg(screen.height())
                   .toUtf8());
    file.close();
    return "offscreen:configfile=" + config;
}

void UseBenchEnvironment() {
    setenv("QT_QPA_PLATFORM", OffscreenPlatform({3840, 4096}).c_str(), 1);
    setenv("XDG_DATA_HOME", DataSubfolder("xdg").c_str(), 1);
}

QImage TextureImage(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    uint32_t noise = 12345;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>(noise >> 28);
            line[x] = qRgb((x / 16 + grain) % 256, (y / 16 + grain) % 256, ((x + y) / 32) % 256);
        }
    }
    return image;
}

void EnsureTextureFile(const std::string& path, QSize size, const char* format) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && info.st_size > 0) return;
    if (!TextureImage(size).save(QString::fromStdString(path), format, 90))
        throw std::runtime_error("cannot write " + path);
}

std::string LinkedTextureName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "tex%07d.jpg", index);
    return name;
}

namespace {

constexpr int kLinksPerSource = 50'000;

std::string LinkedFolderName(int count) { return "linked_" + std::to_string(count); }

std::string LinkSource(int count, int index) {
    return DataSubfolder(LinkedFolderName(count) + "-sources") + "/texture" +
           std::to_string(index / kLinksPerSource) + ".jpg";
}

void PutU32(std::string& out, std::size_t at, std::uint32_t value) {
    for (int byte = 0; byte < 4; ++byte) out[at + std::size_t(byte)] = char(value >> (8 * byte));
}

// The 128 bytes before the texels: the magic, a 124-byte header and its
// 32-bit BGRA pixel format.
std::string DdsHeader(QSize size, int levels) {
    std::string header(128, '\0');
    header.replace(0, 4, "DDS ");
    PutU32(header, 4, 124);
    PutU32(header, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000);  // caps, height, width, format, mips
    PutU32(header, 12, std::uint32_t(size.height()));
    PutU32(header, 16, std::uint32_t(size.width()));
    PutU32(header, 28, std::uint32_t(levels));
    PutU32(header, 76, 32);
    PutU32(header, 80, 0x1 | 0x40);  // alpha pixels, RGB
    PutU32(header, 88, 32);
    PutU32(header, 92, 0xFF0000);
    PutU32(header, 96, 0xFF00);
    PutU32(header, 100, 0xFF);
    PutU32(header, 104, 0xFF000000);
    PutU32(header, 108, 0x1000 | 0x400000 | 0x8);  // texture, mipmap, complex
    return header;
}

}  // namespace

void LinkTexture(int count, int index) {
    const std::string source = LinkSource(count, index);
    EnsureTextureFile(source, {64, 64}, "JPEG");
    const std::string target =
        DataSubfolder(LinkedFolderName(count)) + "/" + LinkedTextureName(index);
    if (link(source.c_str(), target.c_str()) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot link " + target + ": " + std::strerror(errno));
}

std::string LinkedTextureFolder(int count) {
    const std::string folder = DataSubfolder(LinkedFolderName(count));
    // A hidden mark says the folder is complete.
    const std::string mark = folder + "/.complete";
    if (access(mark.c_str(), F_OK) == 0) return folder;
    for (int index = 0; index < count; ++index) LinkTexture(count, index);
    const int fd = open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot write " + mark);
    close(fd);
    return folder;
}

void EnsureDdsFile(const std::string& path, QSize size, int levels) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && info.st_size > 0) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << DdsHeader(size, levels);
    for (int level = 0; level < levels; ++level) {
        const QSize levelSize(std::max(1, size.width() >> level),
                              std::max(1, size.height() >> level));
        const QImage image = TextureImage(levelSize);
        for (int y = 0; y < levelSize.height(); ++y) {
            std::vector<QRgb> row(
                reinterpret_cast<const QRgb*>(image.constScanLine(y)),
                reinterpret_cast<const QRgb*>(image.constScanLine(y)) + levelSize.width());
            // Bands of every alpha, a fully transparent one among them.
            for (int x = 0; x < levelSize.width(); ++x)
                row[std::size_t(x)] =
                    (row[std::size_t(x)] & 0xFFFFFFu) | QRgb((x * 7 + level * 40) % 256) << 24;
            out.write(reinterpret_cast<const char*>(row.data()),
                      std::streamsize(row.size() * sizeof(QRgb)));
        }
    }
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace bench
