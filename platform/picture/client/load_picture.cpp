#include "platform/picture/client/load_picture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/failure.h"
#include "platform/picture/client/decode_ahead.h"
#include "platform/picture/client/decode_job.h"
#include "platform/picture/client/decoder_start.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/failure_naming.h"
#include "platform/picture/shared/picture_file.h"

namespace platform::picture {
namespace {

// The loads waiting for their helper, innermost last.
std::vector<DecodeJob*>& Waiting() {
    static std::vector<DecodeJob*> waiting;
    return waiting;
}

// Lets the event loop run (painting, input, the helper's answers) until the
// job is done. Abandoned, or cut short because the program is ending: throws.
void AwaitDecoding(DecodeJob& job, const QString& name) {
    if (!job.finished()) {
        QEventLoop loop;
        QObject::connect(&job, &DecodeJob::done, &loop, &QEventLoop::quit);
        Waiting().push_back(&job);
        loop.exec();
        std::erase(Waiting(), &job);
        // The loop also ends when the program's exit ends every loop.
        job.abandon();
    }
    if (job.abandoned())
        throw PictureLoadAbandoned("Showing \"" + name.toStdString() +
                                   "\" gave way to a newer request.");
}

// Runs one step of loading `name`; a decoder that can't be started becomes
// DecoderUnavailable, any other failure one naming the file.
template <typename Step>
auto Loading(const QString& name, Step step) -> decltype(step()) {
    return NamingFailures(name, [&] {
        try {
            return step();
        } catch (const DecoderStartError& error) {
            throw DecoderUnavailable("Cannot show \"" + name.toStdString() + "\": " + error.what() +
                                     ".");
        }
    });
}

}  // namespace

DecodedTexture LoadTexture(const BytePath& path, const std::vector<BytePath>& ahead) {
    if (path.empty()) return DecodedTexture();
    const QString name = DisplayText(path);
    std::unique_ptr<DecodeJob> job = Loading(name, [&] {
        OpenedPictureFile file = OpenPictureFile(path);
        if (std::unique_ptr<DecodeJob> decoded = TakeDecodedAhead(path, file.identity)) {
            // Shown the moment it arrives: drawing maps what it reads.
            decoded->mapPagesOnArrival(PagesMapped::AsRead);
            return decoded;
        }
        return StartDecoding(std::move(file));
    });
    if (!ahead.empty()) DecodeAhead(ahead);
    AwaitDecoding(*job, name);
    return Loading(name, [&] { return job->takePicture(); });
}

QImage LoadPicture(const BytePath& path) { return PremultipliedTopImage(LoadTexture(path)); }

void AbandonPictureLoads() {
    for (DecodeJob* job : Waiting()) job->abandon();
}

void DecodePicturesAhead(const std::vector<BytePath>& paths) { DecodeAhead(paths); }

}  // namespace platform::picture
