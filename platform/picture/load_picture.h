#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "platform/core/byte_path.h"

namespace platform {

// The picture in a file: Format_RGB32 when it is opaque (no alpha channel),
// else Format_ARGB32_Premultiplied with its alpha kept.
// The format is told by the content, not the name: bitmaps and headerless
// DIBs, GIF (first frame), JPEG, icons (largest image), Windows metafiles
// (rendered at 96 dpi), DDS textures (top mip level), Radiance HDR and
// OpenEXR (through a fixed linear-to-sRGB view), Photoshop documents (merged
// image) and whatever else Qt's image plugins read, up to
// 16384 × 16384 pixels. An empty path gives the empty (null) picture. Throws
// Failure, naming the file and the reason, for a file that can't be read or
// decoded and for a path that names a folder.
QImage LoadPicture(const BytePath& path);

// The same for a file's content already in memory; nameForMessages is how
// the Failure names its source.
QImage DecodePicture(const QByteArray& bytes, const QString& nameForMessages);

}  // namespace platform
