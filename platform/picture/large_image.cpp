#include "platform/picture/large_image.h"

#include <sys/mman.h>

#include <algorithm>
#include <memory>
#include <new>
#include <system_error>

#include "platform/core/row_runs.h"

namespace platform {
namespace {

void FreeImageBuffer(void* buffer) { delete static_cast<LargeBuffer*>(buffer); }

}  // namespace

QImage NewLargeImage(int width, int height, QImage::Format format) {
    if (width <= 0 || height <= 0) return QImage();
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    // Small images gain nothing from a mapping of their own.
    if (static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height) <
        kMapSeparatelyFrom)
        return QImage(width, height, format);
    std::unique_ptr<LargeBuffer> pixels;
    try {
        pixels = std::make_unique<LargeBuffer>(static_cast<std::size_t>(bytesPerLine) *
                                               static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return QImage();
    }
    QImage image(reinterpret_cast<uchar*>(pixels->data()), width, height, bytesPerLine, format,
                 FreeImageBuffer, pixels.get());
    // The image owns the buffer from here on; a refused image leaves it to us.
    if (!image.isNull()) pixels.release();
    return image;
}

std::jthread PrefaultInBackground(QImage& image) {
    const auto size = static_cast<std::size_t>(image.sizeInBytes());
    if (size < kMapSeparatelyFrom) return {};
    char* const start = reinterpret_cast<char*>(image.bits());
    try {
        return std::jthread([start, size](std::stop_token stop) {
            // A step at a time, so the faults stay just ahead of the writer.
            for (std::size_t done = 0; done < size && !stop.stop_requested();
                 done += kHugePageBytes) {
                const std::size_t step = std::min(kHugePageBytes, size - done);
                // Kernels before 5.14 refuse this; the writer then takes the faults.
                if (madvise(start + done, step, MADV_POPULATE_WRITE) != 0) return;
            }
        });
    } catch (const std::system_error&) {
        return {};
    }
}

void FillOnAllCores(QImage& image, QRgb colour) {
    uchar* const bits = image.bits();
    const auto stride = static_cast<std::size_t>(image.bytesPerLine());
    const int width = image.width();
    ForEachRowRun(image.height(), stride * static_cast<std::size_t>(image.height()), kHugePageBytes,
                  [&](int begin, int end) {
                      for (int row = begin; row < end; ++row)
                          std::fill_n(reinterpret_cast<QRgb*>(bits + stride * std::size_t(row)),
                                      width, colour);
                  });
}

}  // namespace platform
