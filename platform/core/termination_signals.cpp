#include "platform/core/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <array>
#include <cerrno>
#include <chrono>
#include <optional>

#include "platform/core/failure.h"
#include "platform/core/unique_fd.h"

namespace platform {
namespace {

constexpr std::array<int, 3> kEndingSignals = {SIGTERM, SIGINT, SIGHUP};

// The write end of the wake-up pipe, for the signal handler; -1 when none.
volatile sig_atomic_t wakeFd = -1;

extern "C" void NoteEndingSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing else can be done here.
    [[maybe_unused]] const ssize_t written = write(wakeFd, &byte, 1);
    errno = savedErrno;
}

// Owned by the application: turns the bytes the handler writes into the end
// of the event loop, and gives the signals back their old handling when the
// application goes.
class EndingSignalWatch : public QObject {
  public:
    EndingSignalWatch(UniqueFd readEnd, UniqueFd writeEnd)
        : QObject(QCoreApplication::instance()),
          readEnd_(std::move(readEnd)),
          writeEnd_(std::move(writeEnd)),
          notifier_(readEnd_.get(), QSocketNotifier::Read, this) {
        wakeFd = writeEnd_.get();
        struct sigaction action {};
        action.sa_handler = NoteEndingSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;  // the program's own calls run on undisturbed
        for (size_t i = 0; i < kEndingSignals.size(); ++i) {
            struct sigaction old {};
            sigaction(kEndingSignals[i], nullptr, &old);
            if (old.sa_handler == SIG_IGN) continue;
            sigaction(kEndingSignals[i], &action, &previous_[i].emplace());
        }
        connect(&notifier_, &QSocketNotifier::activated, this, [this] {
            Drain();
            EndEventLoop();
        });
    }

    ~EndingSignalWatch() override {
        for (size_t i = 0; i < kEndingSignals.size(); ++i)
            if (previous_[i]) sigaction(kEndingSignals[i], &*previous_[i], nullptr);
        wakeFd = -1;
    }

    EndingSignalWatch(const EndingSignalWatch&) = delete;
    EndingSignalWatch& operator=(const EndingSignalWatch&) = delete;

  private:
    void Drain() const {
        std::array<char, 64> bytes{};
        while (read(readEnd_.get(), bytes.data(), bytes.size()) > 0) {
        }
    }

    // Events handled outside any loop (a pass of DoEvents while the first
    // texture loads) can't end a loop: the check comes back until one runs.
    void EndEventLoop() {
        if (QThread::currentThread()->loopLevel() > 0) {
            QCoreApplication::exit(0);
            return;
        }
        QTimer::singleShot(std::chrono::milliseconds(20), this, [this] { EndEventLoop(); });
    }

    UniqueFd readEnd_;
    UniqueFd writeEnd_;
    QSocketNotifier notifier_;
    std::array<std::optional<struct sigaction>, kEndingSignals.size()> previous_;
};

}  // namespace

void EndOnTerminationSignals() {
    if (wakeFd >= 0 || QCoreApplication::instance() == nullptr) return;
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        // The program works on; only a signal ends it at once, as by default.
        qWarning("Cannot watch for termination signals: %s", ErrnoText(errno).c_str());
        return;
    }
    new EndingSignalWatch(UniqueFd(ends[0]), UniqueFd(ends[1]));
}

}  // namespace platform
