#include "platform/picture/codecs/format_names.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>
#include <vector>

namespace platform::picture {

std::string BlockFormatName(BlockFormat format) {
    switch (format) {
        case BlockFormat::kBc1:
            return "BC1";
        case BlockFormat::kBc2:
            return "BC2";
        case BlockFormat::kBc3:
            return "BC3";
        case BlockFormat::kBc4:
            return "BC4";
        case BlockFormat::kBc4Signed:
            return "BC4 signed";
        case BlockFormat::kBc5:
            return "BC5";
        case BlockFormat::kBc5Signed:
            return "BC5 signed";
        case BlockFormat::kBc6h:
            return "BC6H";
        case BlockFormat::kBc6hSigned:
            return "BC6H signed";
        case BlockFormat::kBc7:
            break;
    }
    return "BC7";
}

std::string MaskedLayoutName(const MaskedLayout& layout) {
    struct Channel {
        char letter;
        std::uint32_t mask;
    };
    const std::vector<Channel> channels =
        layout.luminance
            ? std::vector<Channel>{{'L', layout.red}, {'A', layout.alpha}}
            : std::vector<Channel>{
                  {'R', layout.red}, {'G', layout.green}, {'B', layout.blue}, {'A', layout.alpha}};
    std::string letters;
    std::vector<int> bits;
    for (const Channel& channel : channels) {
        if (channel.mask == 0) continue;
        letters += channel.letter;
        bits.push_back(std::popcount(channel.mask));
    }
    bool alike = true;
    for (const int count : bits) alike = alike && count == bits.front();
    if (alike) return letters + " " + std::to_string(bits.empty() ? 0 : bits.front()) + "-bit";
    std::string counts;
    for (const int count : bits) {
        if (!counts.empty()) counts += ':';
        counts += std::to_string(count);
    }
    return letters + " " + counts;
}

std::string WideLayoutName(const WideLayout& layout) {
    static constexpr std::string_view kLetters = "RGBA";
    const std::array<int, 4>& from = layout.sources;
    const bool grey = from[0] != WideLayout::kNone && from[0] == from[1] && from[1] == from[2];
    const std::string letters =
        grey ? (from[3] == WideLayout::kNone ? "L" : "LA")
             : std::string(kLetters.substr(0, std::size_t(std::clamp(layout.channels, 1, 4))));
    switch (layout.type) {
        case WideType::kUnorm16:
            return letters + " 16-bit";
        case WideType::kHalf:
            return letters + " half float";
        case WideType::kFloat:
            break;
    }
    return letters + " float";
}

std::string ImageTexelsName(const QImage& image) {
    const bool grey =
        image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16;
    const std::string letters = grey ? "L" : image.hasAlphaChannel() ? "RGBA" : "RGB";
    switch (image.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            return letters + " 1-bit";
        case QImage::Format_Grayscale16:
        case QImage::Format_RGBX64:
        case QImage::Format_RGBA64:
        case QImage::Format_RGBA64_Premultiplied:
            return letters + " 16-bit";
        case QImage::Format_RGBX16FPx4:
        case QImage::Format_RGBA16FPx4:
        case QImage::Format_RGBA16FPx4_Premultiplied:
            return letters + " half float";
        case QImage::Format_RGBX32FPx4:
        case QImage::Format_RGBA32FPx4:
        case QImage::Format_RGBA32FPx4_Premultiplied:
            return letters + " float";
        default:
            return letters + " 8-bit";
    }
}

std::string WithSrgb(const std::string& texels, bool srgb) {
    return srgb ? texels + " sRGB" : texels;
}

std::string ContainerAndTexels(const std::string& container, const std::string& texels) {
    return container + ", " + texels;
}

}  // namespace platform::picture
