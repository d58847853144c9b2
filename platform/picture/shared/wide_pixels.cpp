#include "platform/picture/shared/wide_pixels.h"

#include <cmath>
#include <new>

#include "platform/core/row_runs.h"
#include "platform/picture/shared/large_image.h"
#include "platform/picture/shared/view_transform.h"

namespace platform::picture {
namespace {

// Below a few megabytes of pixels the transform runs on the calling thread.
constexpr std::size_t kBytesPerRun = std::size_t(2) << 20;

}  // namespace

bool HoldsLinearLight(const QImage& image) {
    return image.format() == QImage::Format_RGBX32FPx4 ||
           image.format() == QImage::Format_RGBA32FPx4;
}

int TravellingPixelBytes(QImage::Format format) {
    return format == QImage::Format_RGBX32FPx4 || format == QImage::Format_RGBA32FPx4 ? 16 : 4;
}

QImage ShownPixels(const QImage& image, int exposureStops) {
    if (!HoldsLinearLight(image)) return image;
    const bool alpha = image.hasAlphaChannel();
    QImage shown = NewLargeImage(image.width(), image.height(),
                                 alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (shown.isNull()) throw std::bad_alloc();
    // A power of two: at 0 stops every value is the stored one exactly.
    const float gain = std::ldexp(1.0f, exposureStops);
    ForEachRowRun(image.height(), static_cast<std::size_t>(image.sizeInBytes()), kBytesPerRun,
                  [&](int begin, int end) {
                      for (int y = begin; y < end; ++y) {
                          const auto* from = reinterpret_cast<const float*>(image.constScanLine(y));
                          auto* to = reinterpret_cast<QRgb*>(shown.scanLine(y));
                          for (int x = 0; x < image.width(); ++x, from += 4)
                              to[x] = qRgba(
                                  LinearToSrgb(from[0] * gain), LinearToSrgb(from[1] * gain),
                                  LinearToSrgb(from[2] * gain), alpha ? UnitToByte(from[3]) : 255);
                      }
                  });
    return shown;
}

}  // namespace platform::picture
