#include "platform/picture/jpeg_decoder.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <new>

#include "platform/picture/decode_error.h"
#include "platform/picture/large_image.h"
#include "platform/picture/picture_limits.h"

namespace platform::picture {
namespace {

// RGB32 pixels are 0xffRRGGBB words; the alpha forms have libjpeg set the
// fourth byte to 0xff.
constexpr J_COLOR_SPACE kRgb32Order =
    std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// libjpeg reports errors, and here warnings too, through these callbacks,
// which must not return: they jump back to Decompress. No C++ exception may
// pass through libjpeg's C frames.
struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void JumpOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

void JumpOnWarning(j_common_ptr info, int level) {
    if (level < 0) JumpOnError(info);  // a warning: data libjpeg had to mend
}

void SayNothing(j_common_ptr) {}

// Whether a saved marker holds metadata that Qt's reader turns into image
// properties (orientation, colour space): such files are left to it.
bool HasQtMetadata(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        const std::string_view data(reinterpret_cast<const char*>(marker->data),
                                    marker->data_length);
        if (data.starts_with(std::string_view("Exif\0", 5)) || data.starts_with("ICC_PROFILE"))
            return true;
    }
    return false;
}

enum class Outcome { kDecoded, kDeclined, kTooLarge, kOutOfMemory };

struct Decompression {
    jpeg_decompress_struct info{};
    ErrorJump errors{};
    QImage image;
    std::jthread prefault;  // declared after the image: joined before it goes
    ~Decompression() { jpeg_destroy_decompress(&info); }
};

// Runs libjpeg over `bytes`. Every C++ object it touches lives in the caller's
// frame, so a jump back here skips no destructor.
Outcome Decompress(Decompression& run, std::string_view bytes) {
    jpeg_decompress_struct& info = run.info;
    info.err = jpeg_std_error(&run.errors.manager);
    run.errors.manager.error_exit = JumpOnError;
    run.errors.manager.emit_message = JumpOnWarning;
    run.errors.manager.output_message = SayNothing;
    if (setjmp(run.errors.jump) != 0) return Outcome::kDeclined;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return Outcome::kDeclined;
    const bool plain = (info.jpeg_color_space == JCS_YCbCr && info.num_components == 3) ||
                       (info.jpeg_color_space == JCS_GRAYSCALE && info.num_components == 1);
    if (!plain || HasQtMetadata(info)) return Outcome::kDeclined;
    if (!FitsLimit(info.image_width, info.image_height)) return Outcome::kTooLarge;
    info.out_color_space = kRgb32Order;
    jpeg_start_decompress(&info);
    run.image = NewLargeImage(static_cast<int>(info.output_width),
                              static_cast<int>(info.output_height), QImage::Format_RGB32);
    if (run.image.isNull()) return Outcome::kOutOfMemory;
    run.prefault = PrefaultInBackground(run.image);
    unsigned char* const bits = run.image.bits();
    const auto stride = static_cast<std::size_t>(run.image.bytesPerLine());
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[16];
        const JDIMENSION count =
            std::min<JDIMENSION>({JDIMENSION{16}, JDIMENSION(info.rec_outbuf_height),
                                  info.output_height - info.output_scanline});
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = bits + stride * (info.output_scanline + i);
        jpeg_read_scanlines(&info, rows, count);
    }
    jpeg_finish_decompress(&info);
    return Outcome::kDecoded;
}

}  // namespace

bool IsJpeg(std::string_view bytes) { return bytes.starts_with("\xFF\xD8\xFF"); }

std::optional<QImage> DecodeJpeg(std::string_view bytes) {
    Decompression run;
    switch (Decompress(run, bytes)) {
        case Outcome::kDecoded:
            return std::move(run.image);
        case Outcome::kDeclined:
            return std::nullopt;
        case Outcome::kTooLarge:
            throw DecodeError(TooLargeReason(run.info.image_width, run.info.image_height));
        case Outcome::kOutOfMemory:
            throw std::bad_alloc();
    }
    return std::nullopt;
}

}  // namespace platform::picture
