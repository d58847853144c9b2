#include "platform/picture/codecs/gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "platform/picture/codecs/little_endian.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/large_image.h"
#include "platform/picture/shared/picture_limits.h"

namespace platform::picture {
namespace {

constexpr std::size_t kScreenFlagsAt = 10;
constexpr int kGraphicControlBytes = 4;
// Qt's reader gives an index past the palette as transparent white.
constexpr QRgb kPastThePalette = 0x00FFFFFF;

// The file's bytes as giflib reads them, from memory (the decoder helper may
// open nothing). When the first frame's data is cut short, its last data
// block is shortened to what the file holds and a block terminator follows,
// so giflib decodes every pixel that arrived and then ends the frame.
class MemoryInput {
  public:
    explicit MemoryInput(std::string_view bytes) : bytes_(bytes) {}

    int read(GifByteType* to, int wanted) {
        int count = 0;
        for (; count < wanted && at_ < bytes_.size() + (terminated_ ? 1 : 0); ++count, ++at_)
            to[count] = at_ == shortenedAt_   ? shortenedLength_
                        : at_ < bytes_.size() ? static_cast<GifByteType>(bytes_[at_])
                                              : 0;
        return count;
    }

    // Called where the frame's data blocks start; true when they were cut.
    bool closeCutDataBlocks() {
        for (std::size_t block = at_; block < bytes_.size();) {
            const std::size_t length = static_cast<GifByteType>(bytes_[block]);
            if (length == 0) return false;
            if (length >= bytes_.size() - block) {
                shortenedAt_ = block;
                shortenedLength_ = static_cast<GifByteType>(bytes_.size() - block - 1);
                break;
            }
            block += 1 + length;
        }
        terminated_ = true;
        return true;
    }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    std::size_t shortenedAt_ = std::string_view::npos;
    GifByteType shortenedLength_ = 0;
    bool terminated_ = false;
};

int ReadFromMemory(GifFileType* gif, GifByteType* to, int wanted) {
    return static_cast<MemoryInput*>(gif->UserData)->read(to, wanted);
}

struct CloseGif {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifFile = std::unique_ptr<GifFileType, CloseGif>;

[[noreturn]] void ThrowGifError(int error) {
    switch (error) {
        case D_GIF_ERR_NOT_ENOUGH_MEM:
            throw std::bad_alloc();
        case D_GIF_ERR_WRONG_RECORD:
            ThrowDamaged("a GIF record of unknown type");
        case D_GIF_ERR_IMAGE_DEFECT:
        case D_GIF_ERR_DATA_TOO_BIG:
        case D_GIF_ERR_EOF_TOO_SOON:
            ThrowDamaged("GIF picture data it cannot read");
        default:
            ThrowDamaged("cut short");
    }
}

void Check(GifFileType* gif, int result) {
    if (result == GIF_ERROR) ThrowGifError(gif->Error);
}

// The transparent index the last graphic control block before the first frame
// names, if any.
std::optional<int> TransparentIndex(GifFileType* gif, std::optional<int> before) {
    int code = 0;
    GifByteType* block = nullptr;
    Check(gif, DGifGetExtension(gif, &code, &block));
    std::optional<int> transparent = before;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= kGraphicControlBytes)
        transparent = (block[1] & 0x01) ? std::optional<int>(block[4]) : std::nullopt;
    while (block) Check(gif, DGifGetExtensionNext(gif, &block));
    return transparent;
}

using Palette = std::array<QRgb, 256>;

// The stored pixel of each index. Without any colour table, Qt's reader gives
// transparent black up to the table size the screen descriptor claims.
Palette Colours(const ColorMapObject* map, int claimedCount, std::optional<int> transparent) {
    Palette colours{};
    for (int index = 0; index < 256; ++index) {
        if (map)
            colours[index] = index < map->ColorCount
                                 ? qRgb(map->Colors[index].Red, map->Colors[index].Green,
                                        map->Colors[index].Blue)
                                 : kPastThePalette;
        else
            colours[index] = index <= claimedCount ? 0 : kPastThePalette;
    }
    if (!transparent) {
        for (QRgb& colour : colours) colour |= 0xFF000000;
    } else {
        colours[*transparent] = 0;
        for (QRgb& colour : colours)
            if (qAlpha(colour) == 0) colour = 0;  // premultiplied
    }
    return colours;
}

// The order rows arrive in: an interlaced frame's every eighth from 0, every
// eighth from 4, every fourth from 2, then every second from 1. Until the
// later passes fill them, a row stands in for the rows below it.
struct Pass {
    int first, step, standIns;
};
constexpr std::array<Pass, 4> kInterlacePasses = {{{0, 8, 7}, {4, 8, 3}, {2, 4, 1}, {1, 2, 0}}};
constexpr std::array<Pass, 1> kRowByRow = {{{0, 1, 0}}};

class FrameDrawing {
  public:
    FrameDrawing(QImage& image, const GifImageDesc& frame, std::optional<int> transparent)
        : image_(image),
          frame_(frame),
          visibleWidth_(std::clamp(image.width() - frame.Left, 0, frame.Width)),
          bottom_(std::min(frame.Top + frame.Height, image.height())),
          spreadsRows_(!transparent) {}

    // Draws one decoded row of the frame, clipped to the screen. In an opaque
    // frame it also stands in for rows later passes fill, as Qt's reader
    // shows an interlaced frame cut short.
    void drawRow(int row, const Pass& pass, const std::vector<GifPixelType>& indices,
                 const Palette& colours) {
        const int y = frame_.Top + row;
        if (y >= bottom_ || visibleWidth_ == 0) return;
        QRgb* out = reinterpret_cast<QRgb*>(image_.scanLine(y)) + frame_.Left;
        for (int x = 0; x < visibleWidth_; ++x) out[x] = colours[indices[std::size_t(x)]];
        if (!spreadsRows_) return;
        const int standIns = std::min(pass.standIns, bottom_ - 1 - y);
        for (int below = 1; below <= standIns; ++below)
            std::memcpy(reinterpret_cast<QRgb*>(image_.scanLine(y + below)) + frame_.Left, out,
                        std::size_t(visibleWidth_) * sizeof(QRgb));
    }

    bool belowTheScreen(int row) const { return frame_.Top + row >= bottom_; }

  private:
    QImage& image_;
    const GifImageDesc& frame_;
    int visibleWidth_;
    int bottom_;
    bool spreadsRows_;
};

// Draws the frame's rows as they arrive; data cut short or damaged ends the
// frame early, the rows before it kept. Nothing of the frame at all fails.
void DrawFrame(GifFileType* gif, QImage& image, std::optional<int> transparent,
               const Palette& colours, bool cut) {
    const GifImageDesc& frame = gif->Image;
    if (frame.Width == 0 || frame.Height == 0) return;
    FrameDrawing drawing(image, frame, transparent);
    std::vector<GifPixelType> indices(std::size_t(frame.Width));
    int decoded = 0;
    const std::span<const Pass> passes = frame.Interlace ? std::span<const Pass>(kInterlacePasses)
                                                         : std::span<const Pass>(kRowByRow);
    for (const Pass& pass : passes) {
        for (int row = pass.first; row < frame.Height; row += pass.step, ++decoded) {
            // The rest of an ordinary frame would fall below the screen.
            if (!frame.Interlace && drawing.belowTheScreen(row)) return;
            if (DGifGetLine(gif, indices.data(), frame.Width) == GIF_ERROR) {
                if (decoded > 0) return;
                if (cut) ThrowDamaged("cut short");
                ThrowGifError(gif->Error);
            }
            drawing.drawRow(row, pass, indices, colours);
        }
    }
}

QImage DecodeFirstFrame(GifFileType* gif, MemoryInput& input, int claimedColours,
                        std::optional<int> transparent) {
    Check(gif, DGifGetImageDesc(gif));
    const bool cut = input.closeCutDataBlocks();
    const GifImageDesc& frame = gif->Image;
    // Qt's reader sizes a screen of no width or height by the frame.
    const int width = gif->SWidth > 0 ? gif->SWidth : frame.Left + frame.Width;
    const int height = gif->SHeight > 0 ? gif->SHeight : frame.Top + frame.Height;
    if (!FitsLimit(width, height)) throw DecodeError(TooLargeReason(width, height));
    if (!FitsLimit(frame.Width, frame.Height))
        throw DecodeError(TooLargeReason(frame.Width, frame.Height));
    if (width == 0 || height == 0) ThrowDamaged("a GIF of no pixels");

    const Palette colours =
        Colours(frame.ColorMap ? frame.ColorMap : gif->SColorMap, claimedColours, transparent);
    QImage image = NewLargeImage(
        width, height, transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull()) throw DecodeError(kOutOfMemoryReason);
    // A frame smaller than the screen lies on the background colour, unless
    // it has a transparent one.
    const bool coversScreen =
        frame.Left == 0 && frame.Top == 0 && frame.Width >= width && frame.Height >= height;
    QRgb background = transparent ? 0 : 0xFF000000;  // clear, or black
    if (!coversScreen && !transparent && gif->SColorMap)
        background = Colours(gif->SColorMap, claimedColours, {})[gif->SBackGroundColor & 0xFF];
    FillOnAllCores(image, background);
    DrawFrame(gif, image, transparent, colours, cut);
    return image;
}

}  // namespace

bool IsGif(std::string_view bytes) {
    return bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a");
}

QSize GifPictureSize(std::string_view bytes) {
    const LittleEndian screen(bytes);
    return QSize(screen.u16(6), screen.u16(8));
}

QImage DecodeGif(std::string_view bytes) {
    MemoryInput input(bytes);
    int error = 0;
    GifFile gif(DGifOpen(&input, ReadFromMemory, &error));
    if (!gif) ThrowGifError(error);
    const int claimedColours = 2 << (static_cast<GifByteType>(bytes[kScreenFlagsAt]) & 0x07);
    std::optional<int> transparent;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        Check(gif.get(), DGifGetRecordType(gif.get(), &record));
        switch (record) {
            case IMAGE_DESC_RECORD_TYPE:
                return DecodeFirstFrame(gif.get(), input, claimedColours, transparent);
            case EXTENSION_RECORD_TYPE:
                transparent = TransparentIndex(gif.get(), transparent);
                break;
            case TERMINATE_RECORD_TYPE:
                ThrowDamaged("a GIF without a picture");
            default:
                ThrowGifError(D_GIF_ERR_WRONG_RECORD);
        }
    }
}

}  // namespace platform::picture
