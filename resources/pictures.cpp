#include "resources/pictures.h"

#include <QImageReader>
#include <QPixmap>

namespace resources {
namespace {

// Read as PNG without guessing: guessing loads and asks every image-format
// plugin installed, which costs the window's start far more than the icon.
QImage Png(const char* path) {
    QImageReader reader(QString::fromLatin1(path), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QPixmap PngPixmap(const char* path) { return QPixmap::fromImage(Png(path)); }

// Where link-pointer.png points: the tip of the index finger.
constexpr int kLinkPointerHotX = 11;
constexpr int kLinkPointerHotY = 1;

}  // namespace

QIcon MainWindowIcon() { return QIcon(PngPixmap(":/mosaivo/pictures/mosaivo-16colour.png")); }

QImage AboutPicture() { return Png(":/mosaivo/pictures/about-picture.png"); }

QImage LogoPicture() { return Png(":/mosaivo/pictures/zelvik-logo.png"); }

QCursor LinkPointer() {
    return QCursor(PngPixmap(":/mosaivo/pictures/link-pointer.png"), kLinkPointerHotX,
                   kLinkPointerHotY);
}

QIcon AboutDialogIcon() {
    QIcon icon;
    icon.addPixmap(PngPixmap(":/mosaivo/pictures/about-dialog-icon-16.png"));
    icon.addPixmap(PngPixmap(":/mosaivo/pictures/about-dialog-icon-32.png"));
    return icon;
}

}  // namespace resources
