#include "platform/picture/codecs/ktx1_texture.h"

#include <algorithm>

#include "platform/core/large_memory.h"
#include "platform/picture/codecs/big_endian.h"
#include "platform/picture/codecs/format_names.h"
#include "platform/picture/codecs/ktx_formats.h"
#include "platform/picture/codecs/little_endian.h"
#include "platform/picture/shared/decode_error.h"

namespace platform::picture {
namespace {

constexpr std::size_t kHeaderBytes = 64;
constexpr std::uint32_t kSameOrder = 0x04030201;
// OpenGL's default unpack alignment: uncompressed rows are padded to it, and
// so is each level (and each face of a cube map).
constexpr std::size_t kAlignment = 4;

std::size_t Aligned(std::size_t bytes) {
    return (bytes + kAlignment - 1) / kAlignment * kAlignment;
}

// The header's numbers, in the byte order the file was written in.
class Fields {
  public:
    Fields(std::string_view bytes, bool bigEndian)
        : little_(bytes), big_(bytes), bigEndian_(bigEndian) {}
    std::uint32_t u32(std::size_t at) const { return bigEndian_ ? big_.u32(at) : little_.u32(at); }

  private:
    LittleEndian little_;
    BigEndian big_;
    bool bigEndian_;
};

bool IsBigEndian(std::string_view bytes) {
    const std::uint32_t order = LittleEndian(bytes).u32(12);
    if (order == kSameOrder) return false;
    if (order == 0x01020304) return true;
    ThrowDamaged("a KTX byte order mark of neither order");
}

class Ktx1Texture : public KtxTexture {
  public:
    Ktx1Texture(std::string_view bytes, bool bigEndian, const KtxShape& shape, bool arrayTexture,
                KtxOrientation orientation, KtxLayout layout, bool srgb, std::size_t typeSize,
                std::size_t dataStart)
        : KtxTexture(shape, orientation, WithSrgb(KtxLayoutName(layout), srgb),
                     PicturePixelBytes(layout)),
          bytes_(bytes),
          bigEndian_(bigEndian),
          arrayTexture_(arrayTexture),
          layout_(layout),
          typeSize_(typeSize),
          dataStart_(dataStart) {}

  protected:
    QImage decode(const KtxImageIndex& index) const override;

  private:
    bool isPlainCubeMap() const { return shape().faces == 6 && !arrayTexture_; }

    std::string_view bytes_;
    bool bigEndian_;
    bool arrayTexture_;  // a cube map array stores no per-face sizes
    KtxLayout layout_;
    std::size_t typeSize_;
    std::size_t dataStart_;
};

QImage Ktx1Texture::decode(const KtxImageIndex& index) const {
    const Fields fields(bytes_, bigEndian_);
    const KtxShape& texture = shape();
    // Each level: its image size, then its images, then padding to 4. A plain
    // cube map's image size is that of one face, and each face is padded.
    std::size_t at = dataStart_;
    std::uint64_t imageSize = 0;
    for (std::uint32_t level = 0;; ++level) {
        imageSize = fields.u32(at);
        at += 4;
        const std::uint64_t levelBytes =
            isPlainCubeMap() ? 6 * Aligned(imageSize) : Aligned(imageSize);
        if (levelBytes > bytes_.size() - std::min(at, bytes_.size()))
            ThrowDamaged("a mip level past the end of the file");
        if (level == index.level) break;
        at += levelBytes;
    }

    const int width = int(texture.levelWidth(index.level));
    const int height = int(texture.levelHeight(index.level));
    const std::uint64_t imageBytes = ImageBytes(layout_, width, height, kAlignment);
    const std::uint64_t perFace = isPlainCubeMap() ? 1 : texture.faces;
    const std::uint64_t images =
        isPlainCubeMap() ? texture.levelDepth(index.level) : texture.levelImages(index.level);
    if (BytesOfImages(images, imageBytes) > imageSize)
        ThrowDamaged("a mip level smaller than its images");
    const std::uint64_t image =
        (std::uint64_t{index.layer} * perFace + (isPlainCubeMap() ? 0 : index.face)) *
            texture.levelDepth(index.level) +
        index.slice;
    std::size_t start = at + image * imageBytes;
    if (isPlainCubeMap()) start += index.face * Aligned(imageSize);

    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes_.data() + start);
    if (!bigEndian_ || typeSize_ <= 1 || std::holds_alternative<BlockLayout>(layout_))
        return DecodeKtxImage(layout_, data, width, height, kAlignment);
    // Values wider than a byte, written big-end first.
    LargeBuffer swapped(imageBytes);
    for (std::size_t i = 0; i + typeSize_ <= imageBytes; i += typeSize_)
        std::reverse_copy(data + i, data + i + typeSize_, swapped.data() + i);
    return DecodeKtxImage(layout_, reinterpret_cast<const std::uint8_t*>(swapped.data()), width,
                          height, kAlignment);
}

}  // namespace

std::unique_ptr<KtxTexture> OpenKtx1(std::string_view bytes) {
    if (bytes.size() < kHeaderBytes) ThrowDamaged("cut short");
    const bool bigEndian = IsBigEndian(bytes);
    const Fields fields(bytes, bigEndian);
    const std::uint32_t glType = fields.u32(16), typeSize = fields.u32(20);
    const std::uint32_t glFormat = fields.u32(24), glInternalFormat = fields.u32(28);
    KtxShape shape;
    shape.width = fields.u32(36);
    shape.height = std::max<std::uint32_t>(1, fields.u32(40));
    shape.depth = std::max<std::uint32_t>(1, fields.u32(44));
    const std::uint32_t layers = fields.u32(48);
    shape.layers = std::max<std::uint32_t>(1, layers);
    shape.faces = fields.u32(52);
    shape.levels = std::max<std::uint32_t>(1, fields.u32(56));
    const std::uint32_t metadataBytes = fields.u32(60);
    if (metadataBytes > bytes.size() - kHeaderBytes)
        ThrowDamaged("metadata past the end of the file");
    // Writers of block formats give 0 as often as the 1 they should.
    if (typeSize > 4 || typeSize == 3) ThrowDamaged("a KTX type of odd size");
    const KtxLayout layout = FromOpenGlFormat(glType, glFormat, glInternalFormat);
    const KtxMetadata metadata(bytes.substr(kHeaderBytes, metadataBytes), bigEndian);
    return std::make_unique<Ktx1Texture>(
        bytes, bigEndian, shape, layers != 0, metadata.orientation(), layout,
        IsSrgbOpenGlFormat(glInternalFormat), typeSize, kHeaderBytes + metadataBytes);
}

}  // namespace platform::picture
