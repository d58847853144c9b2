/*
 * Turns packed colour numbers into Qt colours and gives the dialog a clickable label and a square
 * frame that only paints.
 */
#include "about/about_widgets.h"

#include <QMouseEvent>
#include <QPainter>

namespace about {

// Red sits in the lowest byte and the top byte is ignored: 0x0080FFFF gives red 255, green 255,
// blue 128.
QColor FromBgr(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The position and rect() are both in the label's own coordinates, so dragging off the label
    // before letting go cancels the click.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click) emit clicked();
}

SquareOutline::SquareOutline(QColor colour, int lineWidth, QWidget* parent)
    : QWidget(parent), colour_(colour), lineWidth_(lineWidth) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SquareOutline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int line = lineWidth_;
    painter.fillRect(0, 0, w, line, colour_);
    painter.fillRect(0, h - line, w, line, colour_);
    painter.fillRect(0, line, line, h - 2 * line, colour_);
    painter.fillRect(w - line, line, line, h - 2 * line, colour_);
}

}  // namespace about
