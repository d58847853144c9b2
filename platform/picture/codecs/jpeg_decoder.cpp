#include "platform/picture/codecs/jpeg_decoder.h"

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

#include "platform/core/worker_pool.h"
#include "platform/picture/codecs/jpeg_row_shares.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/large_image.h"
#include "platform/picture/shared/picture_limits.h"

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

// A baseline JPEG is decoded in bands of rows on the pool's threads, each
// decoding with a decompression of its own that skips to its band (see
// JpegRowShares): the very pixels of one pass, sooner. Bands no shorter than
// this, and no more of them than helps.
constexpr JDIMENSION kMinBandRows = 256;
constexpr int kMostBands = 8;

struct Decompression {
    jpeg_decompress_struct info{};
    ErrorJump errors{};
    ~Decompression() { jpeg_destroy_decompress(&info); }
};

struct Decoded {
    Decompression whole;
    QImage image;
};

// Reads the header of `bytes` and sets the decompression up for RGB32 rows.
// Like every function that longjmps back to its caller's setjmp, it leaves
// no C++ object with a destructor in a frame the jump skips.
bool StartDecompressing(Decompression& run, std::string_view bytes) {
    jpeg_decompress_struct& info = run.info;
    info.err = jpeg_std_error(&run.errors.manager);
    run.errors.manager.error_exit = JumpOnError;
    run.errors.manager.emit_message = JumpOnWarning;
    run.errors.manager.output_message = SayNothing;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    info.out_color_space = kRgb32Order;
    return true;
}

// Decodes rows from the current one up to `end` into `bits`.
void ReadRows(jpeg_decompress_struct& info, unsigned char* bits, std::size_t stride,
              JDIMENSION end) {
    while (info.output_scanline < end) {
        JSAMPROW rows[16];
        const JDIMENSION count = std::min<JDIMENSION>(
            {JDIMENSION{16}, JDIMENSION(info.rec_outbuf_height), end - info.output_scanline});
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = bits + stride * (info.output_scanline + i);
        jpeg_read_scanlines(&info, rows, count);
    }
}

// Ends a decompression; one that decoded the last row reads on to the end of
// the stream, so that trouble there is seen too.
void EndDecompressing(jpeg_decompress_struct& info) {
    if (info.output_scanline == info.output_height)
        jpeg_finish_decompress(&info);
    else
        jpeg_abort_decompress(&info);
}

// One thread's part of decoding in bands: the first band from row 0, or a
// band further down that it skips to, as `shares` hands them out.
bool DecodeShare(std::string_view bytes, unsigned char* bits, std::size_t stride,
                 JpegRowShares& shares, bool first) {
    Decompression walk;
    if (setjmp(walk.errors.jump) != 0) return false;
    if (!StartDecompressing(walk, bytes)) return false;
    jpeg_decompress_struct& info = walk.info;
    jpeg_start_decompress(&info);
    std::optional<int> band = JpegRowShares::kFirstBand;
    if (!first) {
        band.reset();
        if (const std::optional<JDIMENSION> stop = shares.firstStop()) {
            jpeg_skip_scanlines(&info, *stop);
            if (const std::optional<JDIMENSION> start = shares.startAfter(*stop)) {
                if (*start > *stop) jpeg_skip_scanlines(&info, *start - *stop);
                band = shares.take(*start);
            }
        }
    }
    if (band) {
        JDIMENSION end = 0;
        while ((end = shares.next(*band, info.output_scanline)) > info.output_scanline)
            ReadRows(info, bits, stride, end);
    }
    EndDecompressing(info);
    return true;
}

// Rows are decoded a row of blocks at a time: a band that starts at the
// edge of one is skipped to without decoding any row above it.
JDIMENSION RowsPerBlockRow(const jpeg_decompress_struct& info) {
    return static_cast<JDIMENSION>(info.max_v_samp_factor * DCTSIZE);
}

int BandsFor(jpeg_decompress_struct& info) {
    if (jpeg_has_multiple_scans(&info)) return 1;  // progressive: decoded whole up front
    const auto byHeight = static_cast<int>(info.output_height / kMinBandRows);
    // A small picture never starts the pool.
    if (byHeight < 2) return 1;
    return std::clamp(std::min(byHeight, WorkerPool::Shared().threads()), 1, kMostBands);
}

// Runs libjpeg over `bytes`. Every C++ object it touches lives in the caller's
// frame, so a jump back here skips no destructor.
Outcome Decompress(Decoded& run, std::string_view bytes, int& bands) {
    jpeg_decompress_struct& info = run.whole.info;
    if (setjmp(run.whole.errors.jump) != 0) return Outcome::kDeclined;
    if (!StartDecompressing(run.whole, bytes)) return Outcome::kDeclined;
    const bool plain = (info.jpeg_color_space == JCS_YCbCr && info.num_components == 3) ||
                       (info.jpeg_color_space == JCS_GRAYSCALE && info.num_components == 1);
    if (!plain || HasQtMetadata(info)) return Outcome::kDeclined;
    if (!FitsLimit(info.image_width, info.image_height)) return Outcome::kTooLarge;
    jpeg_start_decompress(&info);
    run.image = NewLargeImage(static_cast<int>(info.output_width),
                              static_cast<int>(info.output_height), QImage::Format_RGB32);
    if (run.image.isNull()) return Outcome::kOutOfMemory;
    bands = BandsFor(info);
    if (bands == 1) {
        ReadRows(info, run.image.bits(), static_cast<std::size_t>(run.image.bytesPerLine()),
                 info.output_height);
        EndDecompressing(info);
    }
    return Outcome::kDecoded;
}

// The rows of `image` in `bands` bands over the pool; false when any band
// met trouble in the stream.
bool DecodeInBands(std::string_view bytes, QImage& image, int bands, JDIMENSION rowsPerStep) {
    unsigned char* const bits = image.bits();
    const auto stride = static_cast<std::size_t>(image.bytesPerLine());
    JpegRowShares shares(static_cast<JDIMENSION>(image.height()), rowsPerStep, bands);
    WorkerPool::Shared().run(bands, [&](int part) {
        if (!DecodeShare(bytes, bits, stride, shares, part == 0)) shares.fail();
    });
    return !shares.failed();
}

}  // namespace

bool IsJpeg(std::string_view bytes) { return bytes.starts_with("\xFF\xD8\xFF"); }

std::optional<QImage> DecodeJpeg(std::string_view bytes) {
    Decoded run;
    int bands = 1;
    switch (Decompress(run, bytes, bands)) {
        case Outcome::kDecoded:
            if (bands > 1 &&
                !DecodeInBands(bytes, run.image, bands, RowsPerBlockRow(run.whole.info)))
                return std::nullopt;
            return std::move(run.image);
        case Outcome::kDeclined:
            return std::nullopt;
        case Outcome::kTooLarge:
            throw DecodeError(
                TooLargeReason(run.whole.info.image_width, run.whole.info.image_height));
        case Outcome::kOutOfMemory:
            throw std::bad_alloc();
    }
    return std::nullopt;
}

}  // namespace platform::picture
