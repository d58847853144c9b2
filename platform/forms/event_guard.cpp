/*
 * Runs a handler and turns whatever it throws into the reason shown in a message box, after which
 * the caller carries on normally.
 */
#include "platform/forms/event_guard.h"

#include <exception>

#include "platform/forms/services.h"

namespace platform {

void Guarded(const QString& what, const std::function<void()>& handler) {
    QString reason;
    try {
        handler();
        return;
    } catch (const std::exception& error) {
        reason = QString::fromLocal8Bit(error.what());
    } catch (...) {
        reason = QStringLiteral("an unknown error occurred");
    }
    // A handler that threw midway may have left another pointer set.
    SetScreenPointer(MousePointer::Default);
    MessageBox(QStringLiteral("%1 failed:\n%2").arg(what, reason), QStringLiteral("Mosaivo"));
}

}  // namespace platform
