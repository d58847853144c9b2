#include "platform/forms/picture_box.h"

#include <QPainter>

#include "platform/forms/device_pixels.h"

namespace platform {
namespace {

bool IsOpaque32Bit(const QImage& image) { return image.format() == QImage::Format_RGB32; }

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

QColor PictureBox::background() const { return palette().color(backgroundRole()); }

void PictureBox::setPicture(QImage picture) {
    picture_ = std::move(picture);
    view_ = QImage();
    if (!picture_.isNull()) fitTo(picture_.size());
    update();
}

QImage PictureBox::opaquePicture() const {
    if (picture_.isNull() || IsOpaque32Bit(picture_)) return picture_;
    QImage opaque(picture_.size(), QImage::Format_RGB32);
    opaque.fill(background());
    QPainter painter(&opaque);
    painter.drawImage(0, 0, picture_);
    return opaque;
}

void PictureBox::showView(QImage view, QSize boxSize) {
    view_ = std::move(view);
    fitTo(boxSize);
    update();
}

void PictureBox::showPicture() {
    view_ = QImage();
    if (!picture_.isNull()) fitTo(picture_.size());
    update();
}

void PictureBox::fitTo(QSize pixels) {
    const qreal ratio = devicePixelRatio();
    held_ = pixels;
    resize(UnitsHolding(pixels, ratio));
    // Where the box's units hold more than the pixels, what lies beneath (the
    // frame, the tiles) shows beside them.
    setAttribute(Qt::WA_OpaquePaintEvent, ExactlyFillsUnits(pixels, ratio));
}

QSize PictureBox::deviceSize() const {
    const qreal ratio = devicePixelRatio();
    return size() == UnitsHolding(held_, ratio) ? held_ : DevicePixelsCovering(size(), ratio);
}

void PictureBox::refresh() {
    const QImage& image = shown();
    const QSize pixels = deviceSize();
    if (!image.isNull() && IsOpaque32Bit(image) && (image.size() == pixels || !view_.isNull())) {
        // An opaque picture that fills the box looks exactly like itself over
        // the background: the backing image shares its pixels (implicitly),
        // so an 8192 × 8192 texture is held once, not twice.
        backing_ = image;
    } else {
        if (backing_.size() != pixels || !backing_.isDetached())
            backing_ = QImage(pixels, QImage::Format_RGB32);
        backing_.fill(background());
        if (!image.isNull()) {
            QPainter painter(&backing_);
            painter.drawImage(0, 0, image);
        }
    }
    // Painted with the window's next present, like the surface around it.
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatio();
    QPainter painter(this);
    // Pixel for pixel, unscaled.
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.fillRect(QRect(QPoint(0, 0), deviceSize()), background());
    if (!shown().isNull()) painter.drawImage(0, 0, shown());
}

}  // namespace platform
