#include "platform/shell/shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <utility>

#include "platform/core/failure.h"

namespace platform {
namespace {

ShellHooks& Hooks() {
    static ShellHooks hooks;
    return hooks;
}

}  // namespace

bool OpenUrl(const QString& address) {
    if (Hooks().openUrl) return Hooks().openUrl(address);
    const QUrl url(address, QUrl::TolerantMode);
    return url.isValid() && QDesktopServices::openUrl(url);
}

void StartProgram(const BytePath& program) {
    if (Hooks().startProgram) {
        Hooks().startProgram(program);
        return;
    }
    const QString name = DisplayText(program);
    // QProcess takes the path as text; a name that doesn't survive the trip
    // would start some other file, or none.
    if (program.empty() || FromDisplayText(name) != program)
        throw Failure("The program \"" + program +
                      "\" can't be started: its name is not valid text.");
    QProcess process;
    process.setProgram(name);
    process.setArguments({});
    if (!process.startDetached())
        throw Failure("The program \"" + program +
                      "\" can't be started: " + process.errorString().toStdString());
}

ScopedShellHooks::ScopedShellHooks(ShellHooks hooks) : previous_(Hooks()) {
    if (hooks.openUrl) Hooks().openUrl = std::move(hooks.openUrl);
    if (hooks.startProgram) Hooks().startProgram = std::move(hooks.startProgram);
}

ScopedShellHooks::~ScopedShellHooks() { Hooks() = std::move(previous_); }

}  // namespace platform
