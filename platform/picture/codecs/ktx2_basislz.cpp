#include "platform/picture/codecs/ktx2_basislz.h"

#include "platform/picture/codecs/little_endian.h"
#include "platform/picture/codecs/texel_images.h"
#include "platform/picture/shared/decode_error.h"

namespace platform::picture {
namespace {

constexpr std::size_t kHeaderBytes = 20, kImageBytes = 20;
constexpr std::uint32_t kPredictedFrame = 0x02;

// Where the sections of the global data lie.
struct GlobalLayout {
    std::size_t endpointCount, selectorCount;
    std::string_view endpoints, selectors, tables;
    std::uint64_t imageCount;
};

std::uint64_t ImageCount(const KtxShape& shape) {
    std::uint64_t count = 0;
    for (std::uint32_t level = 0; level < shape.levels; ++level) count += shape.levelImages(level);
    return count;
}

GlobalLayout LayoutOf(std::string_view data, const KtxShape& shape) {
    const LittleEndian in(data);
    GlobalLayout layout{in.u16(0), in.u16(2), {}, {}, {}, ImageCount(shape)};
    const std::uint64_t endpointBytes = in.u32(4), selectorBytes = in.u32(8),
                        tableBytes = in.u32(12), extendedBytes = in.u32(16);
    const std::uint64_t imagesEnd = kHeaderBytes + BytesOfImages(layout.imageCount, kImageBytes);
    if (imagesEnd + endpointBytes + selectorBytes + tableBytes + extendedBytes > data.size())
        ThrowDamaged("BasisLZ global data cut short");
    layout.endpoints = data.substr(imagesEnd, endpointBytes);
    layout.selectors = data.substr(imagesEnd + endpointBytes, selectorBytes);
    layout.tables = data.substr(imagesEnd + endpointBytes + selectorBytes, tableBytes);
    return layout;
}

Etc1sCodebooks CodebooksOf(const GlobalLayout& layout) {
    return Etc1sCodebooks(layout.endpoints, layout.endpointCount, layout.selectors,
                          layout.selectorCount, layout.tables);
}

std::string_view SliceOf(std::string_view level, std::uint32_t start, std::uint32_t bytes) {
    if (start > level.size() || bytes > level.size() - start)
        ThrowDamaged("an ETC1S slice past its mip level");
    return level.substr(start, bytes);
}

}  // namespace

BasisLzImages::BasisLzImages(std::string_view globalData, const KtxShape& shape,
                             Etc1sChannels channels)
    : shape_(shape), channels_(channels), codebooks_(CodebooksOf(LayoutOf(globalData, shape))) {
    const LittleEndian in(globalData);
    const std::uint64_t count = ImageCount(shape);
    images_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kHeaderBytes + i * kImageBytes;
        images_.push_back({(in.u32(at) & kPredictedFrame) != 0, in.u32(at + 4), in.u32(at + 8),
                           in.u32(at + 12), in.u32(at + 16)});
    }
}

const BasisLzImages::ImageSlices& BasisLzImages::slicesOf(const KtxImageIndex& index) const {
    std::uint64_t number = 0;
    for (std::uint32_t level = 0; level < index.level; ++level) number += shape_.levelImages(level);
    number +=
        (std::uint64_t{index.layer} * shape_.faces + index.face) * shape_.levelDepth(index.level) +
        index.slice;
    return images_[number];
}

std::vector<Etc1sBlock> BasisLzImages::blocksOf(const KtxImageIndex& index, std::string_view level,
                                                bool alpha) const {
    // A P-frame builds on the frame before it: decoding starts at the last
    // I-frame and runs forward.
    KtxImageIndex frame = index;
    while (slicesOf(frame).predicted) {
        if (frame.layer == 0) ThrowDamaged("an ETC1S P-frame with no frame before it");
        --frame.layer;
    }
    const int across = int((shape_.levelWidth(index.level) + 3) / 4);
    const int down = int((shape_.levelHeight(index.level) + 3) / 4);
    std::vector<Etc1sBlock> blocks;
    for (; frame.layer <= index.layer; ++frame.layer) {
        const ImageSlices& slices = slicesOf(frame);
        const std::string_view slice = alpha
                                           ? SliceOf(level, slices.alphaStart, slices.alphaBytes)
                                           : SliceOf(level, slices.colourStart, slices.colourBytes);
        blocks = codebooks_.decodeSlice(slice, across, down, slices.predicted ? &blocks : nullptr);
    }
    return blocks;
}

QImage BasisLzImages::decode(const KtxImageIndex& index, std::string_view level) const {
    const int width = int(shape_.levelWidth(index.level));
    const int height = int(shape_.levelHeight(index.level));
    const std::vector<Etc1sBlock> colour = blocksOf(index, level, false);
    const bool second = slicesOf(index).alphaBytes != 0;
    const std::vector<Etc1sBlock> extra =
        second ? blocksOf(index, level, true) : std::vector<Etc1sBlock>{};
    const bool alpha = second && !channels_.secondIsGreen;
    const std::size_t across = std::size_t(width + 3) / 4;
    return AssembleBlocks(width, height, alpha, [&](int bx, int by) {
        const std::size_t block = std::size_t(by) * across + std::size_t(bx);
        Texels texels = codebooks_.texels(colour[block]);
        if (channels_.grey)
            for (QRgb& texel : texels) texel = qRgb(qRed(texel), qRed(texel), qRed(texel));
        if (!second) return texels;
        // The second slice holds its value in every channel; red carries it.
        const Texels values = codebooks_.texels(extra[block]);
        for (std::size_t i = 0; i < 16; ++i) {
            const int value = qRed(values[i]);
            texels[i] = alpha ? qRgba(qRed(texels[i]), qGreen(texels[i]), qBlue(texels[i]), value)
                              : qRgb(qRed(texels[i]), value, 0);
        }
        return texels;
    });
}

}  // namespace platform::picture
