/*
 * Feeds a batch of files to the background scorer and passes its results on. start() fills the
 * cores, and each result, good or failed, goes through report(), which starts the next file.
 */
#include "viewer/seam_scoring.h"

#include "platform/core/worker_pool.h"
#include "platform/picture/client/seam_batch.h"

namespace viewer {

SeamScoring::SeamScoring(std::vector<platform::BytePath> paths)
    : count_(paths.size()),
      batch_(std::make_unique<platform::picture::SeamBatch>(std::move(paths))) {
    batch_->onScored = [this](std::size_t index, const platform::picture::PictureSeams& seams) {
        report({index, seams.size, seams.scores, {}});
    };
    batch_->onFailure = [this](std::size_t index, const std::string& reason) {
        report({index, {}, std::nullopt, reason});
    };
}

SeamScoring::~SeamScoring() = default;

void SeamScoring::start() {
    for (int started = 0; started < platform::UsableCores() && batch_->scoreNext(); ++started) {
    }
    // Without files no report() ever comes, so the end is told here, before start() returns.
    if (count_ == 0 && onFinished) onFinished();
}

void SeamScoring::report(const Result& result) {
    ++scored_;
    batch_->scoreNext();
    // scored_ already counts this result. The callback must not destroy this object, whose members
    // are read on the next line.
    if (onScored) onScored(result);
    if (scored_ == count_ && onFinished) onFinished();
}

}  // namespace viewer
