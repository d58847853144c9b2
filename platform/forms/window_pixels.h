#pragma once

#include <QImage>
#include <QPoint>
#include <optional>

class QPainter;
class QRegion;
class QWidget;

namespace platform {

// The window's own pixels that a widget's paint event paints on, for a widget
// that copies a large opaque image there itself: a painter copies a 4K frame
// a row at a time through the cache, a BitBlt on all the cores past it.
struct WindowPixels {
    QImage& pixels;
    // Where the widget's top-left corner is in them.
    QPoint origin;
    // The widget's device pixels per unit, a whole number.
    qreal ratio;

    // Copies what `region` (in the widget's units) exposes of `image` (32
    // bits a pixel, at the widget's top-left, one pixel per device pixel).
    void copyExposed(const QRegion& region, const QImage& image) const;
};

// The backing store's image when `painter` paints straight on it, at a whole
// device pixel ratio, 32 bits a pixel; nothing when the painter paints
// elsewhere (a grab, a render into another device) or the widget's edges may
// fall inside device pixels, which leaves the drawing to the painter.
std::optional<WindowPixels> WindowPixelsOf(QWidget& widget, QPainter& painter);

}  // namespace platform
