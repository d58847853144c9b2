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

// A helper started ahead, and the program it runs.
struct SpareHelper {
    BytePath program;
    std::unique_ptr<DecoderProcess> process;
};

SpareHelper& Spare() {
    static SpareHelper spare;
    return spare;
}

// Beside the program in the build folder; under libexec once installed.
BytePath HelperProgram() {
    if (const auto& program = Overrides<DecoderOverrides>().program) return *program;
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

std::unique_ptr<DecoderProcess> NewHelper(const BytePath& program) {
    return std::make_unique<DecoderProcess>(program, decoder_budget::kBaseMemoryBytes,
                                            decoder_budget::kMemoryCeilingBytes);
}

bool HasEnded(const DecoderProcess& helper) {
    pollfd ended{helper.exitNotice(), POLLIN, 0};
    return poll(&ended, 1, 0) != 0;
}

}  // namespace

std::unique_ptr<DecodeJob> StartDecoding(OpenedPictureFile file) {
    const BytePath program = HelperProgram();
    SpareHelper spare = std::exchange(Spare(), {});
    std::unique_ptr<DecoderProcess> helper = std::move(spare.process);
    if (!helper || spare.program != program || !helper->startedHere() || HasEnded(*helper))
        helper = NewHelper(program);
    auto job = std::make_unique<DecodeJob>(std::move(helper), std::move(file));
    // The next picture finds its helper ready. A failure to start one now
    // shows at the next picture, which tries again.
    try {
        Spare() = {program, NewHelper(program)};
    } catch (const DecodeError&) {
    }
    return job;
}

void StopSpareDecoder() { Spare() = {}; }

std::chrono::milliseconds DecodingDeadline(std::uint64_t declaredPixels) {
    return decoder_budget::WallClockFor(
        declaredPixels,
        Overrides<DecoderOverrides>().baseDeadline.value_or(decoder_budget::kBaseWallClock));
}

}  // namespace platform::picture
