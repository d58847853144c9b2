#include "platform/picture/client/decoder_start.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/failure.h"
#include "platform/core/program_facts.h"
#include "platform/core/socket_packet.h"
#include "platform/core/worker_pool.h"
#include "platform/picture/client/decoder_budget.h"
#include "platform/picture/protocol/decoder_protocol.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/picture_limits.h"

namespace platform::picture {
namespace {

// Helpers started ahead, forked or being forked. Two, so that a quick second
// step (the picture decoded ahead, then its neighbour) finds one too.
constexpr std::size_t kSpareHelpers = 2;

// A process of `program`'s: the fork server or a helper it forked.
struct ProgramProcess {
    BytePath program;
    std::unique_ptr<DecoderProcess> process;
};

// The fork servers, by their place in the turn (see ServerForNext).
std::vector<std::optional<ProgramProcess>>& ForkServers() {
    static std::vector<std::optional<ProgramProcess>> servers;
    return servers;
}

// One fork server forks a helper in a few milliseconds, one after another,
// while a helper on each core scoring a picture of a folder's asks for
// another every few milliseconds too: those forks are shared out over a
// server per few cores, which load their codecs side by side. The pictures
// shown ask for one at a time, from the first server.
std::size_t SeamServers() {
    constexpr int kCoresPerServer = 4;
    return static_cast<std::size_t>(std::max(1, UsableCores() / kCoresPerServer));
}

std::size_t ServerForNext(protocol::Answer answer) {
    static std::size_t turn = 0;
    if (answer == protocol::Answer::Picture) return 0;
    return turn++ % SeamServers();
}

std::vector<ProgramProcess>& Spares() {
    static std::vector<ProgramProcess> spares;
    return spares;
}

// Whether a top-up of the spares is queued and still wanted.
bool& TopUpWanted() {
    static bool wanted = false;
    return wanted;
}

// Beside the program in the build folder; under libexec once installed.
BytePath HelperProgram() {
    if (const auto& program = Overrides<DecoderOverrides>().program) return *program;
    static const BytePath found = [] {
        const BytePath folder = ProgramFolder();
        for (const BytePath& candidate :
             {JoinPath(folder, kDecoderProgramName),
              JoinPath(JoinPath(ParentFolder(folder), "libexec/mosaivo"), kDecoderProgramName)})
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        return BytePath();
    }();
    if (found.empty())
        throw DecoderStartError::Because(
            "it is neither beside the program nor in ../libexec/mosaivo");
    return found;
}

bool Usable(const ProgramProcess& process, const BytePath& program) {
    return process.program == program && process.process->startedHere() &&
           !process.process->hasEnded();
}

// The fork server of `program` at `place` in the turn, started now unless
// one runs. One of another program, or ended, or of the process this one was
// forked from, is let go.
DecoderProcess& ForkServerOf(const BytePath& program, std::size_t place) {
    if (ForkServers().size() <= place) ForkServers().resize(place + 1);
    std::optional<ProgramProcess>& server = ForkServers()[place];
    if (!server || !Usable(*server, program)) {
        server.reset();
        // Its limits are those its helpers start with, a picture's
        // request and size then lower them.
        server = ProgramProcess{
            program, DecoderProcess::Spawn(program, decoder_budget::kMemoryCeilingBytes,
                                           decoder_budget::CpuSecondsFor(
                                               kMaxPixels, decoder_budget::kFloatPixelBytes))};
    }
    return *server->process;
}

// A helper that decodes on one thread when it is one of many at work at once,
// on every usable core otherwise.
void SendStart(DecoderProcess& server, int helperSocket, protocol::Answer answer,
               protocol::Preparation prepare) {
    protocol::Message start{};
    start.magic = protocol::kMagic;
    start.kind = protocol::Kind::Start;
    start.threads = answer == protocol::Answer::Seams ? 1 : 0;
    start.prepare = prepare;
    if (!SendPacket(server.socket(),
                    std::string_view(reinterpret_cast<const char*>(&start), sizeof start),
                    helperSocket))
        throw DecoderStartError::Because(ErrnoText(errno));
}

// Asks the fork server for a helper; it says Ready on its socket once forked
// and sandboxed.
std::unique_ptr<DecoderProcess> NewHelper(
    const BytePath& program, protocol::Answer answer = protocol::Answer::Picture,
    protocol::Preparation prepare = protocol::Preparation::None) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        throw DecoderStartError::Because(ErrnoText(errno));
    UniqueFd viewerEnd(ends[0]);
    const UniqueFd helperEnd(ends[1]);
    const std::size_t place = ServerForNext(answer);
    DecoderProcess& server = ForkServerOf(program, place);
    try {
        SendStart(server, helperEnd.get(), answer, prepare);
    } catch (const DecoderStartError&) {
        // The server ended since it was last asked: once more with a new one.
        ForkServers()[place].reset();
        SendStart(ForkServerOf(program, place), helperEnd.get(), answer, prepare);
    }
    return std::make_unique<DecoderProcess>(std::move(viewerEnd));
}

// The oldest spare of `program` still waiting for its request (the likeliest
// to be ready), or null. Spares of another program or of the process this one
// was forked from are let go.
std::unique_ptr<DecoderProcess> TakeSpare(const BytePath& program) {
    while (!Spares().empty()) {
        ProgramProcess spare = std::move(Spares().front());
        Spares().erase(Spares().begin());
        if (Usable(spare, program)) return std::move(spare.process);
    }
    return nullptr;
}

// A failure to start one now shows at the next picture, which tries again.
void TopUpSpares() {
    TopUpWanted() = false;
    try {
        const BytePath program = HelperProgram();
        while (Spares().size() < kSpareHelpers) Spares().push_back({program, NewHelper(program)});
    } catch (const DecodeError&) {
    }
}

}  // namespace

std::unique_ptr<DecodeJob> StartDecoding(OpenedPictureFile file, protocol::Answer answer) {
    const BytePath program = HelperProgram();
    const bool spared = answer == protocol::Answer::Picture;
    std::unique_ptr<DecoderProcess> helper = spared ? TakeSpare(program) : nullptr;
    try {
        if (helper) helper->readReady();
    } catch (const DecodeError&) {
        helper.reset();  // lost before it was forked (its server ended): a new one
    }
    if (!helper) helper = NewHelper(program, answer);
    auto job = std::make_unique<DecodeJob>(
        std::move(helper), std::move(file),
        Overrides<DecoderOverrides>().baseDeadline.value_or(decoder_budget::kBaseWallClock),
        answer);
    if (spared) QObject::connect(job.get(), &DecodeJob::done, job.get(), &StartSparesWhenIdle);
    return job;
}

std::unique_ptr<DecoderProcess> StartMetafileHelper(protocol::Answer answer) {
    return NewHelper(HelperProgram(), answer, protocol::Preparation::MetafileFonts);
}

void StartSpareDecoders() { TopUpSpares(); }

void StartSeamDecoders() {
    try {
        const BytePath program = HelperProgram();
        for (std::size_t place = 0; place < SeamServers(); ++place) ForkServerOf(program, place);
    } catch (const DecodeError&) {
        // The first file tries again, and fails with the reason.
    }
}

void StartSparesWhenIdle() {
    QCoreApplication* const application = QCoreApplication::instance();
    if (!application) return TopUpSpares();
    if (std::exchange(TopUpWanted(), true)) return;
    // A timer of no delay fires once the event loop has nothing else to do:
    // after the window has painted what the caller showed.
    QTimer::singleShot(0, application, [] {
        if (TopUpWanted()) TopUpSpares();
    });
}

bool SpareDecodersReady() {
    if (TopUpWanted()) return false;
    return std::all_of(Spares().begin(), Spares().end(), [](const ProgramProcess& spare) {
        try {
            return spare.process->readReady();
        } catch (const DecodeError&) {
            return true;  // lost: the next picture starts another
        }
    });
}

void StopSpareDecoder() {
    TopUpWanted() = false;
    // The servers first: a spare they have not forked yet then never will be.
    ForkServers().clear();
    Spares().clear();
    DecoderProcess::ReapDismissed();
}

}  // namespace platform::picture
