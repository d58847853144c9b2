#pragma once

#include <QImage>
#include <QSize>
#include <string>

namespace bench {

// Sets the environment every benchmark program runs in, before QApplication:
// the offscreen platform with a 3840 × 4096 screen, and XDG_DATA_HOME inside
// the data folder so the Delete command's trash is a private one.
void UseBenchEnvironment();

// The QT_QPA_PLATFORM of the offscreen platform with one screen of `screen`
// pixels at 96 dpi, its configuration written to the data folder.
std::string OffscreenPlatform(QSize screen);

// The benchmarks' own folder of generated files (made once, kept between runs).
std::string DataFolder();
// The folder `name` inside the data folder, created when missing.
std::string DataSubfolder(const std::string& name);

// A texture-like picture: smooth colour ramps with fine noise, every pixel
// different enough that a misplaced copy would show.
QImage TextureImage(QSize size);
// Makes `path` a TextureImage file of `size` in `format` ("JPEG", "BMP")
// unless it exists.
void EnsureTextureFile(const std::string& path, QSize size, const char* format);

// A folder of `count` small JPEG textures tex0000000.jpg, tex0000001.jpg,
// ...: hard links to a few files kept beside it (a file system allows some
// 65,000 links to one file), so a million of them take the space of their
// names. Made once (a million take half a minute).
std::string LinkedTextureFolder(int count);
// The name of file `index` there.
std::string LinkedTextureName(int index);
// Links file `index` of that folder again when it is missing.
void LinkTexture(int count, int index);

// Makes `path` a DDS texture of `levels` mip levels of uncompressed BGRA,
// each a TextureImage of its size with an alpha of its own that leaves some
// texels fully transparent over their colour, unless it exists.
void EnsureDdsFile(const std::string& path, QSize size, int levels);

}  // namespace bench
