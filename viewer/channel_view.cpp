/*
 * Turns a texture's stored pixels into the picture a channel choice shows: the colour, the colour
 * over a checkerboard, or one channel as grey. MakeChannelView() first has ShownPixels() bring the
 * image to the form shown at the given exposure, then returns it as it is or hands
 * MakeOpaqueView() a function that computes one texel. MakeOpaqueView() applies that function row
 * by row into a new RGB32 image.
 */
#include "viewer/channel_view.h"

#include <cstdint>
#include <new>

#include "platform/core/row_runs.h"
#include "platform/picture/shared/large_image.h"
#include "platform/picture/shared/wide_pixels.h"

namespace viewer {
namespace {

// Below a few megabytes of pixels a view is made on the calling thread.
constexpr std::size_t kBytesPerThread = std::size_t(2) << 20;

// The colour ends up at alpha here too, but MakeChannelView() deals with it before asking for a
// single value.
int StoredValue(QRgb pixel, Channel channel) {
    switch (channel) {
        case Channel::kRed:
            return qRed(pixel);
        case Channel::kGreen:
            return qGreen(pixel);
        case Channel::kBlue:
            return qBlue(pixel);
        case Channel::kAlpha:
        case Channel::kColour:
            break;
    }
    return qAlpha(pixel);
}

QRgb Grey(int value) { return qRgb(value, value, value); }

// Straight colour over the checker's grey, rounded as the preview blends.
QRgb OverChecker(QRgb pixel, int x, int y) {
    // Squares alternate both ways: (0, 0) is light, (8, 0) dark and (8, 8) light again.
    const QRgb under =
        ((x / kCheckerSquare + y / kCheckerSquare) % 2) == 0 ? kCheckerLight : kCheckerDark;
    const int alpha = qAlpha(pixel);
    // Adding 127 rounds to nearest: 0 at alpha 128 over 204 gives (0 + 25908 + 127) / 255 = 102.
    // Alpha 0 gives exactly `back`, and 255 exactly `over`.
    const auto mix = [alpha](int over, int back) {
        return (over * alpha + back * (255 - alpha) + 127) / 255;
    };
    return qRgb(mix(qRed(pixel), qRed(under)), mix(qGreen(pixel), qGreen(under)),
                mix(qBlue(pixel), qBlue(under)));
}

// Rows may be worked on by several threads at once, so `texel` must depend on its arguments alone.
// `image` must hold 32-bit pixels, as its rows are read as QRgb.
template <typename Texel>
QImage MakeOpaqueView(const QImage& image, Texel texel) {
    QImage view =
        platform::picture::NewLargeImage(image.width(), image.height(), QImage::Format_RGB32);
    if (view.isNull()) throw std::bad_alloc();
    platform::ForEachRowRun(image.height(), static_cast<std::size_t>(image.sizeInBytes()),
                            kBytesPerThread, [&](int begin, int end) {
                                for (int y = begin; y < end; ++y) {
                                    const auto* from =
                                        reinterpret_cast<const QRgb*>(image.constScanLine(y));
                                    auto* to = reinterpret_cast<QRgb*>(view.scanLine(y));
                                    for (int x = 0; x < image.width(); ++x)
                                        to[x] = texel(from[x], x, y);
                                }
                            });
    return view;
}

}  // namespace

QImage MakeChannelView(const QImage& stored, Channel channel, bool overCheckerboard,
                       int exposureStops) {
    if (stored.isNull()) return stored;
    const QImage image = platform::picture::ShownPixels(stored, exposureStops);
    const bool opaque = !image.hasAlphaChannel();
    if (channel == Channel::kColour) {
        if (!overCheckerboard || opaque) return image;
        return MakeOpaqueView(image,
                              [](QRgb pixel, int x, int y) { return OverChecker(pixel, x, y); });
    }
    // An opaque image's alpha is 255 by definition, so its pixels' fourth byte isn't consulted.
    if (channel == Channel::kAlpha && opaque)
        return MakeOpaqueView(image, [](QRgb, int, int) { return Grey(255); });
    return MakeOpaqueView(
        image, [channel](QRgb pixel, int, int) { return Grey(StoredValue(pixel, channel)); });
}

}  // namespace viewer
