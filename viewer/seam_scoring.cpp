#include "viewer/seam_scoring.h"

#include <QImage>
#include <QMetaObject>

#include "platform/core/worker_pool.h"
#include "platform/picture/client/batch_decoder.h"
#include "viewer/seam_measure.h"

namespace viewer {

SeamScoring::SeamScoring(std::vector<platform::BytePath> paths)
    : count_(paths.size()),
      decoder_(std::make_unique<platform::picture::BatchDecoder>(std::move(paths))) {
    threads_.setMaxThreadCount(platform::UsableCores());
    decoder_->onPicture = [this](std::size_t index, const QImage& picture) {
        decoded(index, picture);
    };
    decoder_->onFailure = [this](std::size_t index, const std::string& reason) {
        report({index, {}, std::nullopt, reason});
    };
}

SeamScoring::~SeamScoring() {
    // Results a scoring thread posts meanwhile go with this object's events.
    threads_.clear();
    threads_.waitForDone();
}

void SeamScoring::start() {
    for (int started = 0; started < platform::UsableCores() && decoder_->decodeNext(); ++started) {
    }
    if (count_ == 0 && onFinished) onFinished();
}

void SeamScoring::decoded(std::size_t index, const QImage& picture) {
    threads_.start([this, index, picture] {
        const Result result{index, picture.size(), MeasureSeams(picture), {}};
        QMetaObject::invokeMethod(
            this, [this, result] { report(result); }, Qt::QueuedConnection);
    });
}

void SeamScoring::report(const Result& result) {
    ++scored_;
    decoder_->decodeNext();
    if (onScored) onScored(result);
    if (scored_ == count_ && onFinished) onFinished();
}

}  // namespace viewer
