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
// Windows metafiles (rendered at 96 dpi), the texture formats and whatever
// else Qt's image plugins read, up to the largest side shown. Only TGA, which
// has no magic number, also needs the suffix of the file's name (NameSuffix
// gives it): a TGA without the TGA 2.0 footer is read as one only when its
// name says so. Format_RGB32 when it is opaque, else
// Format_ARGB32_Premultiplied. Throws DecodeError with the reason, and
// std::bad_alloc when memory runs out.
QImage DecodePictureBytes(std::string_view bytes, std::string_view nameSuffix);

// The size of the picture DecodePictureBytes would give, as the header the
// codec it picks reads gives it, before anything is decoded: the helper's
// memory and time allowances grow with it. Empty when the header gives none
// (icons, metafiles without the placeable header) or is damaged. A hint for
// allowances, not a promise: the decoded picture may differ (a metafile's
// size is rounded, a lying header fails).
std::optional<QSize> DeclaredPictureSize(std::string_view bytes, std::string_view nameSuffix);

// DecodePictureBytes in this process, for tests and fuzzing of the codecs:
// the program itself decodes only in its helper. `name` is the file's, as
// the helper gets its suffix; failures are a Failure naming it, as
// LoadPicture's are.
QImage DecodePicture(const QByteArray& bytes, const QString& name);

}  // namespace platform::picture
