#pragma once

#include <QImage>
#include <string_view>

namespace platform::picture {

// A placeable (D7 CD C6 9A) or standard (01/02 00 09 00) metafile header.
bool IsWmf(std::string_view bytes);

// Renders through the helper program, at 96 dpi, as Format_ARGB32_Premultiplied.
// The helper is not trusted: everything it returns is checked. Throws DecodeError.
QImage RenderWmf(std::string_view bytes);

}  // namespace platform::picture
