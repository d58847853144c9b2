#pragma once

#include <QImage>
#include <QSize>
#include <optional>
#include <string>
#include <string_view>

#include "platform/picture/helper/sealed_pixels.h"
#include "platform/picture/protocol/decoder_protocol.h"
#include "platform/picture/seams/seam_score.h"

namespace platform::picture::helper {

// The helper's side of the conversation with the viewer, on the socket it was
// started with. Sending returns false when the viewer is gone.

// What the one Request hands over: the picture file's descriptor, the
// suffix of its name, and what to answer with.
struct PictureRequest {
    UniqueFd file;
    std::string nameSuffix;
    protocol::Answer answer = protocol::Answer::Picture;
};

// The Request; its file invalid when the message is anything else (another
// kind, a bad size or magic, a suffix of another length than it says or
// longer than the protocol's, no or several descriptors, other ancillary
// data).
PictureRequest ReceiveRequest();

// Says the picture's size (0 × 0 when the file gives none) and its pixels
// over every image kept, then waits for the viewer's Allowed: the viewer
// fits the helper's limits to them first. False when the viewer is gone or
// says anything else.
bool DeclareSize(const DeclaredPicture& picture);
// That the file is a metafile, which this helper has no fonts to draw.
bool SayFontsWanted();
// The picture: its sealed images and where each lies.
bool SendPicture(const SealedPicture& picture);
// The seam scores of a picture of `size`; none when it is too small to score.
bool SendSeams(QSize size, const std::optional<SeamScores>& scores);
// The reason, cut to the longest the protocol carries.
bool SendFailure(std::string_view reason);

}  // namespace platform::picture::helper
