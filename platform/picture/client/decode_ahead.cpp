#include "platform/picture/client/decode_ahead.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <utility>

#include "platform/core/program_facts.h"
#include "platform/picture/client/decoder_start.h"
#include "platform/picture/shared/decode_error.h"

namespace platform::picture {
namespace {

struct AheadEntry {
    BytePath path;
    std::unique_ptr<DecodeJob> job;
};

// The jobs live with the application, whose event loop drives them, and go
// with it.
class AheadJobs : public QObject {
  public:
    using QObject::QObject;
    std::vector<AheadEntry> entries;
};

std::vector<AheadEntry>& Entries() {
    static QPointer<AheadJobs> jobs;
    if (!jobs) jobs = new AheadJobs(QCoreApplication::instance());
    return jobs->entries;
}

std::uint64_t BytesInUse() {
    std::uint64_t total = 0;
    for (const AheadEntry& entry : Entries()) total += entry.job->pixelBytes();
    return total;
}

std::uint64_t& Budget() {
    static std::uint64_t budget = kMostAheadBudgetBytes;
    return budget;
}

// What is held ahead already counts as available: the share is of the
// memory these pictures may have, theirs included.
std::uint64_t BudgetNow() {
    return std::min(kMostAheadBudgetBytes,
                    (AvailableMemoryBytes() + BytesInUse()) / kAheadShareOfAvailable);
}

// Drops the jobs, newest first, until the budget holds again.
void KeepWithinBudget() {
    while (!Entries().empty() && BytesInUse() > Budget()) Entries().pop_back();
}

}  // namespace

void DecodeAhead(const std::vector<BytePath>& paths) {
    Budget() = BudgetNow();
    std::vector<AheadEntry> earlier = std::exchange(Entries(), {});
    for (const BytePath& path : paths) {
        if (Entries().size() == kMostDecodedAhead) break;
        const auto kept = std::find_if(earlier.begin(), earlier.end(),
                                       [&](const AheadEntry& entry) { return entry.path == path; });
        if (kept != earlier.end() && kept->job) {
            Entries().push_back(std::move(*kept));
            continue;
        }
        if (BytesInUse() >= Budget()) break;
        try {
            std::unique_ptr<DecodeJob> job = StartDecoding(OpenPictureFile(path));
            job->mapPagesOnArrival(PagesMapped::AllAtOnce);
            // Decided before the helper may decode: the others' bytes do not
            // count this one's yet.
            job->admitOnlyIf([](std::uint64_t bytes) { return BytesInUse() + bytes <= Budget(); });
            Entries().push_back({path, std::move(job)});
        } catch (const DecodeError&) {
        }
    }
    // What is left of the earlier jobs goes now, its helpers stopped.
    KeepWithinBudget();
}

std::unique_ptr<DecodeJob> TakeDecodedAhead(const BytePath& path, const FileIdentity& now) {
    std::vector<AheadEntry>& entries = Entries();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const AheadEntry& entry) { return entry.path == path; });
    if (found == entries.end()) return nullptr;
    std::unique_ptr<DecodeJob> job = std::move(found->job);
    entries.erase(found);
    // Changed since, or too large to decode ahead: decoded afresh.
    if (job->abandoned() || job->identity() != now) return nullptr;
    return job;
}

std::uint64_t DecodedAheadBytes() { return BytesInUse(); }

std::uint64_t DecodeAheadBudget() { return Budget(); }

std::size_t DecodedAheadFinished() {
    return static_cast<std::size_t>(
        std::count_if(Entries().begin(), Entries().end(),
                      [](const AheadEntry& entry) { return entry.job->finished(); }));
}

}  // namespace platform::picture
