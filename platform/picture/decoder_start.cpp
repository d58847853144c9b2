#include "platform/picture/decoder_start.h"

#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/program_facts.h"
#include "platform/picture/decode_error.h"
#include "platform/picture/decoder_budget.h"

namespace platform::picture {
namespace {

constexpr char kHelperName[] = "mosaivo-decoder";

// Helpers started ahead, their codecs loaded or loading. Two, so that a quick
// second step (the picture decoded ahead, then its neighbour) finds one too.
constexpr std::size_t kSpareHelpers = 2;

// A helper started ahead, and the program it runs.
struct SpareHelper {
    BytePath program;
    std::unique_ptr<DecoderProcess> process;
};

std::vector<SpareHelper>& Spares() {
    static std::vector<SpareHelper> spares;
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
             {JoinPath(folder, kHelperName),
              JoinPath(JoinPath(ParentFolder(folder), "libexec/mosaivo"), kHelperName)})
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        return BytePath();
    }();
    if (found.empty())
        throw DecodeError(std::string("the picture decoder ") + kHelperName + " is missing");
    return found;
}

std::unique_ptr<DecoderProcess> NewHelper(const BytePath& program) {
    return std::make_unique<DecoderProcess>(program, decoder_budget::kBaseMemoryBytes,
                                            decoder_budget::kMemoryCeilingBytes);
}

bool HasEnded(const DecoderProcess& helper) {
    pollfd ended{helper.exitNotice(), POLLIN, 0};
    return poll(&ended, 1, 0) != 0;
}

// The oldest spare of `program` still waiting for its request (the likeliest
// to be warm), or null. Spares of another program or of the process this one
// was forked from are let go.
std::unique_ptr<DecoderProcess> TakeSpare(const BytePath& program) {
    while (!Spares().empty()) {
        SpareHelper spare = std::move(Spares().front());
        Spares().erase(Spares().begin());
        if (spare.program == program && spare.process->startedHere() && !HasEnded(*spare.process))
            return std::move(spare.process);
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

// Starting a helper waits for the kernel to run its exec, milliseconds on a
// busy machine; the event loop does it once the current step is shown.
void TopUpSparesSoon() {
    QCoreApplication* const application = QCoreApplication::instance();
    if (!application) return TopUpSpares();
    if (std::exchange(TopUpWanted(), true)) return;
    QMetaObject::invokeMethod(
        application,
        [] {
            if (TopUpWanted()) TopUpSpares();
        },
        Qt::QueuedConnection);
}

}  // namespace

std::unique_ptr<DecodeJob> StartDecoding(OpenedPictureFile file) {
    const BytePath program = HelperProgram();
    std::unique_ptr<DecoderProcess> helper = TakeSpare(program);
    if (!helper) helper = NewHelper(program);
    auto job = std::make_unique<DecodeJob>(std::move(helper), std::move(file));
    // The next picture finds its helper ready.
    TopUpSparesSoon();
    return job;
}

void StopSpareDecoder() {
    TopUpWanted() = false;
    Spares().clear();
}

std::chrono::milliseconds DecodingDeadline(std::uint64_t declaredPixels) {
    return decoder_budget::WallClockFor(
        declaredPixels,
        Overrides<DecoderOverrides>().baseDeadline.value_or(decoder_budget::kBaseWallClock));
}

}  // namespace platform::picture
