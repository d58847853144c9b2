#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>

// The pictures drawn for this program, compiled in as Qt resources. Each call
// loads afresh; they need a QGuiApplication.
namespace resources {

// The program icon as the 32 x 32, 16-colour picture the main window shows.
QIcon MainWindowIcon();
// The About dialog's picture, 100 x 100.
QImage AboutPicture();
// The maker's logo panel of the About dialog, 183 x 232, clear where the
// dialog writes the contact block and the web address.
QImage LogoPicture();
// The hand-shaped pointer over the web address, hot spot on the fingertip.
QCursor LinkPointer();
// The About dialog's window icon, 16 and 32 px.
QIcon AboutDialogIcon();

}  // namespace resources
