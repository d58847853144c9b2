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
    if (backing_.size() != size()) backing_ = QImage(size(), QImage::Format_RGB32);
    backing_.fill(palette().color(backgroundRole()));
    if (!picture_.isNull()) {
        QPainter painter(&backing_);
        painter.drawImage(0, 0, picture_);
    }
    repaint();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(backgroundRole()));
    if (!picture_.isNull()) painter.drawImage(0, 0, picture_);
}

}  // namespace platform
