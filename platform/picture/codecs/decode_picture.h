#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>
#include <string_view>

namespace platform::picture {

// The picture in a file's content, the format told by the content: bitmaps
// and headerless DIBs, GIF (first frame), JPEG, icons (largest image),
// Windows metafiles (rendered at 96 dpi) and whatever else Qt's image plugins
// read, up to the largest side shown. Format_RGB32 when it is opaque, else
// Format_ARGB32_Premultiplied. Throws DecodeError with the reason, and
// std::bad_alloc when memory runs out.
QImage DecodePictureBytes(std::string_view bytes);

// The size the content's header gives, before anything is decoded; empty
// when it gives none cheaply (icons, TGA, headerless DIBs, metafiles without
// the placeable header). A hint for time allowances, not a promise: the
// decoded picture may differ (a metafile's size is rounded, a lying header
// fails).
std::optional<QSize> DeclaredPictureSize(std::string_view bytes);

// DecodePictureBytes in this process, for tests and fuzzing of the codecs:
// the program itself decodes only in its helper. Throws Failure naming
// `nameForMessages`, as LoadPicture does.
QImage DecodePicture(const QByteArray& bytes, const QString& nameForMessages);

}  // namespace platform::picture
