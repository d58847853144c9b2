/*
 * Works through a fixed list of files, one per decodeNext call, and reports each result through a
 * callback with the file's index. decodeNext starts a DecodeJob and keeps it in running_ under
 * that index; the job's done signal, or a queued call if it had already finished, leads to finish,
 * which takes the job out again and reports. A file whose job can't be started goes to fail
 * instead, which queues its report.
 */
#include "platform/picture/client/batch_decoder.h"

#include <QMetaObject>
#include <new>

#include "platform/picture/client/decode_job.h"
#include "platform/picture/client/decoder_start.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/picture_file.h"

namespace platform::picture {

BatchDecoder::BatchDecoder(std::vector<BytePath> paths) : paths_(std::move(paths)) {}

BatchDecoder::~BatchDecoder() {
    for (auto& [index, job] : running_) job->abandon();
}

bool BatchDecoder::decodeNext() {
    // The index is used up before the file is opened, so a file that fails to start is not tried
    // again and the call still returns true.
    if (next_ == paths_.size()) return false;
    const std::size_t index = next_++;
    try {
        // One file per core is decoded at once: each helper on one thread.
        std::unique_ptr<DecodeJob> job =
            StartDecoding(OpenPictureFile(paths_[index]), HelperThreads::One);
        DecodeJob& started = *job;
        // Its owner reads every pixel at once.
        started.mapPagesOnArrival(PagesMapped::AllAtOnce);
        running_.emplace(index, std::move(job));
        // A job that has already finished has emitted done before anything could be connected to
        // it, so finish is queued by hand.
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

void BatchDecoder::fail(std::size_t index, const std::string& reason) {
    QMetaObject::invokeMethod(
        this,
        [this, index, reason] {
            if (onFailure) onFailure(index, reason);
        },
        Qt::QueuedConnection);
}

void BatchDecoder::finish(std::size_t index) {
    const auto found = running_.find(index);
    if (found == running_.end()) return;
    // The job is in the midst of telling it is done: it goes once that is over.
    DecodeJob* const job = found->second.release();
    running_.erase(found);
    job->deleteLater();
    try {
        // takePicture throws the reason when the job failed, so failures of the decoding itself
        // reach onFailure through the handlers below.
        const QImage picture = PremultipliedTopImage(job->takePicture());
        if (onPicture) onPicture(index, picture);
    } catch (const DecodeError& error) {
        if (onFailure) onFailure(index, error.what());
    } catch (const std::bad_alloc&) {
        if (onFailure) onFailure(index, kOutOfMemoryReason);
    }
}

}  // namespace platform::picture
