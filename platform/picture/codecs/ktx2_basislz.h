#pragma once

#include <QImage>
#include <cstdint>
#include <string_view>

#include "platform/picture/codecs/basis_etc1s.h"
#include "platform/picture/codecs/ktx_texture.h"

namespace platform::picture {

// What the slices of a BasisLZ texture hold, from its data format
// descriptor: colour or grey, and in a second slice alpha or green.
struct Etc1sChannels {
    bool grey = false;
    bool secondIsGreen = false;
};

// The ETC1S images of a KTX2 file supercompressed with BasisLZ: the global
// data holds the codebooks, and for each image (level by level, then layer,
// face and slice) where its colour and alpha slices lie in the level.
class BasisLzImages {
  public:
    BasisLzImages(std::string_view globalData, const KtxShape& shape, Etc1sChannels channels);

    // The image `index` of `shape`, from the bytes of its level.
    QImage decode(const KtxImageIndex& index, std::string_view level) const;

  private:
    struct ImageSlices {
        bool predicted;  // a P-frame of an animation, after the layer before
        std::uint32_t colourStart, colourBytes, alphaStart, alphaBytes;
    };
    const ImageSlices& slicesOf(const KtxImageIndex& index) const;
    std::vector<Etc1sBlock> blocksOf(const KtxImageIndex& index, std::string_view level,
                                     bool alpha) const;

    KtxShape shape_;
    Etc1sChannels channels_;
    std::vector<ImageSlices> images_;
    Etc1sCodebooks codebooks_;
};

}  // namespace platform::picture
