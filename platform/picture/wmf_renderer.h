#pragma once

#include <QImage>
#include <string_view>

#include "platform/picture/wmf_decoder.h"

namespace platform::picture {

// Renders through the helper program, at 96 dpi, as Format_ARGB32_Premultiplied.
// The helper is not trusted: everything it returns is checked. Throws DecodeError.
QImage RenderWmf(std::string_view bytes);

}  // namespace platform::picture
