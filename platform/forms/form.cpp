/*
 * Ties a main window to its drawing surface and runs the window's handlers through the event
 * guard. Layout has two triggers: the surface's resize hook, set in the constructor, and
 * changeEvent when the window is minimized. Load runs from the first loadAndShow, ahead of show().
 */
#include "platform/forms/form.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>

#include "platform/forms/event_guard.h"
#include "platform/forms/quick_start_style.h"

namespace platform {

Form::Form(QWidget* parent) : QMainWindow(parent), surface_(new Surface(this)) {
    UseQuickStartStyle();
    setCentralWidget(surface_);
    // Not guarded here, because the surface already wraps its onResize call in Guarded.
    surface_->onResize = [this] { Resize(); };
}

WindowState Form::formWindowState() const {
    const Qt::WindowStates state = QMainWindow::windowState();
    // Qt's states are flags: a maximized window that is then minimized carries both, and counts as
    // Minimized.
    if (state & Qt::WindowMinimized) return WindowState::Minimized;
    if (state & Qt::WindowMaximized) return WindowState::Maximized;
    return WindowState::Normal;
}

void Form::setFormWindowState(WindowState state) {
    switch (state) {
        case WindowState::Minimized:
            QMainWindow::setWindowState(Qt::WindowMinimized);
            break;
        case WindowState::Maximized:
            QMainWindow::setWindowState(Qt::WindowMaximized);
            break;
        case WindowState::Normal:
            QMainWindow::setWindowState(Qt::WindowNoState);
            break;
    }
}

void Form::setMousePointer(MousePointer pointer) {
    if (pointer == MousePointer::Hourglass)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void Form::loadAndShow() {
    if (!loaded_) {
        // Set before Load runs, so a nested loadAndShow from within it cannot start Load again.
        loaded_ = true;
        Guarded(tr("Starting Mosaivo"), [this] { Load(); });
    }
    show();
}

void Form::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Minimizing leaves the client size alone but is a resize of the window.
    if (event->type() == QEvent::WindowStateChange && formWindowState() == WindowState::Minimized)
        Guarded(tr("Laying out the window"), [this] { Resize(); });
}

QAction* Form::addMenuItem(QMenu* menu, const QString& caption, std::function<void()> onClick,
                           const QKeySequence& shortcut) {
    QAction* item = menu->addAction(caption);
    item->setShortcut(shortcut);
    connect(item, &QAction::triggered, this, [caption, onClick = std::move(onClick)] {
        // The guard gets the caption without menu markup: "&Open..." becomes "Open".
        Guarded(QString(caption).remove(u'&').remove(QStringLiteral("...")), onClick);
    });
    return item;
}

void Form::EndProgram() {
    // The result is ignored: the loop is told to exit even if a window refuses to close.
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

}  // namespace platform
