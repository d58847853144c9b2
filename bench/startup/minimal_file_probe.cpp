// The least a Qt Widgets program does to show a JPEG named on its command
// line: decode it with libjpeg-turbo into 32-bit pixels, then show them in a
// window, up to its first paint.
// clang-format off
#include <cstdio>  // before jpeglib.h, which uses FILE and size_t
#include <jpeglib.h>
// clang-format on

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <memory>
#include <utility>

#include "bench/startup/first_paint.h"

namespace {

QImage DecodeJpeg(const char* path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) return {};
    jpeg_decompress_struct decoder{};
    jpeg_error_mgr errors{};
    decoder.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decoder);
    jpeg_stdio_src(&decoder, file.get());
    jpeg_read_header(&decoder, TRUE);
    decoder.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&decoder);
    QImage image(static_cast<int>(decoder.output_width), static_cast<int>(decoder.output_height),
                 QImage::Format_RGB32);
    while (decoder.output_scanline < decoder.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(decoder.output_scanline));
        jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    return image;
}

class PictureWidget : public QWidget {
  public:
    // As large as the picture, as far as the screen has room: a viewer shows
    // all of it it can.
    explicit PictureWidget(QImage picture) : picture_(std::move(picture)) {
        resize(picture_.size().boundedTo(screen()->availableSize()));
    }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, picture_); }

  private:
    QImage picture_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    QApplication app(argc, argv);
    bench::ExitAtFirstPaint();
    PictureWidget window(DecodeJpeg(argv[1]));
    window.show();
    return QApplication::exec();
}
