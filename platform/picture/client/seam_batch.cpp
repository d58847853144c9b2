#include "platform/picture/client/seam_batch.h"

#include <QMetaObject>
#include <new>

#include "platform/picture/client/decode_job.h"
#include "platform/picture/client/decoder_start.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/picture_file.h"

namespace platform::picture {

SeamBatch::SeamBatch(std::vector<BytePath> paths) : paths_(std::move(paths)) {}

SeamBatch::~SeamBatch() {
    for (auto& [index, job] : running_) job->abandon();
}

bool SeamBatch::scoreNext() {
    if (next_ == paths_.size()) return false;
    const std::size_t index = next_++;
    try {
        std::unique_ptr<DecodeJob> job =
            StartDecoding(OpenPictureFile(paths_[index]), protocol::Answer::Seams);
        DecodeJob& started = *job;
        running_.emplace(index, std::move(job));
        if (started.finished())
            QMetaObject::invokeMethod(
                this, [this, index] { finish(index); }, Qt::QueuedConnection);
        else
            connect(&started, &DecodeJob::done, this, [this, index] { finish(index); });
    } catch (const DecodeError& error) {
        fail(index, error.what());
    } catch (const std::bad_alloc&) {
        fail(index, kOutOfMemoryReason);
    }
    return true;
}

void SeamBatch::fail(std::size_t index, const std::string& reason) {
    QMetaObject::invokeMethod(
        this,
        [this, index, reason] {
            if (onFailure) onFailure(index, reason);
        },
        Qt::QueuedConnection);
}

void SeamBatch::finish(std::size_t index) {
    const auto found = running_.find(index);
    if (found == running_.end()) return;
    // The job is in the midst of telling it is done: it goes once that is over.
    DecodeJob* const job = found->second.release();
    running_.erase(found);
    job->deleteLater();
    PictureSeams seams;
    try {
        seams = job->takeSeams();
    } catch (const DecodeError& error) {
        if (onFailure) onFailure(index, error.what());
        return;
    }
    if (onScored) onScored(index, seams);
}

}  // namespace platform::picture
