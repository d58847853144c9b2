#pragma once

#include <QImage>
#include <QSize>
#include <string>
#include <string_view>

#include "platform/picture/helper/sealed_pixels.h"

namespace platform::picture::helper {

// The helper's side of the conversation with the viewer, on the socket it was
// started with. Sending returns false when the viewer is gone.

// What the one Request hands over: the picture file's descriptor and the
// suffix of its name.
struct PictureRequest {
    UniqueFd file;
    std::string nameSuffix;
};

// The Request; its file invalid when the message is anything else (another
// kind, a bad size or magic, a suffix of another length than it says or
// longer than the protocol's, no or several descriptors, other ancillary
// data).
PictureRequest ReceiveRequest();

// Says the picture's size (0 × 0 when the file gives none), then waits for
// the viewer's Allowed: the viewer fits the helper's limits to it first.
// False when the viewer is gone or says anything else.
bool DeclareSize(QSize size);
// The picture (RGB32 or ARGB32_Premultiplied pixels).
bool SendPicture(const SealedPicture& picture);
// The reason, cut to the longest the protocol carries.
bool SendFailure(std::string_view reason);

}  // namespace platform::picture::helper
