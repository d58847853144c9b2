// SIGTERM, SIGINT and SIGHUP end the event loop, never the operation that is
// running when they arrive: a file half way into the trash gets there whole.
#include "platform/core/termination_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "platform/trash/trash.h"
#include "platform/trash/trash_syscalls.h"
#include "tests/platform/trash/trash_record_check.h"
#include "tests/platform/trash/trash_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kBytes = "texture bytes";
constexpr int kLoopTimedOut = 99;

// Runs the event loop until something ends it; a loop the signal did not end
// ends after ten seconds with kLoopTimedOut.
int RunEventLoop() {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(kLoopTimedOut); });
    watchdog.start(10s);
    return QCoreApplication::exec();
}

struct EndingSignal {
    int number;
    const char* name;
};

void PrintTo(const EndingSignal& signal, std::ostream* out) { *out << signal.name; }

class EndingSignals : public testing::TestWithParam<EndingSignal> {
  protected:
    void SetUp() override { platform::EndOnTerminationSignals(); }
};

TEST_P(EndingSignals, ArrivingMidwayThroughATrashMoveLetItFinishThenEndTheLoop) {
    trashtest::ScopedHomeTrash home;
    const testsupport::TempFolder work;
    const std::string path = work.write("stone.bmp", kBytes);
    platform::TrashSyscalls calls = platform::TrashSyscalls::System();
    // The record is written and durable; the file has yet to move.
    calls.renameat2 = [rename = calls.renameat2](int from, const char* name, int to,
                                                 const char* entry, unsigned flags) {
        raise(GetParam().number);
        return rename(from, name, to, entry, flags);
    };
    const platform::ScopedOverride<platform::TrashSyscalls> injected(std::move(calls));
    std::optional<platform::TrashResult> result;
    QTimer::singleShot(0, [&] { result = platform::MoveToTrash(path); });

    EXPECT_EQ(RunEventLoop(), 0);

    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->trashed) << result->error;
    EXPECT_FALSE(trashtest::Exists(path));
    EXPECT_TRUE(trashtest::HoldsOnly(home.trashFolder(),
                                     trashtest::Canonical(work.path()) + "/stone.bmp", kBytes));
}

TEST_P(EndingSignals, ArrivingBeforeTheLoopRunsEndItAsItStarts) {
    raise(GetParam().number);
    // Start-up handles events outside any loop (DoEvents while a texture loads).
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    EXPECT_EQ(RunEventLoop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignals,
                         testing::Values(EndingSignal{SIGTERM, "SIGTERM"},
                                         EndingSignal{SIGINT, "SIGINT"},
                                         EndingSignal{SIGHUP, "SIGHUP"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
