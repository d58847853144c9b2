/*
 * Runs one decode as a state machine on the event loop: hand the request to a helper, act on its
 * answers, end once. Two notifiers and a timer drive it: answers go to readAnswers, the helper's
 * exit to helperEnded, a passed deadline to finish. requested_, declared_ and finished_ record how
 * far the job has come. Once the job is constructed its endings meet in finish, which gives the
 * helper away and stores the result before it emits done.
 */
#include "platform/picture/client/decode_job.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "platform/core/failure.h"
#include "platform/core/socket_packet.h"
#include "platform/picture/client/decoder_answer.h"
#include "platform/picture/client/decoder_budget.h"
#include "platform/picture/client/decoder_start.h"
#include "platform/picture/protocol/decoder_protocol.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/picture_formats.h"
#include "platform/picture/shared/picture_limits.h"

namespace platform::picture {
namespace {

using protocol::Kind;
using protocol::Message;

static_assert(kLongestSuffix <= protocol::kMaxSuffixBytes, "every name suffix fits a Request");

// A message of its kind and `tail` (its length in `bytes`), with `file`
// attached when it is valid; false when the helper is gone.
bool SendToHelper(int socket, Kind kind, int file = -1, std::string_view tail = {},
                  protocol::Answer answer = protocol::Answer::Picture) {
    // Value initialisation leaves the fields not set here at zero. Header and tail then travel as
    // one packet, with the descriptor attached to it.
    Message message{};
    message.magic = protocol::kMagic;
    message.kind = kind;
    message.bytes = tail.size();
    message.answer = answer;
    std::string packet(reinterpret_cast<const char*>(&message), sizeof message);
    packet.append(tail);
    return SendPacket(socket, packet, file);
}

// Why a helper ended without its final answer.
std::string ReasonForEnd(int status) {
    // The kernel sends SIGXCPU at the soft limit on CPU time and SIGKILL at the hard one, so both
    // read as taking too long. This test and the one for SIGSYS, which a seccomp filter raises,
    // must come before the general one for signals.
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
        return "damaged picture (decoding took too long)";
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS)
        return "damaged picture (the decoder broke out of its sandbox and was stopped)";
    if (WIFSIGNALED(status)) return "damaged picture (the decoder crashed on it)";
    return "the picture decoder gave no answer";
}

}  // namespace

DecodeJob::DecodeJob(std::unique_ptr<DecoderProcess> helper, OpenedPictureFile file,
                     std::chrono::milliseconds baseDeadline, protocol::Answer answer)
    : file_(std::move(file.fd)),
      nameSuffix_(std::move(file.nameSuffix)),
      answer_(answer),
      identity_(file.identity),
      started_(std::chrono::steady_clock::now()),
      baseDeadline_(baseDeadline) {
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::CoarseTimer);
    connect(&deadline_, &QTimer::timeout, this,
            [this] { finish({}, "damaged picture (decoding took too long)"); });
    // The clock starts before the helper is spoken to, so waiting for it to be Ready counts
    // against the deadline too. talkTo comes last: it may send the request at once, which needs
    // the file, suffix and identity set above, and a failure to send throws out of the
    // constructor.
    deadline_.start(baseDeadline_);
    talkTo(std::move(helper));
}

void DecodeJob::talkTo(std::unique_ptr<DecoderProcess> helper) {
    helper_ = std::move(helper);
    answers_ = std::make_unique<QSocketNotifier>(helper_->socket(), QSocketNotifier::Read);
    connect(answers_.get(), &QSocketNotifier::activated, this, [this] { readAnswers(); });
    // A spare has usually said Ready long before.
    requestOnceReady();
}

DecodeJob::~DecodeJob() = default;

void DecodeJob::throwFailure() const {
    if (failure_.empty()) return;
    if (decoderFailedToStart_) throw DecoderStartError(failure_);
    throw DecodeError(failure_);
}

// The picture is moved out, so it can be taken once.
DecodedTexture DecodeJob::takePicture() {
    throwFailure();
    return std::move(picture_);
}

PictureSeams DecodeJob::takeSeams() {
    throwFailure();
    return seams_;
}

void DecodeJob::abandon() {
    if (finished_) return;
    // Set before finish, because finish emits done and a listener may ask abandoned() right there.
    abandoned_ = true;
    finish({}, "abandoned");
}

// Safe to call repeatedly: the constructor tries it through talkTo, and readAnswers tries again
// each time the socket turns readable until the request is out. The memory limit is set before the
// request, so the helper has no file to work on without it.
bool DecodeJob::requestOnceReady() {
    if (requested_) return true;
    if (!helper_->readReady()) return false;
    ended_ = std::make_unique<QSocketNotifier>(helper_->exitNotice(), QSocketNotifier::Read);
    connect(ended_.get(), &QSocketNotifier::activated, this, [this] { helperEnded(); });
    // Until the helper declares the picture's size, the largest picture's
    // memory, in floats: the limits only ever go down.
    helper_->limitMemory(decoder_budget::MemoryFor(static_cast<std::uint64_t>(identity_.size),
                                                   kMaxPixels, decoder_budget::kFloatPixelBytes));
    if (!SendToHelper(helper_->socket(), Kind::Request, file_.get(), nameSuffix_, answer_))
        throw DecodeError("the picture decoder could not be reached: " + ErrnoText(errno));
    requested_ = true;
    return true;
}

// Swaps the helper for one with fonts and starts the request over; file_ is still open for this.
// The exchange marks the fonts as given, so a second helper that asks for them again fails the job
// instead of starting a third. The deadline is not restarted.
void DecodeJob::askAgainWithMetafileFonts() {
    if (std::exchange(metafileFonts_, true))
        throw DecodeError("the picture decoder gave an unusable answer (fonts)");
    // Started before the old helper is let go: if this throws, helper_ and answers_ are still in
    // place for the finish that readAnswers then calls.
    std::unique_ptr<DecoderProcess> next = StartMetafileHelper(answer_);
    // Its notifiers are in the midst of telling of it: they go once that is over.
    answers_->setEnabled(false);
    answers_.release()->deleteLater();
    if (ended_) {
        ended_->setEnabled(false);
        ended_.release()->deleteLater();
    }
    DecoderProcess::Dismiss(std::move(helper_));
    // Makes requestOnceReady treat the new helper as one that has been sent nothing, so it gets
    // its own exit notifier, memory limit and request.
    requested_ = false;
    talkTo(std::move(next));
}

// Takes packets until none is waiting or the job has finished. Exceptions from the checks end here
// as the job's failure, so none passes into the event loop from them. finished_ is read again
// after finish has emitted done, so a listener must not delete the job directly but use
// deleteLater.
void DecodeJob::readAnswers() {
    try {
        if (!requestOnceReady()) return;
        while (!finished_) {
            std::optional<DecoderPacket> packet = ReceiveDecoderPacket(helper_->socket());
            if (!packet) return;
            switch (packet->header.kind) {
                case Kind::Declared: {
                    // In this message stride is the bytes of one pixel and bytes is a count of
                    // pixels over all images; in a Picture message stride is a row's length and
                    // bytes the size of the pixel data. One declaration is accepted per job, and
                    // width and height must be zero together.
                    const Message& size = packet->header;
                    if (declared_ || (size.width == 0) != (size.height == 0) ||
                        (size.width == 0 && size.bytes != 0) ||
                        (size.stride != decoder_budget::kPixelBytes &&
                         size.stride != decoder_budget::kSixteenBitPixelBytes &&
                         size.stride != decoder_budget::kFloatPixelBytes))
                        throw DecodeError("the picture decoder gave an unusable answer (size)");
                    declared_ = true;
                    // A header claiming more than the limit gets no more than
                    // the largest picture; the decoder itself says why it
                    // fails. None (0 × 0) gets the memory of none; a texture
                    // the memory of all the images it keeps.
                    const std::uint64_t pixels = std::min<std::uint64_t>(
                        std::max<std::uint64_t>(std::uint64_t{size.width} * size.height,
                                                size.bytes),
                        kMaxPixels);
                    // For a 256 × 256 texture declared with 87381 in bytes, pixels is the larger
                    // of 65536 and 87381, so the question is asked for 87381 pixels times the
                    // stride. After a refusal, finished_ ends the loop.
                    if (admits_ && !admits_(pixels * size.stride)) {
                        abandon();
                        break;
                    }
                    // The limits are lowered before Allowed is sent, so they hold by the time the
                    // helper is told to go on.
                    helper_->limitMemory(decoder_budget::MemoryFor(
                        static_cast<std::uint64_t>(identity_.size), pixels, size.stride));
                    if (pixels != 0)
                        helper_->limitCpuTime(decoder_budget::CpuSecondsFor(pixels, size.stride));
                    // A helper gone meanwhile is told of by its end.
                    static_cast<void>(SendToHelper(helper_->socket(), Kind::Allowed));
                    if (pixels == 0) break;
                    declaredBytes_ = pixels * size.stride;
                    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started_);
                    // The new allowance counts from the job's start: with 30 s allowed and 4 s
                    // gone, the timer gets 26 s. An allowance already spent becomes 1 ms rather
                    // than a negative interval, and the job then fails from the timer.
                    deadline_.start(
                        std::max(std::chrono::milliseconds(1),
                                 decoder_budget::WallClockFor(pixels, baseDeadline_) - elapsed));
                    break;
                }
                case Kind::Picture:
                    if (answer_ != protocol::Answer::Picture)
                        throw DecodeError("the picture decoder gave an unusable answer (pixels)");
                    finish(PictureFromPacket(std::move(*packet), pages_), {});
                    break;
                case Kind::Seams:
                    if (answer_ != protocol::Answer::Seams)
                        throw DecodeError("the picture decoder gave an unusable answer (seams)");
                    // Stored before finish, since a listener to done may take the seams at once.
                    seams_ = SeamsFromPacket(*packet);
                    finish({}, {});
                    break;
                case Kind::Failure:
                    finish({}, ReasonFromPacket(*packet));
                    break;
                case Kind::FontsWanted:
                    // Fonts can be asked for only before a size is declared, and the message must
                    // carry neither descriptor nor data.
                    if (declared_ || packet->descriptor.valid() || packet->header.bytes != 0)
                        throw DecodeError("the picture decoder gave an unusable answer (fonts)");
                    askAgainWithMetafileFonts();
                    // helper_ is a different process now; its answers arrive through its own
                    // notifier.
                    return;
                default:
                    // A closed socket: the helper's end tells why.
                    answers_->setEnabled(false);
                    return;
            }
        }
    } catch (const DecoderStartError& error) {
        decoderFailedToStart_ = true;
        finish({}, error.what());
    } catch (const DecodeError& error) {
        finish({}, error.what());
    }
}

void DecodeJob::helperEnded() {
    // readAnswers may replace the helper when FontsWanted was still waiting. The flag then differs
    // from this copy, and the new helper must not be ended for the old one's exit.
    const bool hadFonts = metafileFonts_;
    // Whatever it sent before it ended is still in the socket.
    readAnswers();
    // One that asked for the fonts has handed the file on.
    if (!finished_ && metafileFonts_ == hadFonts) finish({}, ReasonForEnd(helper_->end()));
}

// An empty failure means success, so a failing caller must pass a text. The first call wins: a
// later timeout, exit or abandon changes nothing.
void DecodeJob::finish(DecodedTexture picture, std::string failure) {
    if (finished_) return;
    finished_ = true;
    picture_ = std::move(picture);
    failure_ = std::move(failure);
    file_.close();
    // The notifiers are switched off rather than deleted, because this may be running inside a
    // signal from one of them.
    answers_->setEnabled(false);
    if (ended_) ended_->setEnabled(false);
    deadline_.stop();
    // Stopped at once, whatever it was doing; reaped later.
    DecoderProcess::Dismiss(std::move(helper_));
    // Comes last, when result and flags are in place and helper_ has been given away.
    emit done();
}

}  // namespace platform::picture
