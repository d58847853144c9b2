#include "platform/forms/picture_box.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <cstddef>
#include <optional>

#include "platform/core/row_runs.h"
#include "platform/forms/device_pixels.h"
#include "platform/forms/window_pixels.h"
#include "platform/picture/shared/opaque_rows.h"

namespace platform {
namespace {

bool IsOpaque32Bit(const QImage& image) { return image.format() == QImage::Format_RGB32; }

// Below a few megabytes of pixels a picture is drawn on the calling thread.
constexpr std::size_t kBytesPerRun = std::size_t(2) << 20;

// `picture` drawn over `background` at the top-left of `target` (RGB32),
// clipped to it. A picture of 32 bits a pixel that covers the target is
// drawn in runs of rows on every core, each by a painter of its own, from
// the part of the picture the target holds.
void DrawOverBackground(const QImage& picture, QColor background, QImage& target) {
    if (target.isNull()) return;
    if (picture.depth() != 32 || picture.width() < target.width() ||
        picture.height() < target.height()) {
        picture::DrawOver(picture, background, target);
        return;
    }
    uchar* const to = target.bits();
    const uchar* const from = picture.constBits();
    const qsizetype toStride = target.bytesPerLine(), fromStride = picture.bytesPerLine();
    ForEachRowRun(target.height(), static_cast<std::size_t>(target.sizeInBytes()), kBytesPerRun,
                  [&](int begin, int end) {
                      QImage rows(to + begin * toStride, target.width(), end - begin, toStride,
                                  target.format());
                      picture::DrawOver(QImage(from + begin * fromStride, target.width(),
                                               end - begin, fromStride, picture.format()),
                                        background, rows);
                  });
}

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

QColor PictureBox::background() const { return palette().color(backgroundRole()); }

void PictureBox::setPicture(QImage picture) {
    picture_ = std::move(picture);
    view_ = QImage();
    if (!picture_.isNull()) fitTo(picture_.size());
    update();
}

void PictureBox::showView(QImage view, QSize boxSize) {
    view_ = std::move(view);
    fitTo(boxSize);
    update();
}

void PictureBox::showPicture() {
    view_ = QImage();
    if (!picture_.isNull()) fitTo(picture_.size());
    update();
}

void PictureBox::fitTo(QSize pixels) {
    const qreal ratio = devicePixelRatio();
    held_ = pixels;
    resize(UnitsHolding(pixels, ratio));
    // Where the box's units hold more than the pixels, what lies beneath (the
    // frame, the tiles) shows beside them.
    setAttribute(Qt::WA_OpaquePaintEvent, ExactlyFillsUnits(pixels, ratio));
}

QSize PictureBox::deviceSize() const {
    const qreal ratio = devicePixelRatio();
    return size() == UnitsHolding(held_, ratio) ? held_ : DevicePixelsCovering(size(), ratio);
}

void PictureBox::refresh(QSize visible) {
    const QImage& image = shown();
    const QSize pixels = deviceSize();
    if (!image.isNull() && IsOpaque32Bit(image) && (image.size() == pixels || !view_.isNull())) {
        // An opaque picture that fills the box looks exactly like itself over
        // the background: the backing image shares its pixels (implicitly),
        // so an 8192 × 8192 texture is held once, not twice.
        backing_ = image;
    } else {
        // The same size as before is the common case (a window-sized part of
        // one large level after another): its pages are reused, not faulted
        // in afresh.
        const QSize size = visible.boundedTo(pixels);
        if (backing_.size() != size || !backing_.isDetached())
            backing_ = QImage(size, QImage::Format_RGB32);
        if (image.isNull())
            backing_.fill(background());
        else
            DrawOverBackground(image, background(), backing_);
    }
    // Painted with the window's next present, like the surface around it.
    update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatio();
    QPainter painter(this);
    const QImage& image = shown();
    // An opaque picture of the window's own format is copied into the
    // window's pixels as it is, on all the cores; the painter draws the rest.
    const std::optional<WindowPixels> window =
        IsOpaque32Bit(image) ? WindowPixelsOf(*this, painter) : std::nullopt;
    if (window) window->copyExposed(event->region(), image);
    // Pixel for pixel, unscaled.
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    // The background only where the picture leaves it to show: under a
    // picture with alpha, and beside one smaller than the box.
    QRegion bare(QRect(QPoint(0, 0), deviceSize()));
    if (!image.isNull() && !image.hasAlphaChannel()) bare -= image.rect();
    for (const QRect& part : bare) painter.fillRect(part, background());
    if (!image.isNull() && !window) painter.drawImage(0, 0, image);
}

}  // namespace platform
