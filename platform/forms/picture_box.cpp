#include "platform/forms/picture_box.h"

#include <QPainter>

namespace platform {
namespace {

bool IsOpaque32Bit(const QImage& image) { return image.format() == QImage::Format_RGB32; }

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

QColor PictureBox::background() const { return palette().color(backgroundRole()); }

void PictureBox::setPicture(QImage picture) {
    picture_ = std::move(picture);
    view_ = QImage();
    if (!picture_.isNull()) resize(picture_.size());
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
    resize(boxSize);
    update();
}

void PictureBox::showPicture() {
    if (view_.isNull()) return;
    view_ = QImage();
    if (!picture_.isNull()) resize(picture_.size());
    update();
}

void PictureBox::refresh() {
    const QImage& image = shown();
    if (!image.isNull() && IsOpaque32Bit(image) && (image.size() == size() || !view_.isNull())) {
        // An opaque picture that fills the box looks exactly like itself over
        // the background: the backing image shares its pixels (implicitly),
        // so an 8192 × 8192 texture is held once, not twice.
        backing_ = image;
    } else {
        if (backing_.size() != size() || !backing_.isDetached())
            backing_ = QImage(size(), QImage::Format_RGB32);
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
    QPainter painter(this);
    painter.fillRect(rect(), background());
    if (!shown().isNull()) painter.drawImage(0, 0, shown());
}

}  // namespace platform
