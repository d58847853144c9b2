#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>
#include <cstdint>

namespace about {

// A colour written in the forms notation &H00BBGGRR&.
QColor FromBgr(std::uint32_t bgr);

// A label that reports a click: the left button pressed and released over it.
class LinkLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;

  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool pressed_ = false;
};

// The outline of a square, drawn inside its bounds; it lets the mouse through.
class SquareOutline : public QWidget {
    Q_OBJECT
  public:
    SquareOutline(QColor colour, int lineWidth, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor colour_;
    int lineWidth_;
};

}  // namespace about
