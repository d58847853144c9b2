// The viewer's reading of a decoder helper's answer, which is not trusted: the
// input stands for everything a helper could send. Its first byte chooses what
// rides along (bit 0: a memfd, bit 1: the memfd sealed, bit 2: a second
// descriptor), the next four give the memfd's length, the rest is the packet.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/core/socket_packet.h"
#include "platform/core/unique_fd.h"
#include "platform/picture/client/decoder_answer.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/picture_limits.h"
#include "tests/fuzz/picture/fuzz_picture.h"

namespace {

using platform::UniqueFd;
namespace protocol = platform::picture::protocol;

// Small enough that a fuzzer's run stays quick.
constexpr std::uint32_t kMostMemfdBytes = 1 << 24;

UniqueFd Memfd(std::uint32_t length, bool sealed) {
    UniqueFd memfd(memfd_create("fuzz-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!memfd.valid() || ftruncate(memfd.get(), length) != 0) return {};
    if (sealed)
        fcntl(memfd.get(), F_ADD_SEALS, F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE);
    return memfd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const std::uint8_t choice = data[0];
    std::uint32_t length;
    std::memcpy(&length, data + 1, sizeof length);
    length %= kMostMemfdBytes + 1;
    const std::uint8_t* packet = data + 5;
    const std::size_t packetSize = std::min(size - 5, protocol::kMaxPacketBytes);

    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return 0;
    const UniqueFd viewer(ends[0]);
    UniqueFd helper(ends[1]);
    const UniqueFd memfd = (choice & 1) != 0 ? Memfd(length, (choice & 2) != 0) : UniqueFd();
    std::vector<int> fds;
    if (memfd.valid()) fds.push_back(memfd.get());
    if ((choice & 4) != 0) fds.push_back(viewer.get());
    platform::SendPacket(helper.get(),
                         std::string_view(reinterpret_cast<const char*>(packet), packetSize), fds);
    helper.close();

    try {
        std::optional<platform::picture::DecoderPacket> answer =
            platform::picture::ReceiveDecoderPacket(viewer.get());
        FUZZ_CHECK(answer.has_value());
        if (answer->header.kind == protocol::Kind::Picture) {
            const platform::picture::DecodedTexture texture = platform::picture::PictureFromPacket(
                std::move(*answer), platform::picture::PagesMapped::AsRead);
            FUZZ_CHECK(picturefuzz::IsShowable(texture));
            // Every pixel of every image is there to read.
            for (const QImage& image : texture.images) {
                volatile uchar last = image.constBits()[image.sizeInBytes() - 1];
                (void)last;
            }
        } else if (answer->header.kind == protocol::Kind::Seams) {
            const platform::picture::PictureSeams seams =
                platform::picture::SeamsFromPacket(*answer);
            FUZZ_CHECK(!seams.size.isEmpty());
            if (seams.scores)
                FUZZ_CHECK(std::isfinite(seams.scores->horizontal) &&
                           seams.scores->horizontal > 0 && std::isfinite(seams.scores->vertical) &&
                           seams.scores->vertical > 0);
        } else if (answer->header.kind == protocol::Kind::Failure) {
            FUZZ_CHECK(!platform::picture::ReasonFromPacket(*answer).empty());
        }
    } catch (const platform::picture::DecodeError&) {
    }
    return 0;
}
