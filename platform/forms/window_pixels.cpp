#include "platform/forms/window_pixels.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include "platform/forms/bitblt.h"
#include "platform/forms/device_pixels.h"

namespace platform {

std::optional<WindowPixels> WindowPixelsOf(QWidget& widget, QPainter& painter) {
    const qreal ratio = widget.devicePixelRatio();
    QBackingStore* const store = widget.backingStore();
    QPaintDevice* const device = store ? store->paintDevice() : nullptr;
    // At a fractional ratio the widget's own edges may fall inside device
    // pixels; a painter clips them as the toolkit rounds them.
    if (!device || device != painter.paintEngine()->paintDevice() ||
        device->devType() != QInternal::Image || !IsWholeRatio(ratio))
        return std::nullopt;
    auto& pixels = *static_cast<QImage*>(device);
    // Shared pixels would be copied on the first write, away from the window.
    if (pixels.devicePixelRatio() != ratio || !pixels.isDetached() ||
        (pixels.format() != QImage::Format_RGB32 &&
         pixels.format() != QImage::Format_ARGB32_Premultiplied))
        return std::nullopt;
    // At a whole ratio the widget starts on a whole device pixel of the window.
    return WindowPixels{pixels, widget.mapTo(widget.window(), QPoint(0, 0)) * ratio, ratio};
}

void WindowPixels::copyExposed(const QRegion& region, const QImage& image) const {
    for (const QRect& part : region) {
        const QRect exposed = DevicePixelsOf(part, ratio) & image.rect();
        BitBlt(pixels, origin.x() + exposed.x(), origin.y() + exposed.y(), exposed.width(),
               exposed.height(), image, exposed.x(), exposed.y(), SRCCOPY);
    }
}

}  // namespace platform
