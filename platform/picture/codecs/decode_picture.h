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
// Windows metafiles (rendered at 96 dpi), the texture formats and whatever
// else Qt's image plugins read, up to the largest side shown and within the
// pixel limit over every image. Only TGA, which has no magic number, also
// needs the suffix of the file's name (NameSuffix gives it): a TGA without
// the TGA 2.0 footer is read as one only when its name says so. Throws
// DecodeError with the reason, and std::bad_alloc when memory runs out.
DecodedTexture DecodeTextureBytes(std::string_view bytes, std::string_view nameSuffix);

// Its first image as the classic picture: Format_RGB32 when it is opaque,
// else Format_ARGB32_Premultiplied.
QImage DecodePictureBytes(std::string_view bytes, std::string_view nameSuffix);

// What the header the codec DecodeTextureBytes picks reads says of the
// picture, before anything is decoded: the size of its first image, and the
// pixels of every image it keeps within the limit. The helper's memory and time allowances grow
// with it. Empty when the header gives none (icons, metafiles without the placeable header) or is
// damaged. A hint for allowances, not a promise: the decoded picture may
// differ (a metafile's size is rounded, a lying header fails).
std::optional<DeclaredPicture> DeclarePicture(std::string_view bytes, std::string_view nameSuffix);

// DecodePictureBytes in this process, for tests and fuzzing of the codecs:
// the program itself decodes only in its helper. `name` is the file's, as
// the helper gets its suffix; failures are a Failure naming it, as
// LoadPicture's are.
QImage DecodePicture(const QByteArray& bytes, const QString& name);

}  // namespace platform::picture
