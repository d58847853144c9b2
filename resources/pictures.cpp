#include "resources/pictures.h"

#include <QPixmap>
#include <QString>
#include <array>

namespace resources {
namespace {

constexpr std::array<int, 7> kProgramIconSizes = {16, 24, 32, 48, 64, 128, 256};

// Where link-pointer.png points: the tip of the index finger.
constexpr int kLinkPointerHotX = 11;
constexpr int kLinkPointerHotY = 1;

}  // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : kProgramIconSizes)
        icon.addFile(QString(":/mosaivo/icons/hicolor/%1x%1/apps/mosaivo.png").arg(size),
                     QSize(size, size));
    return icon;
}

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
