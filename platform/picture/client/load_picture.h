#pragma once

#include <QImage>
#include <vector>

#include "platform/core/byte_path.h"
#include "platform/core/failure.h"
#include "platform/picture/shared/decoded_texture.h"

namespace platform::picture {

// The picture in a file as it holds it: every mip level, cube face and array
// layer of a texture, with straight alpha and the colour under alpha 0.
// The format is told by the content, not the name: bitmaps and headerless
// DIBs, GIF (first frame), JPEG, icons (largest image), Windows metafiles
// (rendered at 96 dpi), DDS, KTX and KTX2 textures, Radiance HDR and OpenEXR
// (through a fixed linear-to-sRGB view), Photoshop documents (merged image)
// and whatever else Qt's image plugins read, up to
// 16384 × 16384 pixels. An empty path gives the empty (null) picture. Throws
// Failure, naming the file and the reason, for a file that can't be read or
// decoded and for a path that names a folder.
// `ahead` are files to start decoding ahead (as DecodePicturesAhead does) as
// soon as this one's decode is under way: in a burst of steps the user is
// past this file before it shows, and wants those next.
DecodedTexture LoadTexture(const BytePath& path, const std::vector<BytePath>& ahead = {});

// Its first image, as the classic picture holds it: Format_RGB32 when it is
// opaque, else Format_ARGB32_Premultiplied.
QImage LoadPicture(const BytePath& path);

// LoadPicture decodes in a sandboxed helper process while the event loop runs
// (the window paints; input is handled, so handlers may run meanwhile). A load
// abandoned by a newer request, or cut short by the program's end, throws this.
class PictureLoadAbandoned : public Failure {
  public:
    using Failure::Failure;
};

// LoadPicture throws this, naming the file and why, when the picture decoder
// program itself can't be started: every picture fails alike until the
// installation is mended, so the user is best told why.
class DecoderUnavailable : public Failure {
  public:
    using Failure::Failure;
};

// Abandons every load now waiting for its helper, as a newer selection does.
void AbandonPictureLoads();

// Starts decoding these files ahead, most wanted first, so that the next
// LoadPicture of one of them finds it ready if the file is unchanged; stops
// what was decoded ahead for any other file.
void DecodePicturesAhead(const std::vector<BytePath>& paths);

}  // namespace platform::picture
