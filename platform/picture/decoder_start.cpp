#include "platform/picture/decoder_start.h"

#include <poll.h>
#include <unistd.h>

#include <string>
#include <utility>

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

std::unique_ptr<DecoderProcess>& Spare() {
    static std::unique_ptr<DecoderProcess> spare;
    return spare;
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

}  // namespace

std::unique_ptr<DecodeJob> StartDecoding(OpenedPictureFile file) {
    std::unique_ptr<DecoderProcess> helper = std::exchange(Spare(), nullptr);
    if (!helper || !helper->startedHere() || HasEnded(*helper)) helper = NewHelper();
    auto job = std::make_unique<DecodeJob>(std::move(helper), std::move(file));
    // The next picture finds its helper ready. A failure to start one now
    // shows at the next picture, which tries again.
    try {
        Spare() = NewHelper();
    } catch (const DecodeError&) {
    }
    return job;
}

void StopSpareDecoder() { Spare().reset(); }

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
