#pragma once

#include <QImage>
#include <QWidget>

namespace platform {

// Picture box that sizes itself to its picture and keeps a backing image:
// after refresh() the backing image holds the picture drawn over the box's
// background, so transparent pixels look as they do on screen. In place of
// its picture the box can show a view made from it (zoomed, say).
class PictureBox : public QWidget {
    Q_OBJECT
  public:
    explicit PictureBox(QWidget* parent = nullptr);

    // A null image is the empty picture; the box keeps its size then. The
    // box shows the picture itself again.
    void setPicture(QImage picture);
    const QImage& picture() const { return picture_; }
    // The picture drawn over the box's background at its own size (the
    // picture itself when it is opaque): what a view is made from.
    QImage opaquePicture() const;

    // Shows `view` (opaque, 32 bits per pixel) in a box of `boxSize`, the view
    // at its top-left; a view smaller than the box is all of it that can be
    // on screen, and the backing image is then just the view.
    void showView(QImage view, QSize boxSize);
    // Back to the picture itself, the box at the picture's size.
    void showPicture();

    void refresh();
    // Opaque 32-bit image (QImage::Format_RGB32) of the box's size, or the
    // shown view.
    const QImage& backingImage() const { return backing_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const QImage& shown() const { return view_.isNull() ? picture_ : view_; }
    QColor background() const;

    QImage picture_;
    QImage view_;
    QImage backing_;
};

}  // namespace platform
