#pragma once

#include <QImage>
#include <QSize>
#include <string_view>

namespace platform::picture {

// A placeable (D7 CD C6 9A) or standard (01/02 00 09 00) metafile header.
bool IsWmf(std::string_view bytes);

// The size a placeable header gives at 96 dpi; empty for a standard
// metafile, which states none. Throws DecodeError.
QSize WmfPictureSize(std::string_view bytes);

// Renders with libwmf in this process, at 96 dpi, as
// Format_ARGB32_Premultiplied. Throws DecodeError.
QImage RenderWmfHere(std::string_view bytes);

// libwmf opens the files of the standard fonts when a metafile first draws
// text with them. This opens all of them now, and the next RenderWmfHere
// draws with those instead of opening files of its own: a process that may
// open no more files calls this while it still can.
void PrepareWmfFonts();
// Whether PrepareWmfFonts has opened them for the next RenderWmfHere.
bool WmfFontsPrepared();

}  // namespace platform::picture
