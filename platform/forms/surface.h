#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/forms/shape.h"

class QPainter;

namespace platform {

// A window's client area with automatic redraw: what is drawn stays, as the
// backing image, which the surface paints, then the shape; child controls
// sit above both. The backing image has one pixel per device pixel of the
// screen, so what is drawn on it is shown unscaled at any device pixel ratio;
// the shape and the controls are placed in the window's own units. Tiles that
// cover it are kept as the tile alone and painted straight into the window,
// so the window's pixels are the only copy of them; the backing image's own
// pixels are made only when something asks for them.
class Surface : public QWidget {
    Q_OBJECT
  public:
    explicit Surface(QWidget* parent = nullptr);

    // The client area in device pixels.
    QSize deviceSize() const;
    // As large as deviceSize(), but never larger than the screens together
    // can show: a window a script makes huge is painted with the background
    // colour beyond it instead of taking gigabytes.
    QImage& backingImage();
    // Setting the background picture to the empty picture discards what was
    // drawn: the backing image becomes the plain background colour.
    void clearBackground();
    // Draws what BlitTileGrid draws of `tile` on the backing image, replacing
    // what was there. When the tiles cover it, the surface keeps `tile` (its
    // pixels shared, not copied) instead of a backing image.
    void drawTiles(QImage tile, int tileWidth, int tileHeight, int columns, int rows);
    // Keeps what is drawn as pixels of the backing image's own, no longer as
    // the tiles of another image: that image may go then.
    void keepAsPixels();
    // Shows the backing image as soon as the running handler returns.
    void refresh();

    Shape& shape() { return shape_; }
    const Shape& shape() const { return shape_; }

    // The surface's resize, after the backing image follows the new size;
    // also when the window moves to a screen of another device pixel ratio,
    // which resizes the client area in device pixels.
    std::function<void()> onResize;
    // The pointer moved over the surface or came onto it (over a child that
    // leaves its moves to the surface, such as a picture box, too), at
    // `position` in the surface's own units; and it left the surface, or went
    // onto a child control, which keeps its moves to itself.
    std::function<void(QPointF position)> onMouseMove;
    std::function<void()> onMouseLeave;

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QColor background() const;
    void reportMouseMove(QPointF position);
    void reportMouseLeave();
    // The part of the backing image that holds a drawing, in device pixels.
    QRect drawn() const;
    // Copies the drawing's part of `region` straight into the window's pixels
    // that `painter` paints on; false when they are not a 32-bit image at the
    // surface's whole device pixel ratio, which leaves the copy to a painter.
    bool copyIntoWindowPixels(const QRegion& region, QPainter& painter);
    // Follows the client area, within what the screens can show; keeps what was drawn.
    void fitBackingImage();
    // Lays out again when the window's device pixel ratio is no longer the
    // one the backing image was made for.
    void followDevicePixelRatio();

    // The backing image's size, which its pixels take on when next drawn on,
    // and the device pixel ratio it was fitted at.
    QSize fitted_{1, 1};
    qreal fittedRatio_ = 1;
    QImage backing_;
    // Tiles that stand for the backing image: the top-left `width` × `height`
    // of `tile` repeated over `covered` (the backing image's size when drawn,
    // less what a smaller window cut off since); the background beyond.
    struct Tiles {
        QImage tile;
        int width = 0;
        int height = 0;
        QSize covered;
    };
    std::optional<Tiles> tiles_;
    // All background colour, whatever backing_ holds: a maximised window's
    // image is tens of megabytes, so it is neither made nor filled until a
    // picture is drawn on it. Until then the surface paints the colour.
    // Neither plain nor tiles: backing_ holds what was drawn.
    bool plain_ = true;
    Shape shape_;
};

}  // namespace platform
