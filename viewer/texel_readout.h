#pragma once

#include "platform/picture/shared/decoded_texture.h"
#include "viewer/rules/texel_position.h"
#include "viewer/rules/texture_facts.h"

namespace viewer {

// The values the file holds at `texel` of the image of `level` and `layer`
// (within its size): the one place the status bar's readout takes them from.
TexelValues ReadTexel(const platform::picture::DecodedTexture& texture, int level, int layer,
                      TexelPosition texel);

}  // namespace viewer
