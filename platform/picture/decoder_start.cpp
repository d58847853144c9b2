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

BytePath& ChosenProgram() {
    static BytePath program;
    return program;
}

std::chrono::milliseconds& BaseDeadline() {
    static std::chrono::milliseconds base = decoder_budget::kBaseWallClock;
    return base;
}

// Helpers started ahead, their codecs loaded or loading. Two, so that a quick
// second step (the picture decoded ahead, then its neighbour) finds one too.
constexpr std::size_t kSpareHelpers = 2;

std::vector<std::unique_ptr<DecoderProcess>>& Spares() {
    static std::vector<std::unique_ptr<DecoderProcess>> spares;
    return spares;
}

// Whether a top-up of the spares is queued and still wanted.
bool& TopUpWanted() {
    static bool wanted = false;
    return wanted;
}

// Beside the program in the build folder; under libexec once installed.
BytePath HelperProgram() {
    if (!ChosenProgram().empty()) return ChosenProgram();
    static const BytePath found = [] {
        const BytePath folder = ProgramFolder();
        for (const BytePath& candidate :
             {folder + "/" + kHelperName, folder + "/../libexec/mosaivo/" + kHelperName})
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        return BytePath();
    }();
    if (found.empty())
        throw DecodeError(std::string("the picture decoder ") + kHelperName + " is missing");
    return found;
}

std::unique_ptr<DecoderProcess> NewHelper() {
    return std::make_unique<DecoderProcess>(HelperProgram(), decoder_budget::kBaseMemoryBytes,
                                            decoder_budget::kMemoryCeilingBytes);
}

bool HasEnded(const DecoderProcess& helper) {
    pollfd ended{helper.exitNotice(), POLLIN, 0};
    return poll(&ended, 1, 0) != 0;
}

// The oldest spare still waiting for its request (the likeliest to be warm),
// or null.
std::unique_ptr<DecoderProcess> TakeSpare() {
    while (!Spares().empty()) {
        std::unique_ptr<DecoderProcess> helper = std::move(Spares().front());
        Spares().erase(Spares().begin());
        if (helper->startedHere() && !HasEnded(*helper)) return helper;
    }
    return nullptr;
}

// A failure to start one now shows at the next picture, which tries again.
void TopUpSpares() {
    TopUpWanted() = false;
    try {
        while (Spares().size() < kSpareHelpers) Spares().push_back(NewHelper());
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
    std::unique_ptr<DecoderProcess> helper = TakeSpare();
    if (!helper) helper = NewHelper();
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
    return decoder_budget::WallClockFor(declaredPixels, BaseDeadline());
}

ScopedDecoderProgram::ScopedDecoderProgram(BytePath program, std::chrono::milliseconds baseDeadline)
    : previousProgram_(std::exchange(ChosenProgram(), std::move(program))),
      previousDeadline_(std::exchange(BaseDeadline(), baseDeadline)) {
    StopSpareDecoder();
}

ScopedDecoderProgram::~ScopedDecoderProgram() {
    ChosenProgram() = std::move(previousProgram_);
    BaseDeadline() = previousDeadline_;
    StopSpareDecoder();
}

}  // namespace platform::picture
