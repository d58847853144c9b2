#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "platform/forms/shape.h"

namespace platform {

// A window's client area with automatic redraw: all drawing goes to the
// backing image, which the surface paints, then the shape; child controls
// sit above both.
class Surface : public QWidget {
    Q_OBJECT
  public:
    explicit Surface(QWidget* parent = nullptr);

    QImage& backingImage() { return backing_; }
    const QImage& backingImage() const { return backing_; }
    // Setting the background picture to the empty picture discards what was
    // drawn: the backing image becomes the plain background colour.
    void clearBackground();
    // Shows the backing image as soon as the running handler returns.
    void refresh();

    Shape& shape() { return shape_; }
    const Shape& shape() const { return shape_; }
    void updateShape() { update(); }

    // The surface's resize, after the backing image follows the new size.
    std::function<void()> onResize;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QColor background() const;

    QImage backing_;
    Shape shape_;
};

}  // namespace platform
