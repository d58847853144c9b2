#include "bench/support/bench_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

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

void UseBenchEnvironment() {
    const std::string config = DataFolder() + "/offscreen.json";
    QFile file(QString::fromStdString(config));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + config);
    file.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 3840, "height": 4096,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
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

}  // namespace bench
