#pragma once

#include <QImage>
#include <QWidget>

namespace platform {

// Picture box that sizes itself to its picture and keeps a backing image:
// after refresh() the backing image holds the picture drawn over the box's
// background, so transparent pixels look as they do on screen; only as much
// of it as can be on screen, so a picture with alpha far larger than the
// window is not held twice. In place of
// its picture the box can show a view made from it (zoomed, say). Pictures
// and views are shown at one pixel per device pixel of the screen, so a
// texture keeps its true resolution at any device pixel ratio; the box's
// place and size are in the window's own units.
class PictureBox : public QWidget {
    Q_OBJECT
  public:
    explicit PictureBox(QWidget* parent = nullptr);

    // A null image is the empty picture; the box keeps its size then. The
    // box shows the picture itself again.
    void setPicture(QImage picture);
    const QImage& picture() const { return picture_; }
    // What a picture with alpha is drawn over, here and in the views made
    // from it.
    QColor background() const;

    // Shows `view` (opaque, 32 bits per pixel) in a box of `boxSize` device
    // pixels, the view at its top-left; a view smaller than the box is all of
    // it that can be on screen, and the backing image is then just the view.
    void showView(QImage view, QSize boxSize);
    // Back to the picture itself, the box at the picture's size; at the
    // window's present device pixel ratio, which may have changed.
    void showPicture();

    // The box in device pixels: the picture's or the view box's size, or, for
    // a box given another size, the device pixels it covers.
    QSize deviceSize() const;

    // Makes the backing image: the top-left `visible` device pixels of the
    // box (at most the box), the part of it that can be on screen. An opaque
    // picture or view is shared whole instead, as it costs nothing more.
    void refresh(QSize visible);
    // Opaque 32-bit image (QImage::Format_RGB32): the shown picture or view,
    // or the visible part of the box drawn over its background.
    const QImage& backingImage() const { return backing_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const QImage& shown() const { return view_.isNull() ? picture_ : view_; }
    // Sizes the box to hold `pixels` device pixels.
    void fitTo(QSize pixels);

    QImage picture_;
    QImage view_;
    QImage backing_;
    // What the box was last sized to hold, in device pixels.
    QSize held_;
};

}  // namespace platform
