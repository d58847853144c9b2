#include "platform/forms/surface.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "platform/core/worker_pool.h"
#include "platform/forms/bitblt.h"
#include "platform/forms/device_pixels.h"
#include "platform/forms/event_guard.h"
#include "platform/forms/window_pixels.h"
#include "platform/picture/shared/large_image.h"

namespace platform {
namespace {

// The bounding box of every screen, full size (a full-screen window covers
// the panels too), in device pixels at the largest ratio among them.
QSize ScreensDeviceSize() {
    QRect all;
    qreal ratio = 1;
    for (const QScreen* screen : QGuiApplication::screens()) {
        all |= screen->geometry();
        ratio = std::max(ratio, screen->devicePixelRatio());
    }
    return DevicePixelsCovering(all.size(), ratio);
}

}  // namespace

Surface::Surface(QWidget* parent) : QWidget(parent) {
    // The backing image covers every pixel; Qt need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button pressed are reported too.
    setMouseTracking(true);
    // The pool that fills and tiles the backing image starts with the window,
    // not at the first picture: started then, while the decoding helpers come
    // and go, it left the program file busy for a moment after the program
    // ended (one helper thread on two cores, well under a millisecond).
    WorkerPool::Shared();
    // A new screen may make room for more of a large window.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &Surface::fitBackingImage);
}

QColor Surface::background() const { return palette().color(QPalette::Window); }

QSize Surface::deviceSize() const { return DevicePixelsCovering(size(), devicePixelRatio()); }

QImage& Surface::backingImage() {
    const std::optional<Tiles> tiles = std::exchange(tiles_, std::nullopt);
    if (backing_.size() != fitted_) {
        // Page faults in 2 MiB steps, on all the cores: a 4K image is quickly made.
        backing_ = picture::NewLargeImage(fitted_.width(), fitted_.height(), QImage::Format_RGB32);
        plain_ = true;
    }
    if (plain_ || tiles) {
        picture::FillOnAllCores(backing_, background().rgb());
        plain_ = false;
    }
    if (tiles)
        BlitTileGridPart(backing_, {0, 0}, tiles->tile, tiles->width, tiles->height,
                         QRect({0, 0}, tiles->covered));
    return backing_;
}

void Surface::clearBackground() {
    tiles_.reset();
    plain_ = true;
}

void Surface::drawTiles(QImage tile, int tileWidth, int tileHeight, int columns, int rows) {
    if (!TileGridFills(fitted_, tile, tileWidth, tileHeight, columns, rows)) {
        BlitTileGrid(backingImage(), tile, tileWidth, tileHeight, columns, rows);
        return;
    }
    // The tiles are all there is to the drawing: no pixels of its own.
    backing_ = QImage();
    plain_ = false;
    tiles_ = Tiles{std::move(tile), tileWidth, tileHeight, fitted_};
}

void Surface::keepAsPixels() {
    if (tiles_) backingImage();
}

// Marks the whole surface for the next paint rather than painting now: the
// handler that refreshes goes on to move the frame and the preview, and the
// window is presented once with all of it as soon as the handler returns,
// instead of a full 4K copy for each change.
void Surface::refresh() { update(); }

QRect Surface::drawn() const {
    if (plain_) return {};
    return tiles_ ? QRect({0, 0}, tiles_->covered) : backing_.rect();
}

bool Surface::copyIntoWindowPixels(const QRegion& region, QPainter& painter) {
    const std::optional<WindowPixels> window = WindowPixelsOf(*this, painter);
    if (!window) return false;
    if (!tiles_) {
        window->copyExposed(region, backing_);
        return true;
    }
    for (const QRect& part : region) {
        const QRect exposed = DevicePixelsOf(part, window->ratio) & drawn();
        BlitTileGridPart(window->pixels, window->origin + exposed.topLeft(), tiles_->tile,
                         tiles_->width, tiles_->height, exposed);
    }
    return true;
}

void Surface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Only the exposed part: a plain copy of the drawing's pixels. A painter
    // copies a 4K frame a row at a time through the cache; straight into the
    // window's pixels it goes out on all the cores, past the cache.
    const bool copied = !plain_ && copyIntoWindowPixels(event->region(), painter);
    // Tiles the window's pixels can't take straight are drawn on the backing
    // image once, which the painter then copies.
    if (!copied && tiles_) backingImage();
    const qreal ratio = devicePixelRatio();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The backing image is drawn pixel for pixel, unscaled.
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    const QRect exposed = DevicePixelsOf(event->rect(), ratio);
    if (plain_) {
        painter.fillRect(exposed, background());
    } else {
        const QRect shown = exposed & drawn();
        if (!copied) painter.drawImage(shown.topLeft(), backing_, shown);
        // Beyond the drawing, on one side or two.
        for (const QRect& beyond : QRegion(exposed).subtracted(shown))
            painter.fillRect(beyond, background());
    }
    if (shape_.visible) {
        // The shape is placed in the window's units, as the toolkit scales them.
        painter.resetTransform();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QPen pen(shape_.color.isValid() ? shape_.color : palette().color(QPalette::WindowText));
        pen.setWidth(shape_.lineWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The outline runs through the outermost pixels of the shape's rectangle.
        painter.drawRect(QRectF(shape_.left, shape_.top, shape_.width - 1, shape_.height - 1));
    }
}

void Surface::fitBackingImage() {
    fittedRatio_ = devicePixelRatio();
    const QSize fitted = deviceSize().boundedTo(ScreensDeviceSize());
    if (fitted.isEmpty() || fitted == fitted_) return;
    fitted_ = fitted;
    if (tiles_) {
        // Tiles reach as far as they were drawn; the rest is background.
        tiles_->covered = tiles_->covered.boundedTo(fitted);
    } else if (plain_) {
        // Nothing drawn to keep: the pixels are made when first drawn on.
        backing_ = QImage();
    } else {
        // Keep what was drawn; new parts get the background colour.
        QImage grown =
            picture::NewLargeImage(fitted.width(), fitted.height(), QImage::Format_RGB32);
        picture::FillOnAllCores(grown, background().rgb());
        QPainter painter(&grown);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, backing_);
        painter.end();
        backing_ = std::move(grown);
    }
}

void Surface::followDevicePixelRatio() {
    if (devicePixelRatio() == fittedRatio_) return;
    fitBackingImage();
    if (onResize) Guarded(tr("Laying out the window"), onResize);
}

bool Surface::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        // The window moved to another screen.
        case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        // Its screen's own scale changed (Qt 6.4 reports only the move).
        case QEvent::DevicePixelRatioChange:
#endif
            followDevicePixelRatio();
            break;
        case QEvent::MouseMove:
            reportMouseMove(static_cast<QMouseEvent*>(event)->position());
            break;
        // Also back from a menu or a child control with no move yet: where
        // the pointer is counts at once.
        case QEvent::Enter:
            reportMouseMove(static_cast<QEnterEvent*>(event)->position());
            break;
        case QEvent::Leave:
            reportMouseLeave();
            break;
        case QEvent::ChildAdded:
            // Entering a child is no Leave of the surface: the child says so.
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
                child->installEventFilter(this);
            break;
        default:
            break;
    }
    return handled;
}

bool Surface::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter) reportMouseLeave();
    return QWidget::eventFilter(watched, event);
}

void Surface::reportMouseMove(QPointF position) {
    if (onMouseMove)
        Guarded(tr("Following the pointer"), [this, position] { onMouseMove(position); });
}

void Surface::reportMouseLeave() {
    if (onMouseLeave) Guarded(tr("Following the pointer"), onMouseLeave);
}

void Surface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitBackingImage();
    if (onResize) Guarded(tr("Laying out the window"), onResize);
}

}  // namespace platform
