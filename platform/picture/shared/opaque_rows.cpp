#include "platform/picture/shared/opaque_rows.h"

#include <QPainter>
#include <algorithm>
#include <cstddef>
#include <new>

namespace platform::picture {
namespace {

// Columns [first, first + count) of row y, as an image of one row: the
// picture's own pixels where whole bytes make a pixel, else a copy (a
// picture of bits, or of indexed colours, which a bare row would lose).
QImage PartOfRow(const QImage& picture, int y, int first, int count) {
    if (picture.depth() % 8 != 0 || !picture.colorTable().isEmpty())
        return picture.copy(first, y, count, 1);
    return QImage(picture.constScanLine(y) + std::ptrdiff_t{first} * (picture.depth() / 8), count,
                  1, picture.bytesPerLine(), picture.format());
}

}  // namespace

void DrawOver(const QImage& picture, QColor background, QImage& target) {
    target.fill(background);
    QPainter painter(&target);
    painter.drawImage(0, 0, picture);
}

OpaqueRows::OpaqueRows(const QImage& picture, std::optional<QColor> background, int firstColumn,
                       int columns)
    : picture_(picture),
      background_(background),
      firstColumn_(firstColumn),
      columns_(columns),
      shared_(picture.format() == QImage::Format_RGB32) {
    if (shared_) return;
    pixels_.resize(static_cast<std::size_t>(kHeldRows) * static_cast<std::size_t>(picture.width()));
    heldRow_.fill(-1);
}

const std::uint32_t* OpaqueRows::made(int y) {
    ++asks_;
    const auto width = static_cast<std::size_t>(picture_.width());
    const auto slotAt = [&](std::size_t slot) { return pixels_.data() + slot * width; };
    for (std::size_t slot = 0; slot < heldRow_.size(); ++slot)
        if (heldRow_[slot] == y) {
            askedAt_[slot] = asks_;
            return slotAt(slot);
        }
    const auto slot = static_cast<std::size_t>(std::min_element(askedAt_.begin(), askedAt_.end()) -
                                               askedAt_.begin());
    heldRow_[slot] = y;
    askedAt_[slot] = asks_;
    std::uint32_t* const pixels = slotAt(slot) + firstColumn_;
    if (columns_ <= 0) return slotAt(slot);
    const QImage part = PartOfRow(picture_, y, firstColumn_, columns_);
    if (background_) {
        QImage target(reinterpret_cast<uchar*>(pixels), columns_, 1,
                      columns_ * static_cast<qsizetype>(sizeof *pixels), QImage::Format_RGB32);
        DrawOver(part, *background_, target);
    } else {
        const QImage converted = part.convertToFormat(QImage::Format_RGB32);
        if (converted.isNull()) throw std::bad_alloc();
        const auto* from = reinterpret_cast<const std::uint32_t*>(converted.constScanLine(0));
        std::copy_n(from, columns_, pixels);
    }
    return slotAt(slot);
}

}  // namespace platform::picture
