#pragma once

#include <QImage>
#include <QWidget>

namespace platform {

// Picture box that sizes itself to its picture and keeps a backing image:
// after refresh() the backing image holds the picture drawn over the box's
// background, so transparent pixels look as they do on screen.
class PictureBox : public QWidget {
    Q_OBJECT
  public:
    explicit PictureBox(QWidget* parent = nullptr);

    // A null image is the empty picture; the box keeps its size then.
    void setPicture(QImage picture);
    const QImage& picture() const { return picture_; }
    void refresh();
    // Opaque 32-bit image of the box's size (QImage::Format_RGB32).
    const QImage& backingImage() const { return backing_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage picture_;
    QImage backing_;
};

}  // namespace platform
