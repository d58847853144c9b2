#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/unique_fd.h"
#include "platform/picture/protocol/decoder_protocol.h"
#include "platform/picture/seams/seam_score.h"
#include "platform/picture/shared/decoded_texture.h"

namespace platform::picture {

// One packet from a decoder helper, as it arrived: its header, what followed
// the header, and the descriptor it carried, if any.
struct DecoderPacket {
    protocol::Message header{};
    std::string payload;
    UniqueFd descriptor;
};

// Reads the next packet from the helper's socket without blocking. Empty when
// none is waiting; a closed socket gives a packet of kind 0. Throws
// DecodeError for a packet that breaks the protocol (the wrong size, more
// than one descriptor, a cut-off control message).
std::optional<DecoderPacket> ReceiveDecoderPacket(int socket);

// How much of a picture's memfd is mapped at once: the pages drawing reads
// as it reads them (the memfd is sealed against shrinking, so no page can
// go missing later), or every page before the picture is handed on.
enum class PagesMapped { AsRead, AllAtOnce };

// The picture a Picture packet carries, its images mapped read-only straight
// from its memfd (one mapping, held by them all): the directory of images
// (sizes, formats, strides, offsets within the memfd, the pixel limit over
// them all), the memfd's length and its seals are checked first. Throws
// DecodeError for an answer that can't be trusted.
DecodedTexture PictureFromPacket(DecoderPacket packet, PagesMapped pages);

// The seam scores a Seams packet carries, and the size of the picture scored.
struct PictureSeams {
    QSize size;
    std::optional<SeamScores> scores;  // none for a picture too small to score
};
// Throws DecodeError for an answer that can't be trusted (a size past the
// pixel limit, scores that are no finite, positive numbers).
PictureSeams SeamsFromPacket(const DecoderPacket& packet);

// The reason a Failure packet carries, checked for length and shown as words.
std::string ReasonFromPacket(const DecoderPacket& packet);

}  // namespace platform::picture
