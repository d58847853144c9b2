#include "platform/forms/picture_box.h"

#include <QPainter>

namespace platform {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void PictureBox::setPicture(QImage picture) {
    picture_ = std::move(picture);
    if (!picture_.isNull()) resize(picture_.size());
    update();
}

void PictureBox::refresh() {
    if (!picture_.isNull() && picture_.format() == QImage::Format_RGB32 &&
        picture_.size() == size()) {
        // An opaque picture that fills the box looks exactly like itself over
        // the background: the backing image shares its pixels (implicitly),
        // so an 8192 × 8192 texture is held once, not twice.
        backing_ = picture_;
    } else {
        if (backing_.size() != size() || !backing_.isDetached())
            backing_ = QImage(size(), QImage::Format_RGB32);
        backing_.fill(palette().color(backgroundRole()));
        if (!picture_.isNull()) {
            QPainter painter(&backing_);
            painter.drawImage(0, 0, picture_);
        }
    }
    // Painted with the window's next present, like the surface around it.
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(backgroundRole()));
    if (!picture_.isNull()) painter.drawImage(0, 0, picture_);
}

}  // namespace platform
