#include "platform/core/services.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>

namespace platform {
namespace {

ServiceHooks& Hooks() {
    static ServiceHooks hooks;
    return hooks;
}

}  // namespace

void Beep() {
    if (Hooks().beep) {
        Hooks().beep();
        return;
    }
    QApplication::beep();
}

void MessageBox(const QString& text, const QString& title, QWidget* owner) {
    if (Hooks().messageBox) {
        Hooks().messageBox(text, title);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, owner);
    box.exec();
}

void SetScreenPointer(MousePointer pointer) {
    // Keep at most one override on Qt's stack, so "default" really restores.
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
    if (pointer == MousePointer::Hourglass) QApplication::setOverrideCursor(Qt::WaitCursor);
}

MousePointer ScreenPointer() {
    return QApplication::overrideCursor() != nullptr ? MousePointer::Hourglass
                                                     : MousePointer::Default;
}

void DoEvents() {
    if (Hooks().doEvents) {
        Hooks().doEvents();
        return;
    }
    QCoreApplication::processEvents();
}

void DoEventsExceptInput() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

ScopedServiceHooks::ScopedServiceHooks(ServiceHooks hooks) : previous_(Hooks()) {
    if (hooks.beep) Hooks().beep = std::move(hooks.beep);
    if (hooks.messageBox) Hooks().messageBox = std::move(hooks.messageBox);
    if (hooks.doEvents) Hooks().doEvents = std::move(hooks.doEvents);
}

ScopedServiceHooks::~ScopedServiceHooks() { Hooks() = std::move(previous_); }

}  // namespace platform
