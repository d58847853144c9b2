#pragma once

#include <QColor>
#include <QImage>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::picture {

// `picture` drawn over `background` at the top-left of `target` (opaque, 32
// bits a pixel), clipped to it: the target filled with the background, the
// picture painted over it. A painter draws each pixel on its own, so drawing
// any part of a picture gives that part of drawing all of it.
void DrawOver(const QImage& picture, QColor background, QImage& target);

// The rows of a picture as opaque 32-bit pixels (QImage::Format_RGB32), for
// code that reads a picture row by row: an RGB32 picture's own rows; any
// other picture's rows made as they are asked for, into a few rows of the
// reader's own, so that no opaque copy of the whole picture is made beside
// it. With a background, a picture is drawn over it (DrawOver, as the preview
// shows it); without one, converted as QImage::convertToFormat converts it.
// One reader per thread.
class OpaqueRows {
  public:
    // Only the columns [firstColumn, firstColumn + columns) of the rows are
    // made; the others hold nothing meaningful.
    OpaqueRows(const QImage& picture, std::optional<QColor> background, int firstColumn,
               int columns);
    OpaqueRows(const QImage& picture, std::optional<QColor> background)
        : OpaqueRows(picture, background, 0, picture.width()) {}

    // Row y, indexed by column as the picture is. The last kHeldRows
    // different rows asked for stay valid together.
    const std::uint32_t* row(int y) {
        if (shared_) return reinterpret_cast<const std::uint32_t*>(picture_.constScanLine(y));
        return made(y);
    }

    static constexpr int kHeldRows = 3;

  private:
    const std::uint32_t* made(int y);

    const QImage& picture_;
    const std::optional<QColor> background_;
    const int firstColumn_;
    const int columns_;
    const bool shared_;
    // kHeldRows rows of the picture's width, which row each holds (-1:
    // none) and when it was last asked for.
    std::vector<std::uint32_t> pixels_;
    std::array<int, kHeldRows> heldRow_{};
    std::array<std::uint64_t, kHeldRows> askedAt_{};
    std::uint64_t asks_ = 0;
};

}  // namespace platform::picture
