#include "platform/picture/codecs/wmf_decoder.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>
#include <libwmf/ipa.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/picture/codecs/little_endian.h"
#include "platform/picture/codecs/wmf_bitmaps.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/large_image.h"
#include "platform/picture/shared/picture_limits.h"

namespace platform::picture {
namespace {

constexpr char kDamaged[] = "damaged Windows metafile";

// gd keeps a 7-bit transparency (0 opaque, 127 clear) above 8-bit red, green, blue.
QRgb PremultipliedFromGd(int gdPixel) {
    const auto pixel = static_cast<std::uint32_t>(gdPixel);
    const std::uint32_t transparency = (pixel >> 24) & 0x7F;
    const std::uint32_t alpha = 255 - (transparency * 255 + 63) / 127;
    return qPremultiply((alpha << 24) | (pixel & 0x00FFFFFF));
}

// libwmf allocates what a record claims: a bitmap record of a few bytes may
// ask for gigabytes. No single block larger than the largest picture file is
// granted; libwmf then stops the metafile as out of memory.
void* BoundedMalloc(void*, std::size_t size) {
    return size > kMaxFileBytes ? nullptr : std::malloc(size);
}
void* BoundedRealloc(void*, void* block, std::size_t size) {
    return size > kMaxFileBytes ? nullptr : std::realloc(block, size);
}
void Free(void*, void* block) { std::free(block); }

// One libwmf session: rendering state and the font faces it has opened.
class WmfSession {
  public:
    WmfSession() {
        wmfAPI_Options options{};
        options.function = wmf_gd_function;
        options.malloc = BoundedMalloc;
        options.realloc = BoundedRealloc;
        options.free = Free;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_ALLOC | WMF_OPT_IGNORE_NONFATAL;
        if (wmf_api_create(&api_, flags, &options) != wmf_E_None) throw DecodeError(kDamaged);
    }
    ~WmfSession() {
        if (opened_) wmf_mem_close(api_);
        wmf_api_destroy(api_);
    }
    WmfSession(const WmfSession&) = delete;
    WmfSession& operator=(const WmfSession&) = delete;

    // The session keeps each face it loads under its PostScript name, so
    // asking for every style of the four standard families loads every face
    // a metafile can be given.
    void loadStandardFonts() {
        auto* fonts = static_cast<wmfFontData*>(api_->font_data);
        for (const char* family : {"Times", "Helvetica", "Courier", "Symbol"})
            for (const U16 weight : {400, 700})
                for (const U8 italic : {0, 1}) {
                    wmfFont font{};
                    font.lfFaceName = const_cast<char*>(family);
                    font.lfWeight = weight;
                    font.lfItalic = italic;
                    fonts->map(api_, &font);
                    api_->err = wmf_E_None;  // a missing font file fails at drawing time
                }
    }

    QImage render(std::string_view bytes) {
        if (!WmfBitmapsFit(bytes)) throw DecodeError(kDamaged);
        // libwmf reads but does not write the buffer it is given.
        auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
        if (wmf_mem_open(api_, data, static_cast<long>(bytes.size())) != wmf_E_None)
            throw DecodeError(kDamaged);
        opened_ = true;
        wmfD_Rect bbox{};
        if (wmf_scan(api_, 0, &bbox) != wmf_E_None) throw DecodeError(kDamaged);
        unsigned width = 0, height = 0;
        if (wmf_display_size(api_, &width, &height, 96, 96) != wmf_E_None || width == 0 ||
            height == 0)
            throw DecodeError(kDamaged);
        if (!FitsLimit(width, height)) throw DecodeError(kDamaged);
        wmf_gd_t* device = WMF_GD_GetData(api_);
        device->type = wmf_gd_image;
        device->bbox = bbox;
        device->width = width;
        device->height = height;
        if (wmf_play(api_, 0, &bbox) != wmf_E_None || device->gd_image == nullptr)
            throw DecodeError(kDamaged);
        const int* pixels = wmf_gd_image_pixels(device->gd_image);
        if (pixels == nullptr) throw DecodeError(kDamaged);
        return ToImage(pixels, static_cast<int>(width), static_cast<int>(height));
    }

  private:
    static QImage ToImage(const int* pixels, int width, int height) {
        QImage image = NewLargeImage(width, height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) throw std::bad_alloc();
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            const int* source = pixels + std::size_t(y) * std::size_t(width);
            for (int x = 0; x < width; ++x) row[x] = PremultipliedFromGd(source[x]);
        }
        return image;
    }

    wmfAPI* api_ = nullptr;
    bool opened_ = false;
};

// The session PrepareWmfFonts made, kept for the next rendering.
std::unique_ptr<WmfSession>& PreparedSession() {
    static std::unique_ptr<WmfSession> session;
    return session;
}

}  // namespace

bool IsWmf(std::string_view bytes) {
    return bytes.starts_with("\xD7\xCD\xC6\x9A") ||
           bytes.starts_with(std::string_view("\x01\x00\x09\x00", 4)) ||
           bytes.starts_with(std::string_view("\x02\x00\x09\x00", 4));
}

QSize WmfPictureSize(std::string_view bytes) {
    // A placeable header's bounding box in its units, and its units per inch,
    // give the size at 96 dpi.
    const LittleEndian header(bytes);
    if (!bytes.starts_with("\xD7\xCD\xC6\x9A")) return {};
    const int inch = header.u16(14);
    if (inch == 0) return {};
    const auto side = [&](std::size_t from, std::size_t to) {
        const int units = std::abs(static_cast<std::int16_t>(header.u16(to)) -
                                   static_cast<std::int16_t>(header.u16(from)));
        return (units * 96 + inch - 1) / inch;
    };
    return QSize(side(6, 10), side(8, 12));
}

QImage RenderWmfHere(std::string_view bytes) {
    std::unique_ptr<WmfSession> session = std::exchange(PreparedSession(), nullptr);
    if (!session) session = std::make_unique<WmfSession>();
    return session->render(bytes);
}

void PrepareWmfFonts() {
    auto session = std::make_unique<WmfSession>();
    session->loadStandardFonts();
    PreparedSession() = std::move(session);
}

bool WmfFontsPrepared() { return PreparedSession() != nullptr; }

}  // namespace platform::picture
