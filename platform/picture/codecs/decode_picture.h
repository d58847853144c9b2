#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>
#include <string_view>

#include "platform/picture/shared/decoded_texture.h"

namespace platform::picture {

// The picture in a file's content as it holds it (every mip level and layer
// of a texture, straight alpha), the format told by the content: bitmaps
// and headerless DIBs, GIF (first frame), JPEG, icons (largest image),
// Windows metafiles (rendered at 96 dpi) and whatever else Qt's image plugins
// read, within the pixel limit. Throws DecodeError with the reason, and
// std::bad_alloc when memory runs out.
DecodedTexture DecodeTextureBytes(std::string_view bytes);

// Its first image as the classic picture: Format_RGB32 when it is opaque,
// else Format_ARGB32_Premultiplied.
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
