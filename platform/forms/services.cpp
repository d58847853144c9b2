/*
 * Provides the beep, message box, pointer and event passes on top of Qt. Beep, MessageBox and
 * DoEvents call a replacement from ServiceOverrides when one is set, and Qt otherwise. The pointer
 * functions and DoEventsExceptInput go straight to Qt.
 */
#include "platform/forms/services.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>

namespace platform {

void Beep() {
    if (const auto& beep = Overrides<ServiceOverrides>().beep) return beep();
    QApplication::beep();
}

void MessageBox(const QString& text, const QString& title, QWidget* owner) {
    if (const auto& messageBox = Overrides<ServiceOverrides>().messageBox)
        return messageBox(text, title);
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, owner);
    box.exec();
}

void SetScreenPointer(MousePointer pointer) {
    // Keep at most one override on Qt's stack, so "default" really restores.
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
    // Default pushes nothing, so an empty stack is what ScreenPointer reads as Default; any
    // override cursor there reads as Hourglass.
    if (pointer == MousePointer::Hourglass) QApplication::setOverrideCursor(Qt::WaitCursor);
}

MousePointer ScreenPointer() {
    return QApplication::overrideCursor() != nullptr ? MousePointer::Hourglass
                                                     : MousePointer::Default;
}

void DoEvents() {
    if (const auto& doEvents = Overrides<ServiceOverrides>().doEvents) return doEvents();
    QCoreApplication::processEvents();
}

void DoEventsExceptInput() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace platform
