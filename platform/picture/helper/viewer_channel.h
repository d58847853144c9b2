#pragma once

#include <QImage>
#include <QSize>
#include <string_view>

#include "platform/picture/helper/sealed_pixels.h"

namespace platform::picture::helper {

// The helper's side of the conversation with the viewer, on the socket it was
// started with. Sending returns false when the viewer is gone.

// The picture file's descriptor from the one Request; invalid when the
// message is anything else (another kind, a bad size or magic, no or several
// descriptors, other ancillary data).
UniqueFd ReceiveRequest();

// Says the picture's size (0 × 0 when the file gives none), then waits for
// the viewer's Allowed: the viewer fits the helper's limits to it first.
// False when the viewer is gone or says anything else.
bool DeclareSize(QSize size);
// The picture: its sealed images and where each lies.
bool SendPicture(const SealedPicture& picture);
// The reason, cut to the longest the protocol carries.
bool SendFailure(std::string_view reason);

}  // namespace platform::picture::helper
