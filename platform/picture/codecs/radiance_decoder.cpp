#include "platform/picture/codecs/radiance_decoder.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/large_image.h"
#include "platform/picture/shared/picture_limits.h"

namespace platform::picture {
namespace {

using Rgbe = std::array<std::uint8_t, 4>;

// CIE XYZ (Radiance's primaries, equal-energy white) to linear sRGB.
constexpr std::array<std::array<float, 3>, 3> kXyzToSrgb = {{
    {3.2404542f, -1.5371385f, -0.4985314f},
    {-0.9692660f, 1.8760108f, 0.0415560f},
    {0.0556434f, -0.2040259f, 1.0572252f},
}};

// How the stored scanlines map onto the picture: the resolution line names
// the slow axis first ("-Y 480 +X 640" is the usual top-down order).
struct Orientation {
    int width = 0, height = 0;
    bool transposed = false;  // scanlines run down columns
    bool flipX = false, flipY = false;
};

class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    // The next line without its newline; a file without one is cut short.
    std::string_view line() {
        const std::size_t end = bytes_.find('\n', at_);
        if (end == std::string_view::npos) ThrowDamaged("cut short");
        const std::string_view text = bytes_.substr(at_, end - at_);
        at_ = end + 1;
        return text;
    }
    std::uint8_t byte() {
        if (at_ >= bytes_.size()) ThrowDamaged("cut short");
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }
    bool atEnd() const { return at_ >= bytes_.size(); }
    std::size_t position() const { return at_; }
    void rewind(std::size_t to) { at_ = to; }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// One "±A n" half of the resolution line.
bool ReadAxis(std::string_view& text, char& axis, bool& ascending, int& count) {
    while (text.starts_with(' ')) text.remove_prefix(1);
    if (text.size() < 3 || (text[0] != '+' && text[0] != '-') ||
        (text[1] != 'X' && text[1] != 'Y') || text[2] != ' ')
        return false;
    ascending = text[0] == '+';
    axis = text[1];
    text.remove_prefix(3);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || count <= 0) return false;
    text.remove_prefix(std::size_t(end - text.data()));
    return true;
}

Orientation ReadResolution(std::string_view text) {
    char slow = 0, fast = 0;
    bool slowUp = false, fastUp = false;
    int slowCount = 0, fastCount = 0;
    if (!ReadAxis(text, slow, slowUp, slowCount) || !ReadAxis(text, fast, fastUp, fastCount) ||
        slow == fast || !text.empty())
        ThrowDamaged("a Radiance resolution line it cannot read");
    Orientation o;
    o.transposed = slow == 'X';
    o.width = o.transposed ? slowCount : fastCount;
    o.height = o.transposed ? fastCount : slowCount;
    // Radiance's Y axis points up: "-Y" scanlines start at the top.
    o.flipY = (slow == 'Y' ? slowUp : fastUp);
    o.flipX = !(slow == 'X' ? slowUp : fastUp);
    if (!FitsLimit(o.width, o.height)) throw DecodeError(TooLargeReason(o.width, o.height));
    return o;
}

// A scanline of the adaptive run-length form: each of the four components in
// turn, as runs and literal stretches.
void ReadRunLengthScanline(Reader& in, std::vector<Rgbe>& line) {
    const std::size_t length = line.size();
    for (std::size_t component = 0; component < 4; ++component) {
        for (std::size_t x = 0; x < length;) {
            const int code = in.byte();
            const bool run = code > 128;
            const std::size_t count = std::size_t(run ? code - 128 : code);
            if (count == 0 || count > length - x)
                ThrowDamaged("a run past the end of its scanline");
            const std::uint8_t value = run ? in.byte() : 0;
            for (std::size_t i = 0; i < count; ++i, ++x)
                line[x][component] = run ? value : in.byte();
        }
    }
}

// A flat scanline, where a pixel of 1, 1, 1 repeats the one before it (the
// older run-length form; consecutive repeats count in higher bytes).
void ReadFlatScanline(Reader& in, std::vector<Rgbe>& line) {
    int shift = 0;
    for (std::size_t x = 0; x < line.size();) {
        const Rgbe pixel = {in.byte(), in.byte(), in.byte(), in.byte()};
        if (pixel[0] == 1 && pixel[1] == 1 && pixel[2] == 1) {
            if (x == 0 || shift > 16) ThrowDamaged("a repeat without a pixel before it");
            const std::size_t count = std::size_t(pixel[3]) << shift;
            if (count > line.size() - x) ThrowDamaged("a run past the end of its scanline");
            for (std::size_t i = 0; i < count; ++i, ++x) line[x] = line[x - 1];
            shift += 8;
        } else {
            line[x++] = pixel;
            shift = 0;
        }
    }
}

void ReadScanline(Reader& in, std::vector<Rgbe>& line) {
    const std::size_t start = in.position();
    const std::size_t length = line.size();
    if (length >= 8 && length < 0x8000) {
        const std::uint8_t a = in.byte(), b = in.byte(), c = in.byte(), d = in.byte();
        if (a == 2 && b == 2 && (std::size_t(c) << 8 | d) == length)
            return ReadRunLengthScanline(in, line);
    }
    in.rewind(start);
    ReadFlatScanline(in, line);
}

// The mantissas as they are, without Radiance's half-step rounding: a
// channel stored as 0 stays black beside a bright one.
float Scale(std::uint8_t exponent) { return std::ldexp(1.0f, int(exponent) - (128 + 8)); }

// A pixel's linear light, opaque; an exponent of 0 is black.
void StoreXyz(const Rgbe& rgbe, float* out) {
    std::array<float, 3> xyz{};
    if (rgbe[3] != 0)
        for (std::size_t c = 0; c < 3; ++c) xyz[c] = float(rgbe[c]) * Scale(rgbe[3]);
    for (std::size_t row = 0; row < 3; ++row) {
        out[row] = 0;
        for (std::size_t c = 0; c < 3; ++c) out[row] += kXyzToSrgb[row][c] * xyz[c];
    }
    out[3] = 1;
}

void StoreRgb(const Rgbe& rgbe, float* out) {
    const float scale = rgbe[3] == 0 ? 0.0f : Scale(rgbe[3]);
    for (std::size_t c = 0; c < 3; ++c) out[c] = float(rgbe[c]) * scale;
    out[3] = 1;
}

struct Header {
    bool xyz = false;
    Orientation orientation;
};

Header ReadHeader(Reader& in) {
    in.line();  // the magic
    Header header;
    for (std::string_view line = in.line(); !line.empty(); line = in.line()) {
        if (!line.starts_with("FORMAT=")) continue;
        if (line == "FORMAT=32-bit_rle_xyze")
            header.xyz = true;
        else if (line != "FORMAT=32-bit_rle_rgbe")
            throw DecodeError("a Radiance pixel format Mosaivo does not read (" +
                              std::string(line.substr(7)) + ")");
    }
    header.orientation = ReadResolution(in.line());
    return header;
}

}  // namespace

bool IsRadiance(std::string_view bytes) {
    return bytes.starts_with("#?RADIANCE") || bytes.starts_with("#?RGBE");
}

QSize RadiancePictureSize(std::string_view bytes) {
    Reader in(bytes);
    const Orientation o = ReadHeader(in).orientation;
    return QSize(o.width, o.height);
}

std::string RadianceTexelsName(std::string_view bytes) {
    Reader in(bytes);
    return ReadHeader(in).xyz ? "XYZE" : "RGBE";
}

QImage DecodeRadiance(std::string_view bytes) {
    Reader in(bytes);
    const Header header = ReadHeader(in);
    const Orientation& o = header.orientation;

    QImage image = NewLargeImage(o.width, o.height, QImage::Format_RGBX32FPx4);
    if (image.isNull()) throw DecodeError("too large for the memory available");
    auto* const pixels = reinterpret_cast<float*>(image.bits());
    const auto stride = std::size_t(image.bytesPerLine()) / sizeof(float);
    const int scanlines = o.transposed ? o.width : o.height;
    std::vector<Rgbe> line(std::size_t(o.transposed ? o.height : o.width));
    for (int s = 0; s < scanlines; ++s) {
        ReadScanline(in, line);
        for (std::size_t i = 0; i < line.size(); ++i) {
            int x = o.transposed ? s : int(i), y = o.transposed ? int(i) : s;
            if (o.flipX) x = o.width - 1 - x;
            if (o.flipY) y = o.height - 1 - y;
            float* const out = pixels + std::size_t(y) * stride + 4 * std::size_t(x);
            if (header.xyz)
                StoreXyz(line[i], out);
            else
                StoreRgb(line[i], out);
        }
    }
    return image;
}

}  // namespace platform::picture
