#pragma once

#include <string_view>

namespace platform::picture {

// Whether every device-independent bitmap a metafile's records carry is one:
// a header of a bitmap header's size, no more pixels than the largest
// picture, and, uncompressed, no more rows than its record holds; and that
// no stretching record has a negative extent. libwmf takes a bitmap's header at
// its word and decodes every pixel it declares, from whatever bytes there are: a record of a few
// bytes claiming 262144 × 262144 pixels kept it busy for minutes. Records libwmf would refuse for
// other reasons are left to it.
bool WmfBitmapsFit(std::string_view metafile);

}  // namespace platform::picture
