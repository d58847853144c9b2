#include "resources/pictures.h"

#include <QPixmap>

namespace resources {
namespace {

// Where link-pointer.png points: the tip of the index finger.
constexpr int kLinkPointerHotX = 11;
constexpr int kLinkPointerHotY = 1;

}  // namespace

QIcon MainWindowIcon() { return QIcon(":/mosaivo/pictures/mosaivo-16colour.png"); }

QImage AboutPicture() { return QImage(":/mosaivo/pictures/about-picture.png"); }

QImage LogoPicture() { return QImage(":/mosaivo/pictures/zelvik-logo.png"); }

QCursor LinkPointer() {
    return QCursor(QPixmap(":/mosaivo/pictures/link-pointer.png"), kLinkPointerHotX,
                   kLinkPointerHotY);
}

QIcon AboutDialogIcon() {
    QIcon icon;
    icon.addFile(":/mosaivo/pictures/about-dialog-icon-16.png", QSize(16, 16));
    icon.addFile(":/mosaivo/pictures/about-dialog-icon-32.png", QSize(32, 32));
    return icon;
}

}  // namespace resources
