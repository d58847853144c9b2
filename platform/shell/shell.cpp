#include "platform/shell/shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include "platform/core/failure.h"

namespace platform {

bool OpenUrl(const QString& address) {
    if (const auto& openUrl = Overrides<ShellOverrides>().openUrl) return openUrl(address);
    const QUrl url(address, QUrl::TolerantMode);
    return url.isValid() && QDesktopServices::openUrl(url);
}

void StartProgram(const BytePath& program) {
    if (const auto& startProgram = Overrides<ShellOverrides>().startProgram)
        return startProgram(program);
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

}  // namespace platform
