#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/picture/client/decoder_answer.h"
#include "platform/picture/client/decoder_process.h"
#include "platform/picture/shared/picture_file.h"

namespace platform::picture {

// One picture file being decoded by one helper, driven by the event loop: the
// file's descriptor goes out with the request once the helper is Ready, the helper's answers come
// in as the socket turns readable, and a helper that ends without an answer or passes its deadline
// fails the job. A metafile handed to a helper without the fonts to draw it goes on to one started
// with them. The helper's limits start at the largest picture's and shrink to the picture's
// once the helper has declared its size, which the deadline grows with. The job says when it is
// done; whoever started it (the spare helpers' pool) listens.
class DecodeJob : public QObject {
    Q_OBJECT
  public:
    // The deadline is `baseDeadline` and grows with the declared size. The helper answers with
    // the picture, or only its seam scores. Throws DecodeError when the request can't be handed
    // over.
    DecodeJob(std::unique_ptr<DecoderProcess> helper, OpenedPictureFile file,
              std::chrono::milliseconds baseDeadline,
              protocol::Answer answer = protocol::Answer::Picture);
    ~DecodeJob() override;

    const FileIdentity& identity() const { return identity_; }
    bool finished() const { return finished_; }
    bool abandoned() const { return abandoned_; }
    // Bytes of pixels the job holds once finished, or the helper said the
    // picture has while it decodes (0 until it says).
    std::uint64_t pixelBytes() const { return finished_ ? picture_.pixelBytes() : declaredBytes_; }
    // The helper's picture once finished; throws DecodeError with the reason
    // it failed for.
    DecodedTexture takePicture();
    // The seam scores the helper measured, when they were asked for; throws
    // DecodeError with the reason it failed for.
    PictureSeams takeSeams();
    // Stops the helper now; the job finishes as abandoned.
    void abandon();
    // The shown picture's pages are mapped as drawing first reads them (a
    // window's worth of a 4096 × 4096 texture is a quarter of them); a
    // picture decoded ahead has all of them mapped when it arrives instead,
    // before the click that shows it. A click that takes over a job still
    // decoding has it map them as read again.
    void mapPagesOnArrival(PagesMapped pages) { pages_ = pages; }
    // Asked with the picture's bytes once the helper declares them, before it
    // may go on: false abandons the job there, before any pixel is decoded.
    void admitOnlyIf(std::function<bool(std::uint64_t pixelBytes)> admits) {
        admits_ = std::move(admits);
    }

  signals:
    // Finished: with the picture, a failure, or abandoned.
    void done();

  private:
    // Listens to the helper's answers and hands it the request once it is
    // Ready.
    void talkTo(std::unique_ptr<DecoderProcess> helper);
    // Hands the request over once the helper is Ready; false until then.
    bool requestOnceReady();
    // The file is a metafile, which the helper has no fonts for.
    void askAgainWithMetafileFonts();
    void readAnswers();
    void helperEnded();
    void finish(DecodedTexture picture, std::string failure);
    // Throws the failure the job finished with, if any.
    void throwFailure() const;

    std::unique_ptr<DecoderProcess> helper_;
    UniqueFd file_;  // until the job finishes: a second helper may need it
    std::string nameSuffix_;
    protocol::Answer answer_;
    FileIdentity identity_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::milliseconds baseDeadline_;
    std::unique_ptr<QSocketNotifier> answers_;
    std::unique_ptr<QSocketNotifier> ended_;  // once the helper is Ready
    bool requested_ = false;
    bool metafileFonts_ = false;  // the helper was started with them
    QTimer deadline_;
    bool declared_ = false;
    std::uint64_t declaredBytes_ = 0;
    bool finished_ = false;
    bool abandoned_ = false;
    PagesMapped pages_ = PagesMapped::AsRead;
    std::function<bool(std::uint64_t)> admits_;
    DecodedTexture picture_;
    PictureSeams seams_;
    std::string failure_;
    // The failure is the decoder program's, not the picture's.
    bool decoderFailedToStart_ = false;
};

}  // namespace platform::picture
