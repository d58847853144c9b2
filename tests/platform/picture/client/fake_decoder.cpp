// A decoder whose helpers misbehave as MOSAIVO_FAKE_DECODER tells them, for
// the viewer's side to meet every way a helper can go wrong. It forks them as
// the real one does; each takes the request first and answers for a 4 × 4
// picture.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/core/socket_packet.h"
#include "platform/picture/helper/fork_server.h"
#include "platform/picture/protocol/decoder_protocol.h"

namespace {

namespace protocol = platform::picture::protocol;
constexpr int kSocket = protocol::kSocketFd;
constexpr std::uint32_t kSide = 4;
constexpr std::uint32_t kStride = kSide * 4;

void Send(const void* bytes, std::size_t size, int fd = -1) {
    platform::SendPacket(kSocket, std::string_view(static_cast<const char*>(bytes), size), fd);
}

// A Failure with `reason`.
void Fail(const std::string& reason) {
    protocol::Message failure{};
    failure.magic = protocol::kMagic;
    failure.kind = protocol::Kind::Failure;
    failure.bytes = reason.size();
    const std::string packet =
        std::string(reinterpret_cast<const char*>(&failure), sizeof failure) + reason;
    Send(packet.data(), packet.size());
}

// "memory SOFT/HARD cpu SOFT/HARD": this process's limits.
std::string Limits() {
    rlimit memory{}, cpu{};
    getrlimit(RLIMIT_AS, &memory);
    getrlimit(RLIMIT_CPU, &cpu);
    return "memory " + std::to_string(memory.rlim_cur) + "/" + std::to_string(memory.rlim_max) +
           " cpu " + std::to_string(cpu.rlim_cur) + "/" + std::to_string(cpu.rlim_max);
}

// Pixels of `length` bytes, all one colour, sealed or not.
int Pixels(std::size_t length, bool sealed) {
    const int memfd = memfd_create("fake", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (ftruncate(memfd, static_cast<off_t>(length)) != 0) std::_Exit(5);
    void* map = mmap(nullptr, length, PROT_WRITE, MAP_SHARED, memfd, 0);
    std::memset(map, 0x7F, length);
    munmap(map, length);
    if (sealed) fcntl(memfd, F_ADD_SEALS, F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE);
    return memfd;
}

void AnswerPicture(std::uint64_t claimedBytes, std::size_t memfdBytes, bool sealed,
                   std::string_view format = "RGB 8-bit") {
    const protocol::Message header{protocol::kMagic,
                                   protocol::Kind::Picture,
                                   kSide,
                                   kSide,
                                   protocol::PixelFormat::Rgb32,
                                   kStride,
                                   claimedBytes,
                                   0,
                                   {},
                                   {}};
    const protocol::TextureHeader texture{1, 1, protocol::LayerKind::None, 0,
                                          static_cast<std::uint32_t>(format.size())};
    const protocol::Surface surface{kSide, kSide, protocol::PixelFormat::Rgb32, kStride, 0};
    std::string packet(reinterpret_cast<const char*>(&header), sizeof header);
    packet.append(reinterpret_cast<const char*>(&texture), sizeof texture);
    packet.append(reinterpret_cast<const char*>(&surface), sizeof surface);
    packet += format;
    Send(packet.data(), packet.size(), Pixels(memfdBytes, sealed));
}

// Seams of a 4 × 4 picture with these scores.
void AnswerSeams(double horizontal, double vertical) {
    protocol::Message header{};
    header.magic = protocol::kMagic;
    header.kind = protocol::Kind::Seams;
    header.width = kSide;
    header.height = kSide;
    const protocol::SeamAnswer scores{horizontal, vertical, 1, 0};
    header.bytes = sizeof scores;
    const std::string packet = std::string(reinterpret_cast<const char*>(&header), sizeof header) +
                               std::string(reinterpret_cast<const char*>(&scores), sizeof scores);
    Send(packet.data(), packet.size());
}

int Misbehave(const platform::picture::helper::HelperOrders&) {
    if (!platform::picture::helper::SayReady()) return 1;
    char request[64];
    if (recv(kSocket, request, sizeof request, 0) <= 0) return 2;
    const char* chosen = std::getenv("MOSAIVO_FAKE_DECODER");
    const std::string_view mode = chosen != nullptr ? chosen : "";
    constexpr std::uint64_t kBytes = std::uint64_t{kStride} * kSide;
    if (mode == "good") AnswerPicture(kBytes, kBytes, true);
    if (mode == "crashes") std::raise(SIGSEGV);
    if (mode == "hangs") pause();
    if (mode == "writes_garbage") Send("garbage, not an answer", 22);
    if (mode == "pixels_too_few") AnswerPicture(kBytes, kBytes / 2, true);
    if (mode == "pixels_not_sealed") AnswerPicture(kBytes, kBytes, false);
    if (mode == "claims_another_size") AnswerPicture(kBytes * 2, kBytes * 2, true);
    if (mode == "format_with_control_codes") AnswerPicture(kBytes, kBytes, true, "BC7\x1b[2J");
    if (mode == "format_too_long")
        AnswerPicture(kBytes, kBytes, true, std::string(protocol::kMaxFormatBytes + 1, 'F'));
    if (mode == "ends_without_answer") return 0;
    if (mode == "wants_fonts") {
        // Even of the helper started with them.
        protocol::Message wanted{};
        wanted.magic = protocol::kMagic;
        wanted.kind = protocol::Kind::FontsWanted;
        Send(&wanted, sizeof wanted);
    }
    if (mode == "seams_not_a_number") AnswerSeams(std::nan(""), 1);
    if (mode == "tells_limits") {
        // Its limits as the request found them, then once a 4 × 4 picture
        // is declared and allowed, as its failure.
        const std::string requested = Limits();
        const protocol::Message declared{
            protocol::kMagic, protocol::Kind::Declared, kSide, kSide, {}, 4, 0, 0, {}, {}};
        Send(&declared, sizeof declared);
        char allowed[64];
        if (recv(kSocket, allowed, sizeof allowed, 0) <= 0) return 2;
        Fail("requested " + requested + " allowed " + Limits());
    }
    if (mode == "takes_all_memory") {
        for (;;) {
            void* block = std::malloc(std::size_t{64} << 20);
            if (block == nullptr) std::abort();
            std::memset(block, 1, 1);
        }
    }
    return 0;
}

}  // namespace

int main() { return platform::picture::helper::ServeHelpers(Misbehave); }
