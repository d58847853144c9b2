#include "platform/picture/shared/wide_pixels.h"

#include <QRgba64>
#include <array>
#include <cmath>
#include <new>

#include "platform/core/row_runs.h"
#include "platform/picture/shared/large_image.h"
#include "platform/picture/shared/view_transform.h"

namespace platform::picture {
namespace {

// Below a few megabytes of pixels the transform runs on the calling thread.
constexpr std::size_t kBytesPerRun = std::size_t(2) << 20;

// A 16-bit value's nearest byte: v × 255 / 65535 rounded.
int SixteenToByte(int value) { return (value * 255 + 32767) / 65535; }

// A same-sized image of 8-bit pixels, opaque or with straight alpha as
// `image` is, each pixel from its own by `shown(storedPixel)`.
template <typename Stored, typename Shown>
QImage MappedPixels(const QImage& image, Shown shown) {
    QImage mapped =
        NewLargeImage(image.width(), image.height(),
                      image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (mapped.isNull()) throw std::bad_alloc();
    ForEachRowRun(image.height(), static_cast<std::size_t>(image.sizeInBytes()), kBytesPerRun,
                  [&](int begin, int end) {
                      for (int y = begin; y < end; ++y) {
                          const auto* from =
                              reinterpret_cast<const Stored*>(image.constScanLine(y));
                          auto* to = reinterpret_cast<QRgb*>(mapped.scanLine(y));
                          for (int x = 0; x < image.width(); ++x) to[x] = shown(from[x]);
                      }
                  });
    return mapped;
}

using FloatPixel = std::array<float, 4>;

}  // namespace

bool HoldsLinearLight(const QImage& image) {
    return image.format() == QImage::Format_RGBX32FPx4 ||
           image.format() == QImage::Format_RGBA32FPx4;
}

bool HoldsSixteenBits(const QImage& image) {
    return image.format() == QImage::Format_RGBX64 || image.format() == QImage::Format_RGBA64;
}

int TravellingPixelBytes(QImage::Format format) {
    switch (format) {
        case QImage::Format_RGBX32FPx4:
        case QImage::Format_RGBA32FPx4:
            return 16;
        case QImage::Format_RGBX64:
        case QImage::Format_RGBA64:
            return 8;
        default:
            return 4;
    }
}

QImage ShownPixels(const QImage& image, int exposureStops) {
    const bool alpha = image.hasAlphaChannel();
    if (HoldsSixteenBits(image))
        return MappedPixels<QRgba64>(image, [alpha](QRgba64 stored) {
            return qRgba(SixteenToByte(stored.red()), SixteenToByte(stored.green()),
                         SixteenToByte(stored.blue()), alpha ? SixteenToByte(stored.alpha()) : 255);
        });
    if (!HoldsLinearLight(image)) return image;
    // A power of two: at 0 stops every value is the stored one exactly.
    const float gain = std::ldexp(1.0f, exposureStops);
    return MappedPixels<FloatPixel>(image, [alpha, gain](const FloatPixel& stored) {
        return qRgba(LinearToSrgb(stored[0] * gain), LinearToSrgb(stored[1] * gain),
                     LinearToSrgb(stored[2] * gain), alpha ? UnitToByte(stored[3]) : 255);
    });
}

}  // namespace platform::picture
